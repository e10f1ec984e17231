#include "core/format.h"

#include <QRegularExpression>
#include <QTime>
#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>
#include <unordered_map>

#include "core/clock.h"
#include "core/value_text.h"

namespace {

constexpr int kNoOffset = INT_MIN;
// The offset cache is cleared, not trimmed, once it holds more days than this.
constexpr std::size_t kMaxCachedDays = 20000;

// The local time of the given fields. Qt refuses a wall-clock time that a daylight-saving
// change skips; such a time moves forward by the size of the gap (as mktime does) instead of
// becoming an invalid value.
QDateTime localOf(const QDate& date, const QTime& time) {
    QDateTime t(date, time);
    if (t.isValid() || !date.isValid() || !time.isValid()) return t;
    const qint64 asUtc = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    const int before = QDateTime::fromMSecsSinceEpoch(asUtc - 86400000LL).offsetFromUtc();
    return QDateTime::fromMSecsSinceEpoch(asUtc - before * 1000LL);
}

// The zone offset of a local day in seconds, or nothing when the day does not exist or its
// offset changes during the day. Kept per thread: the row readers run on several threads.
std::optional<int> dayOffset(int year, int month, int day) {
    thread_local std::unordered_map<int, int> offsets;
    const int key = year * 10000 + month * 100 + day;
    auto it = offsets.find(key);
    if (it == offsets.end()) {
        if (offsets.size() > kMaxCachedDays) offsets.clear();
        int value = kNoOffset;
        const QDate date(year, month, day);
        if (date.isValid()) {
            const QDateTime first(date, QTime(0, 0)), last(date, QTime(23, 59, 59));
            if (first.isValid() && last.isValid() && first.offsetFromUtc() == last.offsetFromUtc())
                value = first.offsetFromUtc();
        }
        it = offsets.emplace(key, value).first;
    }
    if (it->second == kNoOffset) return std::nullopt;
    return it->second;
}

// Exactly the two forms that `ymd` and `iso` write, read in place.
std::optional<QDateTime> fastIso(QStringView s) {
    const qsizetype n = s.size();
    if (n != 10 && n != 19) return std::nullopt;
    if (s[4] != u'-' || s[7] != u'-') return std::nullopt;
    if (n == 19 && (s[10] != u'T' || s[13] != u':' || s[16] != u':')) return std::nullopt;
    bool ok = true;
    const auto number = [&](qsizetype at, qsizetype len) {
        int v = 0;
        for (qsizetype i = at; i < at + len; ++i) {
            const char16_t c = s[i].unicode();
            if (c < u'0' || c > u'9') ok = false;
            v = v * 10 + (c - u'0');
        }
        return v;
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const int hour = n == 19 ? number(11, 2) : 0;
    const int minute = n == 19 ? number(14, 2) : 0;
    const int second = n == 19 ? number(17, 2) : 0;
    if (!ok || year < 1 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 ||
        second > 59)
        return std::nullopt;
    if (!dayOffset(year, month, day)) return std::nullopt;
    // On a day with one offset the fields name exactly one instant; building the local time
    // from them costs Qt one zone look-up, where going through the epoch costs two.
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// ISO-8601 as the general reader takes it: a signed year of 4 to 6 digits, month and day with
// optional "-"; then "T" or a space, the hour, optional minutes and seconds with optional ":",
// a fraction after "." or ","; then "Z" or a signed offset of hours and optional minutes.
const QRegularExpression& isoPattern() {
    static const QRegularExpression re(QRegularExpression::anchoredPattern(
        QStringLiteral(R"(([+-]?\d{4,6})-?(\d\d)-?(\d\d))"
                       R"((?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
                       R"(( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?)")));
    return re;
}

// Impossible fields (30 February, minute 61) are refused rather than rolled into the next
// unit; 24:00:00 is the midnight that ends the day.
std::optional<QDateTime> generalIso(const QString& text) {
    const QRegularExpressionMatch m = isoPattern().match(text);
    if (!m.hasMatch()) return std::nullopt;
    const auto num = [&](int group) {
        const QStringView v = m.capturedView(group);
        return v.isEmpty() ? 0 : v.toInt();
    };
    const int year = num(1), month = num(2), day = num(3);
    int hour = num(4);
    const int minute = num(5), second = num(6);
    const QStringView fraction = m.capturedView(7);
    int msec = 0;
    for (qsizetype i = 0; i < 3; ++i)
        msec = msec * 10 + (i < fraction.size() ? fraction[i].unicode() - u'0' : 0);
    if (year < 1 || month < 1 || month > 12 || minute > 59 || second > 59) return std::nullopt;
    QDate date(year, month, day);
    if (!date.isValid()) return std::nullopt;
    if (hour == 24) {
        const bool exact = minute == 0 && second == 0 &&
                           std::all_of(fraction.begin(), fraction.end(), [](QChar c) { return c == u'0'; });
        if (!exact) return std::nullopt;
        date = date.addDays(1);
        hour = 0;
    } else if (hour > 23) {
        return std::nullopt;
    }
    const QTime time(hour, minute, second, msec);
    if (m.capturedView(8).isEmpty()) return localOf(date, time);
    int offset = 0;
    if (!m.capturedView(9).isEmpty()) {
        const int zoneHours = num(10), zoneMinutes = num(11);
        if (zoneHours > 23 || zoneMinutes > 59) return std::nullopt;
        offset = (zoneHours * 3600 + zoneMinutes * 60) * (m.capturedView(9) == u"-" ? -1 : 1);
    }
    return QDateTime(date, time, Qt::UTC).addSecs(-offset);
}

// The exact decimal digits of |value| with `digits` decimals, ties away from zero.
std::string fixedDigits(double value, int digits) {
    int exp = 0;
    std::frexp(value, &exp);
    // A double is a 53-bit integer times 2^(exp-53): that many fractional digits are exact.
    const int exact = std::clamp(53 - exp, 0, 1074);
    const int precision = std::max(exact, digits);
    std::array<char, 1500> buf;
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value),
                                   std::chars_format::fixed, precision);
    std::string s(buf.data(), res.ptr);
    if (precision == digits) return s;
    const std::size_t dot = s.find('.');
    const bool up = s[dot + 1 + digits] >= '5';
    s.resize(digits == 0 ? dot : dot + 1 + digits);
    if (up) {
        int i = int(s.size()) - 1;
        for (; i >= 0; --i) {
            if (s[i] == '.') continue;
            if (s[i] != '9') {
                ++s[i];
                break;
            }
            s[i] = '0';
        }
        if (i < 0) s.insert(s.begin(), '1');
    }
    return s;
}

// How a fixed-point text writes what is not a finite number.
QString nonFinite(double value) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
}

