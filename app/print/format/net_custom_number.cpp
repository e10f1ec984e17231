/*
 * Formats a double by a custom pattern such as "#,##0.00;(0.00);-". sections() splits the pattern
 * into its parts for positive, negative and zero values, and netCustomNumber() picks one by the
 * value's sign and by what is left after rounding. A Section parses its part into tokens, then
 * round() scales and rounds the value and write() lays the digits into the placeholders. Both
 * steps must use the same Section, because its shift and number of decimals belong to its own
 * text.
 */
#include "print/format/net_custom_number.h"

#include <cmath>
#include <string>
#include <vector>

#include "print/format/net_decimal.h"

namespace {

enum class Kind { Zero, Hash, Point, Comma, Lit };

struct Tok {
    Kind kind;
    // Empty for the other kinds.
    QString text;  // the literal's text
};

bool isPh(const Tok& t) {
    return t.kind == Kind::Zero || t.kind == Kind::Hash;
}

bool isQuote(QChar c) {
    return c == u'"' || c == u'\'';
}

// Splits at each ";" outside quotes and not escaped; quotes and escapes stay in the section text.
std::vector<QString> sections(const QString& format) {
    // Starts with one section, so even an empty format has a first one to use.
    std::vector<QString> out(1);
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u';') {
            out.emplace_back();
        } else if (c == u'\\') {
            // The backslash is copied with the character after it, so "\;" does not split; at the
            // end of the format it is copied alone.
            out.back() += format.mid(i, 2);
            ++i;
        } else if (isQuote(c)) {
            const qsizetype close = format.indexOf(c, i + 1);
            // A quote that is never closed runs to the end of the format; the Section constructor
            // follows the same rule.
            const qsizetype end = close < 0 ? format.size() : close + 1;
            out.back() += format.mid(i, end - i);
            i = end - 1;
        } else {
            out.back() += c;
        }
    }
    return out;
}

// One section, parsed once. The constructor derives all the counts below from the tokens, and
// round() and write() only read them.
class Section {
  public:
    explicit Section(const QString& text);
    // Shifted, rounded to 15 significant digits half to even, then to maxDec_ decimals half away from zero.
    NetDecimal round(const NetDecimal& value) const {
        // The shift comes first, so the decimals count on the number as shown. Cutting to 15
        // digits next removes binary noise: 1.005, stored slightly low, becomes 1.01 with two
        // decimals.
        return value.shifted(shift_).significant(15).fixed(maxDec_, NetDecimal::Half::AwayFromZero);
    }
    QString write(const NetDecimal& rounded, bool minus) const;

  private:
    void writeInteger(QString& out, const std::string& integer) const;

    std::vector<Tok> toks_;
    // Index of the first point in toks_, or -1 without one; write() skips any later point.
    int pointAt_ = -1;
    std::vector<Tok> intToks_, fracToks_;
    // Indexes into intToks_, -1 when the whole part has no placeholder.
    int firstPh_ = -1, lastPh_ = -1;
    // Power of ten applied before rounding: "%" adds 2, "‰" adds 3, and each scaling comma takes 3
    // away.
    int shift_ = 0;
    bool grouping_ = false;
    // Most and fewest decimals shown, and the fewest whole digits.
    int maxDec_ = 0, minDec_ = 0, minInt_ = 0;
};

Section::Section(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\') {
            toks_.push_back({Kind::Lit, i + 1 < text.size() ? QString(text[i + 1]) : QStringLiteral("\\")});
            ++i;
        } else if (isQuote(c)) {
            const qsizetype close = text.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? text.size() : close;
            toks_.push_back({Kind::Lit, text.mid(i + 1, end - i - 1)});
            // Stops on the closing quote, which the loop's own step then passes.
            i = end;
        } else if (c == u'%' || c == u'‰') {
            toks_.push_back({Kind::Lit, QString(c)});
            shift_ += c == u'%' ? 2 : 3;
        } else if (c == u'0' || c == u'#' || c == u'.' || c == u',') {
            const Kind kind = c == u'0'   ? Kind::Zero
                              : c == u'#' ? Kind::Hash
                              : c == u'.' ? Kind::Point
                                          : Kind::Comma;
            toks_.push_back({kind, {}});
        } else {
            toks_.push_back({Kind::Lit, QString(c)});
        }
    }
    for (std::size_t i = 0; i < toks_.size(); ++i) {
        if (toks_[i].kind == Kind::Point) {
            pointAt_ = int(i);
            break;
        }
    }
    const auto split = pointAt_ < 0 ? toks_.end() : toks_.begin() + pointAt_;
    intToks_.assign(toks_.begin(), split);
    if (pointAt_ >= 0) fracToks_.assign(split + 1, toks_.end());
    int firstZero = -1;
    for (int i = 0; i < int(intToks_.size()); ++i) {
        if (!isPh(intToks_[i])) continue;
        if (firstPh_ < 0) firstPh_ = i;
        lastPh_ = i;
        if (firstZero < 0 && intToks_[i].kind == Kind::Zero) firstZero = i;
    }
    if (lastPh_ >= 0) {
        // Commas directly behind the last whole placeholder scale instead of grouping: "0,,.0"
        // shifts by -6 and shows 1234567 as 1.2.
        for (int i = lastPh_ + 1; i < int(intToks_.size()) && intToks_[i].kind == Kind::Comma; ++i)
            shift_ -= 3;
        // A comma between two whole placeholders switches on grouping, wherever it stands.
        for (int i = firstPh_; i < lastPh_; ++i) grouping_ = grouping_ || intToks_[i].kind == Kind::Comma;
    }
    if (firstZero >= 0) {
        // Each placeholder from the first "0" on demands a digit, even a "#": "#0#" needs two.
        for (int i = firstZero; i < int(intToks_.size()); ++i) minInt_ += isPh(intToks_[i]) ? 1 : 0;
    }
    for (const Tok& t : fracToks_) {
        if (!isPh(t)) continue;
        ++maxDec_;
        // The last "0" sets the minimum, so "0.0##" shows one to three decimals and "0.0#0"
        // exactly three.
        if (t.kind == Kind::Zero) minDec_ = maxDec_;
    }
}

