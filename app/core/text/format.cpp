#include "core/text/format.h"

#include <QTime>
#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>
#include <unordered_map>

#include "core/env/clock.h"
#include "core/text/value_text.h"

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
// offset changes during the day. Kept per thread, so that readers on worker threads need no lock.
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

// The fields of a text in exactly one of the two forms that `ymd` and `iso` write, on a day with
// one offset: those fields name exactly one local time, and `iso` of it writes them back.
struct CanonicalFields {
    int year, month, day, hour, minute, second;
};

std::optional<CanonicalFields> canonicalFields(QStringView s) {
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
    return CanonicalFields{year, month, day, hour, minute, second};
}

// Exactly the two forms that `ymd` and `iso` write, read in place.
std::optional<QDateTime> fastIso(QStringView s) {
    const auto f = canonicalFields(s);
    if (!f) return std::nullopt;
    // On a day with one offset the fields name exactly one instant; building the local time
    // from them costs Qt one zone look-up, where going through the epoch costs two.
    return QDateTime(QDate(f->year, f->month, f->day), QTime(f->hour, f->minute, f->second));
}

// Fields of a text in the general ISO-8601 form, before their ranges are checked.
struct IsoFields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    QStringView fraction;
    bool zoned = false;
    int offset = 0;  // seconds east of UTC
    bool offsetInRange = true;
};

// A reader of ASCII digits and single characters over the text.
class IsoCursor {
  public:
    IsoCursor(QStringView s, qsizetype at) : s_(s), at_(at) {}
    bool atEnd() const { return at_ == s_.size(); }
    bool isDigit() const { return !atEnd() && s_[at_] >= u'0' && s_[at_] <= u'9'; }
    bool peek(char16_t c) const { return !atEnd() && s_[at_] == c; }
    bool take(char16_t c) {
        if (!peek(c)) return false;
        ++at_;
        return true;
    }
    // Exactly `len` digits, or nothing (and the cursor is left where it was).
    std::optional<int> digits(qsizetype len) {
        if (at_ + len > s_.size()) return std::nullopt;
        int v = 0;
        for (qsizetype i = at_; i < at_ + len; ++i) {
            if (s_[i] < u'0' || s_[i] > u'9') return std::nullopt;
            v = v * 10 + (s_[i].unicode() - u'0');
        }
        at_ += len;
        return v;
    }
    QStringView digitRun() {
        const qsizetype from = at_;
        while (isDigit()) ++at_;
        return s_.mid(from, at_ - from);
    }

  private:
    QStringView s_;
    qsizetype at_;
};

// The rest of the text after a year of `yearLength` digits: "-"? month "-"? day, then "T" or
// a space, the hour, ":"? minutes, ":"? seconds, "." or "," and a fraction, then a space? and
// "Z" or a sign, zone hours and ":"? zone minutes. Each part after the hour is optional, but a
// part that has begun must be complete.
std::optional<IsoFields> readAfterYear(QStringView s, qsizetype at, qsizetype yearLength, bool negative) {
    IsoCursor c(s, at);
    IsoFields f;
    const auto year = c.digits(yearLength);
    if (!year) return std::nullopt;
    f.year = negative ? -*year : *year;
    c.take(u'-');
    const auto month = c.digits(2);
    if (!month) return std::nullopt;
    c.take(u'-');
    const auto day = c.digits(2);
    if (!day) return std::nullopt;
    f.month = *month;
    f.day = *day;
    if (c.atEnd()) return f;
    if (!c.take(u'T') && !c.take(u' ')) return std::nullopt;
    const auto hour = c.digits(2);
    if (!hour) return std::nullopt;
    f.hour = *hour;
    if (c.peek(u':') || c.isDigit()) {
        c.take(u':');
        const auto minute = c.digits(2);
        if (!minute) return std::nullopt;
        f.minute = *minute;
        if (c.peek(u':') || c.isDigit()) {
            c.take(u':');
            const auto second = c.digits(2);
            if (!second) return std::nullopt;
            f.second = *second;
            if (c.take(u'.') || c.take(u',')) {
                f.fraction = c.digitRun();
                if (f.fraction.isEmpty()) return std::nullopt;
            }
        }
    }
    if (c.atEnd()) return f;
    c.take(u' ');
    f.zoned = true;
    if (c.take(u'Z') || c.take(u'z')) return c.atEnd() ? std::optional(f) : std::nullopt;
    const bool east = c.take(u'+');
    if (!east && !c.take(u'-')) return std::nullopt;
    const auto zoneHours = c.digits(2);
    if (!zoneHours) return std::nullopt;
    int zoneMinutes = 0;
    if (c.peek(u':') || c.isDigit()) {
        c.take(u':');
        const auto m = c.digits(2);
        if (!m) return std::nullopt;
        zoneMinutes = *m;
    }
    if (!c.atEnd()) return std::nullopt;
    f.offsetInRange = *zoneHours <= 23 && zoneMinutes <= 59;
    f.offset = (*zoneHours * 3600 + zoneMinutes * 60) * (east ? 1 : -1);
    return f;
}

// The general reader: a signed year of 4 to 6 digits, the longest that lets the rest read.
std::optional<IsoFields> readIso(QStringView s) {
    qsizetype at = 0;
    const bool negative = !s.isEmpty() && s[0] == u'-';
    if (!s.isEmpty() && (s[0] == u'+' || s[0] == u'-')) ++at;
    for (qsizetype yearLength = 6; yearLength >= 4; --yearLength)
        if (auto f = readAfterYear(s, at, yearLength, negative)) return f;
    return std::nullopt;
}

// Impossible fields (30 February, minute 61) are refused rather than rolled into the next
// unit; 24:00:00 is the midnight that ends the day.
std::optional<QDateTime> generalIso(QStringView text) {
    const auto f = readIso(text);
    if (!f) return std::nullopt;
    if (f->year < 1 || f->month < 1 || f->month > 12 || f->minute > 59 || f->second > 59 || !f->offsetInRange)
        return std::nullopt;
    QDate date(f->year, f->month, f->day);
    if (!date.isValid()) return std::nullopt;
    int hour = f->hour;
    if (hour == 24) {
        const bool exact =
            f->minute == 0 && f->second == 0 &&
            std::all_of(f->fraction.begin(), f->fraction.end(), [](QChar c) { return c == u'0'; });
        if (!exact) return std::nullopt;
        date = date.addDays(1);
        hour = 0;
    } else if (hour > 23) {
        return std::nullopt;
    }
    int msec = 0;
    for (qsizetype i = 0; i < 3; ++i)
        msec = msec * 10 + (i < f->fraction.size() ? f->fraction[i].unicode() - u'0' : 0);
    const QTime time(hour, f->minute, f->second, msec);
    if (!f->zoned) return localOf(date, time);
    return QDateTime(date, time, Qt::UTC).addSecs(-f->offset);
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

std::optional<QString> storedIso(const QString& text) {
    // The answer is known from the text alone: no local time (and no zone look-up) is made.
    if (canonicalFields(text)) return text.size() == 19 ? text : text + QStringLiteral("T00:00:00");
    const auto t = parseIso(text);
    if (!t) return std::nullopt;
    return iso(*t);
}

std::optional<QString> storedIso(const QVariant& value) {
    return storedIso(valueText(value));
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