QString isolated(char16_t open, const QString& text) {
    if (text.isEmpty()) return text;
    return QChar(open) + text + QChar(0x2069);
}

}  // namespace

namespace format {

QString two(int n) {
    return QString::number(n).rightJustified(2, u'0');
}

QString hm(const QDateTime& t) {
    if (!t.isValid()) return {};
    const QTime c = t.time();
    return two(c.hour()) + u':' + two(c.minute());
}

QString ymd(const QDate& d) {
    if (!d.isValid()) return {};
    return QString::number(d.year()).rightJustified(4, u'0') + u'-' + two(d.month()) + u'-' + two(d.day());
}

QString ymd(const QDateTime& t) {
    return t.isValid() ? ymd(t.date()) : QString();
}

QString iso(const QDateTime& t) {
    if (!t.isValid()) return {};
    return ymd(t.date()) + u'T' + hm(t) + u':' + two(t.time().second());
}

QString ymdHm(const QDateTime& t) {
    if (!t.isValid()) return {};
    return ymd(t.date()) + u' ' + hm(t);
}

QString ymdCompact(const QDate& d) {
    if (!d.isValid()) return {};
    return QString::number(d.year()).rightJustified(4, u'0') + two(d.month()) + two(d.day());
}

QString ymdCompact(const QDateTime& t) {
    return t.isValid() ? ymdCompact(t.date()) : QString();
}

std::optional<QDateTime> parseIso(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    if (auto fast = fastIso(text)) return fast;
    return generalIso(text);
}

std::optional<QDateTime> parseIso(const QVariant& value) {
    return parseIso(valueText(value));
}

QDateTime today() {
    return localOf(Clock::now().toLocalTime().date(), QTime(0, 0));
}

QDateTime addDays(const QDateTime& t, int n) {
    if (!t.isValid()) return {};
    const QTime c = t.time();
    return localOf(t.date().addDays(n), QTime(c.hour(), c.minute(), c.second()));
}

QDateTime addMonths(const QDateTime& t, int n) {
    if (!t.isValid()) return {};
    const QDate d = t.date();
    const int m = d.month() - 1 + n;
    const int yearShift = m >= 0 ? m / 12 : -((-m + 11) / 12);
    const int year = d.year() + yearShift;
    const int month = m - yearShift * 12 + 1;
    const int last = QDate(year, month, 1).daysInMonth();
    const QTime c = t.time();
    return localOf(QDate(year, month, std::min(d.day(), last)), QTime(c.hour(), c.minute(), c.second()));
}

QString n0(double value) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("∞") : QStringLiteral("-∞");
    const double r = std::round(value);
    std::array<char, 400> buf;
    const auto res =
        std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(r), std::chars_format::fixed, 0);
    const qsizetype len = res.ptr - buf.data();
    QString out;
    out.reserve(len + len / 3 + 1);
    if (r < 0) out += u'-';
    for (qsizetype i = 0; i < len; ++i) {
        if (i > 0 && (len - i) % 3 == 0) out += u',';
        out += QLatin1Char(buf[i]);
    }
    return out;
}