// Expects the digits already padded to minInt_, since it adds no zeros itself.
void Section::writeInteger(QString& out, const std::string& integer) const {
    if (firstPh_ < 0) {
        for (const Tok& t : intToks_) {
            if (t.kind == Kind::Lit) out += t.text;
        }
        // ".00" still shows a whole part that is not zero; a section without placeholders shows literals
        // only.
        if (maxDec_ > 0) out += QString::fromLatin1(integer);
        return;
    }
    if (grouping_) {
        for (int i = 0; i < firstPh_; ++i) {
            if (intToks_[i].kind == Kind::Lit) out += intToks_[i].text;
        }
        // The grouped number is written in one go where the first placeholder stands, with the
        // outer literals around it.
        out += QString::fromLatin1(groupThousands(integer));
        for (int i = lastPh_ + 1; i < int(intToks_.size()); ++i) {
            if (intToks_[i].kind == Kind::Lit) out += intToks_[i].text;
        }
        return;
    }
    int placeholders = 0;
    for (const Tok& t : intToks_) placeholders += isPh(t) ? 1 : 0;
    // Placeholders take the digits from the right; digits left over go in front of the first one.
    int next = int(integer.size()) - placeholders;
    // "#-#" with 123 starts at next = 1, so the first placeholder writes "12" and the second "3",
    // giving "12-3". With too few digits next starts below zero, and the leading placeholders
    // write nothing.
    for (int i = 0; i < int(intToks_.size()); ++i) {
        const Tok& t = intToks_[i];
        if (t.kind == Kind::Lit) {
            out += t.text;
        } else if (isPh(t)) {
            if (i == firstPh_ && next > 0) out += QString::fromLatin1(integer.substr(0, next));
            if (next >= 0) out += QChar::fromLatin1(integer[next]);
            ++next;
        }
    }
}

QString Section::write(const NetDecimal& rounded, bool minus) const {
    const auto parts = rounded.parts(maxDec_);
    // Zeros at the end are optional beyond minDec_: "0.0##" shows 1.25 as "1.25" and not "1.250".
    std::string fraction = parts.fraction;
    while (int(fraction.size()) > minDec_ && fraction.back() == '0') fraction.pop_back();
    std::string integer = parts.integer;
    // "000" turns 7 into "007".
    if (int(integer.size()) < minInt_) integer.insert(0, minInt_ - integer.size(), '0');
    QString out;
    // A section without placeholders shows no digits, so no sign either.
    const bool showsDigits = firstPh_ >= 0 || maxDec_ > 0;
    if (minus && showsDigits && !(integer.empty() && fraction.empty())) out += u'-';
    writeInteger(out, integer);
    if (pointAt_ < 0) return out;
    // The point depends on the decimals that remain, so "0.##" shows 3 without one.
    if (!fraction.empty()) out += u'.';
    std::size_t next = 0;
    // Literals behind the point, like the unit in "0.00 kg", are written even after the digits
    // have run out.
    for (const Tok& t : fracToks_) {
        if (isPh(t)) {
            if (next < fraction.size()) out += QChar::fromLatin1(fraction[next++]);
        } else if (t.kind == Kind::Lit) {
            out += t.text;
        }
    }
    return out;
}

}  // namespace

QString netCustomNumber(const QString& format, double value) {
    const std::vector<QString> texts = sections(format);
    // The sign bit also catches -0.0, which is not below zero by comparison.
    const bool negative = value < 0 || std::signbit(value);
    const NetDecimal dec = NetDecimal::of(value);
    // An empty section counts as absent: in "0;;-" a negative value uses the first section and
    // gets a minus sign.
    const bool hasNegative = texts.size() > 1 && !texts[1].isEmpty();
    const bool hasZero = texts.size() > 2 && !texts[2].isEmpty();
    const auto zeroSection = [&] { return Section(texts[2]).write(NetDecimal::zero(), false); };
    if (negative && hasNegative) {
        const Section section(texts[1]);
        const NetDecimal rounded = section.round(dec);
        // The choice is made again after rounding: with "0.0;(0.0);-" the value -0.04 rounds to
        // zero and is shown as "-".
        if (rounded.isZero() && hasZero) return zeroSection();
        // No minus sign here: the negative section brings its own marking, such as brackets.
        return section.write(rounded, false);
    }
    // An exact zero needs no rounding, while the check after rounding catches small values that
    // become zero.
    if (dec.isZero() && hasZero) return zeroSection();
    const Section section(texts[0]);
    const NetDecimal rounded = section.round(dec);
    if (rounded.isZero() && hasZero) return zeroSection();
    return section.write(rounded, negative);
}
