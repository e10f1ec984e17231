/*
 * Reads typed money in one pass: each character is classed as a digit, a sign, a decimal mark or a
 * grouping mark, and an ASCII copy is built for std::from_chars to convert. Counters of whole,
 * fractional and since-last-mark digits decide whether the grouping holds. The shorter read
 * supplies the language, and cents rounds what that read returns.
 */
#include "core/text/amount_text.h"

#include <charconv>
#include <cmath>
#include <string>

#include "core/l10n/l10n.h"
#include "core/text/text_chars.h"

namespace {

// The kind of thousands mark a character is in the language: the same kind all through one amount.
enum class AmountGroup { none, comma, space, arabic };

AmountGroup amountGroupOf(char16_t c, bool french) {
    if (c == 0x066C) return AmountGroup::arabic;
    if (french) return c == u' ' || c == 0x00A0 || c == 0x202F ? AmountGroup::space : AmountGroup::none;
    return c == u',' ? AmountGroup::comma : AmountGroup::none;
}

bool amountDecimalMark(char16_t c, bool french) {
    return c == 0x066B || c == u'.' || (french && c == u',');
}

}  // namespace

std::optional<double> AmountText::read(const QString& text, const QString& lang) {
    const bool french = lang == QLatin1String("fr");
    const QString t = text.trimmed();
    std::string s;
    s.reserve(size_t(t.size()));
    AmountGroup group = AmountGroup::none;
    int wholeDigits = 0, sinceGroup = 0, fraction = 0;
    bool decimal = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t.at(i).unicode();
        // Digits of other scripts are rewritten in ASCII, the only digits std::from_chars takes.
        if (const int d = text_chars::digitValue(c); d >= 0) {
            s += char('0' + d);
            if (decimal) {
                ++fraction;
            } else {
                ++wholeDigits;
                ++sinceGroup;
            }
        } else if (c == u'-' && i == 0) {
            s += '-';
        } else if (amountDecimalMark(c, french)) {
            // The decimal mark closes the last group, so "1,50.5" stops here with two digits since
            // the comma.
            if (decimal || (group != AmountGroup::none && sinceGroup != 3)) return std::nullopt;
            decimal = true;
            s += '.';
        } else if (const AmountGroup g = amountGroupOf(c, french); g != AmountGroup::none) {
            if (decimal || (group != AmountGroup::none && g != group)) return std::nullopt;
            const bool first = group == AmountGroup::none;
            // In "1,234,567" the first comma sees one digit and the second sees three. Needing a
            // digit before the first mark also keeps s from being empty when front() is read
            // below.
            if (first ? sinceGroup < 1 || sinceGroup > 3 : sinceGroup != 3) return std::nullopt;
            // A grouping never starts with 0: "0,125" is a decimal comma typed in another language.
            if (first && s[s.front() == '-' ? 1 : 0] == '0') return std::nullopt;
            group = g;
            sinceGroup = 0;
        } else {
            return std::nullopt;
        }
    }
    // The last group has no mark after it to check it: "1,50" is caught only here.
    if (group != AmountGroup::none && !decimal && sinceGroup != 3) return std::nullopt;
    // A lone "-" or "." has no digits. Empty text leaves here too, before front() is called on s.
    if (wholeDigits + fraction == 0) return std::nullopt;
    // "50,000" as the other screens write it would be fifty to a French reader: neither is assumed.
    if (french && group == AmountGroup::none && fraction == 3 && wholeDigits >= 1 && wholeDigits <= 3 &&
        s[s.front() == '-' ? 1 : 0] != '0')
        return std::nullopt;
    double value = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::fixed);
    // An overflowing number sets ec, and the whole of s must have been consumed.
    if (res.ec != std::errc() || res.ptr != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<double> AmountText::read(const QString& text) {
    return read(text, L::lang());
}

std::optional<double> AmountText::cents(const QString& text) {
    const std::optional<double> value = read(text);
    if (!value) return std::nullopt;
    // -0.125 becomes -12.5, rounds to -13 and gives -0.13.
    return std::round(*value * 100) / 100;
}

bool AmountText::blank(const QString& text) {
    return text.trimmed().isEmpty();
}

QString AmountText::refusal(const QString& field) {
    return L::f(QStringLiteral("amount.bad"), {field});
}
