/*
 * Turns date-times into text through .NET-style patterns and reads a few fixed date texts back.
 * For writing, netFormatDate widens a one-letter format into a full pattern, customDate walks that
 * pattern, and specifier renders each run of equal letters. For reading, netParseDate tries three
 * anchored expressions in turn and passes the dated ones to build, which refuses dates that do not
 * exist. The two directions share no state, and the parser ignores the format strings, so a text
 * written with an arbitrary pattern need not read back.
 */
#include "print/format/net_date_format.h"

#include <QRegularExpression>

#include "core/env/clock.h"

namespace {

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
// Monday comes first because QDate::dayOfWeek counts from 1 for Monday to 7 for Sunday, and
// specifier subtracts 1 to get the index.
const char* const kDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// Reads format[0], so the text must not be empty; netFormatDate replaces an empty format with "G"
// first. The result goes back through customDate, where quoted parts are copied as they are.
QString standardPattern(const QString& format) {
    switch (format[0].unicode()) {
        case u'd':
            return QStringLiteral("MM/dd/yyyy");
        case u'D':
            return QStringLiteral("dddd, dd MMMM yyyy");
        case u'f':
            return QStringLiteral("dddd, dd MMMM yyyy HH:mm");
        case u'F':
            return QStringLiteral("dddd, dd MMMM yyyy HH:mm:ss");
        case u'g':
            return QStringLiteral("MM/dd/yyyy HH:mm");
        case u'G':
            return QStringLiteral("MM/dd/yyyy HH:mm:ss");
        case u'm':
        case u'M':
            return QStringLiteral("MMMM dd");
        case u's':
            return QStringLiteral("yyyy'-'MM'-'dd'T'HH':'mm':'ss");
        case u't':
            return QStringLiteral("HH:mm");
        case u'T':
            return QStringLiteral("HH:mm:ss");
        case u'u':
            return QStringLiteral("yyyy'-'MM'-'dd HH':'mm':'ss'Z'");
        case u'y':
        case u'Y':
            return QStringLiteral("yyyy MMMM");
        case u'o':
        case u'O':
            return QStringLiteral("yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffff");
        case u'r':
        case u'R':
            // The quotes around GMT are needed: unquoted, its M would be read as a month
            // specifier.
            return QStringLiteral("ddd, dd MMM yyyy HH':'mm':'ss 'GMT'");
        default:
            throw NetFormatException(format);
    }
}

// One letter: no padding; two or more: two digits.
QString twoDigits(int value, qsizetype run) {
    return run == 1 ? QString::number(value) : QString::number(value).rightJustified(2, u'0');
}

// The run length picks the form: for months and days 1 or 2 gives the number, 3 the short name and
// 4 or more the full name. Run must be at least 1, and value must be valid because month and
// weekday index the name tables.
QString specifier(const QDateTime& value, QChar letter, qsizetype run) {
    const QDate date = value.date();
    const QTime time = value.time();
    // The seven-digit fraction of the second; the date-time holds milliseconds.
    const QString fraction = QString::number(time.msec() * 10000).rightJustified(7, u'0');
    switch (letter.unicode()) {
        case u'y':
            // For 2005, "y" gives "5", "yy" gives "05", "yyy" gives "2005" and "yyyyy" gives
            // "02005".
            if (run >= 3) return QString::number(date.year()).rightJustified(run, u'0');
            return twoDigits(date.year() % 100, run);
        case u'M':
            if (run >= 4) return QString::fromLatin1(kMonths[date.month() - 1]);
            if (run == 3) return QString::fromLatin1(kMonths[date.month() - 1]).left(3);
            return twoDigits(date.month(), run);
        case u'd':
            if (run >= 4) return QString::fromLatin1(kDays[date.dayOfWeek() - 1]);
            if (run == 3) return QString::fromLatin1(kDays[date.dayOfWeek() - 1]).left(3);
            return twoDigits(date.day(), run);
        case u'H':
            return twoDigits(time.hour(), run);
        case u'h':
            // Hours 0 and 12 both leave remainder 0 and must show as 12 on a twelve-hour clock.
            return twoDigits(time.hour() % 12 == 0 ? 12 : time.hour() % 12, run);
        case u'm':
            return twoDigits(time.minute(), run);
        case u's':
            return twoDigits(time.second(), run);
        case u'f':
            // Digits are cut, not rounded: 45 ms is "0450000", so "ff" gives "04" and "fff" gives
            // "045". A run above seven still gives seven digits.
            return fraction.left(run);
        case u'F': {
            // Unlike "f", trailing zeros go: 120 ms with "FFF" gives "12", and a whole second
            // gives an empty text.
            QString digits = fraction.left(run);
            while (digits.endsWith(u'0')) digits.chop(1);
            return digits;
        }
        case u't': {
            const QString marker = time.hour() >= 12 ? QStringLiteral("PM") : QStringLiteral("AM");
            return run == 1 ? marker.left(1) : marker;
        }
        default:
            return {};  // "z" and "K": no zone in print values
    }
}

// Scans left to right, where letters of the set are specifiers, quotes and backslash protect
// literals, a percent sign is dropped and other characters are copied. "d/M" on 5 March gives
// "5/3".
QString customDate(const QDateTime& value, const QString& format) {
    static const QString letters = QStringLiteral("yMdHhmsfFtzK");
    QString out;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (letters.contains(c)) {
            qsizetype run = 1;
            while (i + run < format.size() && format[i + run] == c) ++run;
            out += specifier(value, c, run);
            // The loop adds one more, so this lands on the character after the run.
            i += run - 1;
        } else if (c == u'"' || c == u'\'') {
            const qsizetype close = format.indexOf(c, i + 1);
            // Without a closing quote the rest of the format is literal, and setting i to the end
            // stops the loop.
            const qsizetype end = close < 0 ? format.size() : close;
            out += format.mid(i + 1, end - i - 1);
            i = end;
        } else if (c == u'\\') {
            // A backslash at the very end has nothing to protect and writes nothing.
            if (i + 1 < format.size()) out += format[++i];
        } else if (c != u'%') {
            out += c;
        }
    }
    return out;
}