QString fmtNum(double value, int digits, bool fixed) {
    if (!std::isfinite(value)) return nonFinite(value);
    std::string s = fixedDigits(value, std::clamp(digits, 0, 20));
    // A value that rounds to zero is written without a sign.
    if (std::signbit(value) && s.find_first_not_of("0.") != std::string::npos) s.insert(s.begin(), '-');
    if (!fixed && s.find('.') != std::string::npos && s.back() == '0') {
        const std::size_t keep = s.find_last_not_of('0');
        s.resize(s[keep] == '.' ? keep : keep + 1);
    }
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

QString joinDot(const QStringList& items) {
    QStringList kept;
    for (const QString& item : items)
        if (!item.trimmed().isEmpty()) kept << item;
    return kept.join(u" · ");
}

QString firstLine(const QString& text) {
    const QString t = text.trimmed();
    for (qsizetype i = 0; i < t.size(); ++i)
        if (t[i] == u'\r' || t[i] == u'\n') return t.left(i);
    return t;
}

QString htmlEncode(const QString& text) {
    // Surrogates are never replaced, so walking code units writes the same text as walking
    // code points: a pair, or a lone surrogate, passes unchanged.
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        switch (ch.unicode()) {
            case u'"':
                out += u"&quot;";
                break;
            case u'&':
                out += u"&amp;";
                break;
            case u'\'':
                out += u"&#39;";
                break;
            case u'<':
                out += u"&lt;";
                break;
            case u'>':
                out += u"&gt;";
                break;
            default:
                if (ch.unicode() >= 160 && ch.unicode() <= 255)
                    out += QStringLiteral("&#") + QString::number(ch.unicode()) + u';';
                else
                    out += ch;
        }
    }
    return out;
}

QString ltrRun(const QString& text) {
    return isolated(0x2066, text);
}

QString ownRun(const QString& text) {
    return isolated(0x2068, text);
}

}  // namespace format
