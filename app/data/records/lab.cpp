/*
 * Reads typed lab numbers, flags values against their limits and turns values, ranges and sheets
 * into text. clean() normalises each value and stores the result of flagOf in `f`; render() prints
 * that stored flag without recomputing it, so a sheet edited after clean() must be cleaned again
 * before its text is made. series() and previous() match tests across a history by
 * LabValue::key(), and both depend on the order in which the history is given.
 */
#include "data/records/lab.h"

#include <QHash>
#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <string>

#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "core/text/value_text.h"

namespace {

bool isLeadingMark(QChar c) {
    return c == u'<' || c == u'>' || c == u'\u2264' || c == u'\u2265' || c == u'=' || c == u' ';
}

// `value` with exactly 4 decimals, rounded half away from zero on its exact binary value.
std::string fixed4(double value) {
    // Every double's exact decimal expansion fits in 1074 fractional digits.
    char buf[1500];
    // The value is printed in full and rounded by hand, so that a tie moves away from zero:
    // 0.03125 gives the digits 00312 with a 5 after them, and so 0.0313. The caller, fmt, lets in
    // only finite values below 1e21, so at most 21 whole digits, the point and 1074 decimals fit
    // the buffer.
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, 1074);
    const std::string exact(buf, r.ptr);
    const auto point = exact.find('.');
    std::string digits = exact.substr(0, point) + exact.substr(point + 1, 4);
    // The carry runs leftwards through nines. For 9.99998 the digits 99999 all turn to 0 and a 1
    // goes in front, giving 100000.
    if (exact[point + 5] >= '5') {
        auto i = digits.size();
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i - 1];
    }
    // Counting four digits from the end puts the point in the right place even after a carry has
    // lengthened the number: 100000 becomes 10.0000.
    digits.insert(digits.size() - 4, 1, '.');
    return (std::signbit(value) ? "-" : "") + digits;
}

struct FlagWords {
    const char16_t* flag;
    const char16_t* mark;
    const char16_t* arabic;
    const char16_t* english;
};

constexpr FlagWords kFlags[] = {
    {u"H", u"\u2191", u"\u2191 \u0645\u0631\u062a\u0641\u0639", u"\u2191 high"},
    {u"L", u"\u2193", u"\u2193 \u0645\u0646\u062e\u0641\u0636", u"\u2193 low"},
    {u"HH", u"\u2191\u2191", u"\u2191\u2191 \u062d\u0631\u062c", u"\u2191\u2191 critical"},
    {u"LL", u"\u2193\u2193", u"\u2193\u2193 \u062d\u0631\u062c", u"\u2193\u2193 critical"},
    {u"A", u"*", u"\u063a\u064a\u0631 \u0637\u0628\u064a\u0639\u064a", u"abnormal"},
};

// Null for an unknown flag and for the empty one; flagText and flagMark turn that into empty text.
const FlagWords* wordsOf(const QString& flag) {
    for (const FlagWords& w : kFlags) {
        if (flag == QStringView(w.flag)) return &w;
    }
    return nullptr;
}

}  // namespace

QString Lab::normalizeNumber(const QString& text) {
    QString out = text.trimmed();
    // A comma is a decimal separator here, not a thousands one: "5,6" becomes "5.6".
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u >= 0x0660 && u <= 0x0669)
            c = QChar(u'0' + (u - 0x0660));
        else if (u >= 0x06F0 && u <= 0x06F9)
            c = QChar(u'0' + (u - 0x06F0));
        else if (u == 0x066B || u == u',')
            c = QChar(u'.');
    }
    return out;
}

std::optional<double> Lab::number(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("\\A[+-]?(\\d+\\.?\\d*|\\.\\d+)\\z"));
    QString t = normalizeNumber(text);
    // The marks are dropped, not weighed: "< 5" is compared as exactly 5 in flagOf and trend.
    qsizetype start = 0;
    while (start < t.size() && isLeadingMark(t.at(start))) ++start;
    t.remove(0, start);
    if (!pattern.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok) return std::nullopt;
    return d;
}

QString Lab::flagOf(const LabValue& value) {
    const QString v = value.v.trimmed();
    if (v.isEmpty()) return {};
    if (value.isText()) {
        const QString normal = value.nt.trimmed();
        // Without a normal text there is nothing to differ from, so no flag is given; letter case
        // is ignored.
        return !normal.isEmpty() && v.toLower() != normal.toLower() ? QStringLiteral("A") : QString();
    }
    const auto x = number(v);
    if (!x) return {};
    // Critical limits come first, since a value beyond them is usually outside the normal range
    // too. They include the limit itself while the normal ones do not: with hi 5.1 and ch 6, 6 is
    // HH, 5.5 is H and 5.1 has no flag.
    if (value.ch && *x >= *value.ch) return QStringLiteral("HH");
    if (value.cl && *x <= *value.cl) return QStringLiteral("LL");
    if (value.hi && *x > *value.hi) return QStringLiteral("H");
    if (value.lo && *x < *value.lo) return QStringLiteral("L");
    return {};
}