// The date must keep its month and day and the time must stay within it; minutes and seconds
// of 60 to 99 carry into the next hour or minute.
std::optional<QDateTime> build(int year, int month, int day, int hour, int minute, int second) {
    if (month < 1 || month > 12) return std::nullopt;
    const QDate first(year, month, 1);
    // QDate has no year 0, so a text with year 0000 is refused here.
    if (!first.isValid()) return std::nullopt;
    // Day overflow shows up as a changed month: 30 February lands in March and day 0 in the
    // previous month, so the comparison below refuses both.
    const QDate date = first.addDays(day - 1);
    if (date.month() != month || date.day() != day) return std::nullopt;
    // The sum carries by itself: 10:75:00 becomes 40500 seconds, which is 11:15:00, while 23:60:00
    // reaches 86400 and is refused rather than moved to the next day.
    const int seconds = hour * 3600 + minute * 60 + second;
    if (seconds >= 24 * 3600) return std::nullopt;
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(seconds * 1000));
}

}  // namespace

QString netFormatDate(const QDateTime& value, const QString& format) {
    QString pattern = format.isEmpty() ? QStringLiteral("G") : format;
    if (pattern.size() == 1) {
        // Runs before the validity check, so an unknown letter throws even when the date-time is
        // invalid.
        pattern = standardPattern(pattern);
    } else if (pattern.size() == 2 && pattern[0] == u'%') {
        // The percent sign lets a single letter be a custom specifier: "%d" gives the day number,
        // while "d" alone gives the whole short date.
        pattern = pattern.mid(1);
    }
    if (!value.isValid()) return {};
    return customDate(value, pattern);
}

std::optional<QDateTime> netParseDate(const QString& text) {
    const QString s = text.trimmed();
    if (s.isEmpty()) return std::nullopt;
    static const QRegularExpression iso(QStringLiteral(
        "^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[T ](\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d+))?)?)?$"));
    static const QRegularExpression us(
        QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})(?: (\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    static const QRegularExpression clock(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    // A missing group reads as 0.
    const auto n = [](const QRegularExpressionMatch& m, int group) { return m.captured(group).toInt(); };
    if (const auto m = iso.match(s); m.hasMatch()) {
        const int day = n(m, 3);
        if (day < 1 || day > 31) return std::nullopt;
        return build(n(m, 1), n(m, 2), day, n(m, 4), n(m, 5), n(m, 6));
    }
    if (const auto m = us.match(s); m.hasMatch())
        return build(n(m, 3), n(m, 1), n(m, 2), n(m, 4), n(m, 5), n(m, 6));
    if (const auto m = clock.match(s); m.hasMatch()) {
        const int hour = n(m, 1), minute = n(m, 2), second = n(m, 3);
        // A bare time gets no carry, unlike the dated forms: 10:75 is refused here.
        if (hour > 23 || minute > 59 || second >= 60) return std::nullopt;
        return QDateTime(Clock::now().date(), QTime(hour, minute, second));
    }
    return std::nullopt;
}