QString Lab::fmt(double value) {
    // Beyond fixed notation's reach the number keeps its exponent form.
    if (!std::isfinite(value) || std::fabs(value) >= 1e21) return shortestDouble(value);
    std::string s = fixed4(value);
    while (s.back() == '0') s.pop_back();
    // The loop above stops at the point, so zeros of the whole part survive: "10.0000" becomes
    // "10." and then "10".
    if (s.back() == '.') s.pop_back();
    // A tiny negative such as -0.00001 rounds to "-0.0000" and would otherwise keep its sign.
    if (s == "-0") s = "0";
    return QString::fromStdString(s);
}

QString Lab::rangeText(const LabValue& value) {
    if (value.isText()) return value.nt;
    if (value.lo && value.hi) return fmt(*value.lo) + QStringLiteral(" \u2013 ") + fmt(*value.hi);
    if (value.hi) return QStringLiteral("< ") + fmt(*value.hi);
    if (value.lo) return QStringLiteral("> ") + fmt(*value.lo);
    return {};
}

QString Lab::rangeShown(const LabValue& value) {
    if (value.isText()) return value.nt;
    return format::ltrRun(rangeText(value));
}

QString Lab::flagText(const QString& flag) {
    const FlagWords* w = wordsOf(flag);
    if (!w) return {};
    return QString::fromUtf16(L::lang() == QLatin1String("ar") ? w->arabic : w->english);
}

QString Lab::flagMark(const QString& flag) {
    const FlagWords* w = wordsOf(flag);
    return w ? QString::fromUtf16(w->mark) : QString();
}

bool Lab::critical(const QString& flag) {
    return flag == QLatin1String("HH") || flag == QLatin1String("LL");
}

QString Lab::render(const LabSheet& sheet) {
    QString out;
    for (const LabValue& value : sheet.values) {
        out += value.displayName() + QStringLiteral(": ") + value.v;
        if (!value.u.isEmpty()) out += u' ' + value.u;
        // A full line reads "Glucose: 110 mg/dL  (70 – 100)  ↑ high". The words follow the UI
        // language at the time of the call.
        if (const QString range = rangeText(value); !range.isEmpty())
            out += QStringLiteral("  (") + range + u')';
        if (const QString words = flagText(value.f); !words.isEmpty()) out += QStringLiteral("  ") + words;
        out += u'\n';
    }
    if (!sheet.note.isEmpty()) {
        if (!out.isEmpty()) out += u'\n';
        out += sheet.note;
    }
    qsizetype end = out.size();
    while (end > 0 && out.at(end - 1).isSpace()) --end;
    out.truncate(end);
    return out;
}

LabSheet Lab::clean(const LabSheet& sheet) {
    LabSheet out;
    for (const LabValue& original : sheet.values) {
        LabValue value = original.copy();
        value.v = value.isText() ? value.v.trimmed() : normalizeNumber(value.v);
        if (value.v.isEmpty() || value.displayName().trimmed().isEmpty()) continue;
        if (value.isText()) {
            // Limits mean nothing for a text value, nor a normal text for a number, so leftovers
            // of the other kind are dropped.
            value.lo.reset();
            value.hi.reset();
            value.cl.reset();
            value.ch.reset();
        } else {
            value.nt.clear();
        }
        // Must come after the steps above, because flagOf reads the cleaned value and limits.
        value.f = flagOf(value);
        out.values.append(std::move(value));
    }
    out.note = sheet.note.trimmed();
    return out;
}

QList<LabSeries> Lab::series(const QList<LabEntry>& history) {
    QList<LabSeries> out;
    // Holds positions rather than pointers, since appending to `out` may move its elements.
    QHash<QString, qsizetype> indexOf;
    for (const LabEntry& entry : history) {
        for (const LabValue& value : entry.sheet.values) {
            const QString key = value.key();
            auto it = indexOf.constFind(key);
            if (it == indexOf.cend()) {
                it = indexOf.insert(key, out.size());
                // The first value met becomes `latest`, so it is the newest only when the history
                // runs newest first.
                out.append(LabSeries{value, {}});
            }
            out[*it].points.append({entry.createdAt, value});
        }
    }
    return out;
}

std::optional<LabPoint> Lab::previous(const QList<LabEntry>& history, const QString& key,
                                      const QDateTime& time, const QString& apptId) {
    for (const LabEntry& entry : history) {
        // The first match ends the search, so it is the nearest earlier reading only in a
        // newest-first history. An entry created at exactly `time` does not count.
        if (entry.apptId == apptId || !(entry.createdAt < time)) continue;
        for (const LabValue& value : entry.sheet.values) {
            if (value.key() == key && !value.v.trimmed().isEmpty()) return LabPoint{entry.createdAt, value};
        }
    }
    return std::nullopt;
}

int Lab::trend(const LabValue& value, const LabValue& earlier) {
    const auto a = number(value.v);
    const auto b = number(earlier.v);
    if (!a || !b) return 0;
    if (*a > *b) return 1;
    if (*a < *b) return -1;
    return 0;
}
