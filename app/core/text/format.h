#pragma once
// How the whole system writes and reads times, dates and numbers, plus small text helpers
// shared by screens and printed documents. Times are local wall-clock times without a zone;
// every stored or sent time is written by `iso` and read back by `parseIso`.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "app_export.h"

namespace format {

// The decimal digits, padded on the left with "0" to at least two characters.
NUV_APP_EXPORT QString two(int n);
// HH:MM.
NUV_APP_EXPORT QString hm(const QDateTime& t);
// YYYY-MM-DD, the year padded to at least four digits.
NUV_APP_EXPORT QString ymd(const QDate& d);
NUV_APP_EXPORT QString ymd(const QDateTime& t);
// YYYY-MM-DDTHH:MM:SS of the fields the value holds; no fraction, no zone. Empty for an invalid time.
NUV_APP_EXPORT QString iso(const QDateTime& t);
// YYYY-MM-DD HH:MM.
NUV_APP_EXPORT QString ymdHm(const QDateTime& t);
// YYYYMMDD.
NUV_APP_EXPORT QString ymdCompact(const QDate& d);
NUV_APP_EXPORT QString ymdCompact(const QDateTime& t);

// Reads what `ymd` and `iso` write on a fast path, anything else ISO-8601 (space for "T",
// compact forms, fractions, "Z" or a numeric offset, which give that instant in UTC) on the
// general one. Nothing for null, empty or unreadable text; never throws.
NUV_APP_EXPORT std::optional<QDateTime> parseIso(const QString& text);
// Other values are read through their standard text form.
NUV_APP_EXPORT std::optional<QDateTime> parseIso(const QVariant& value);
// What a stored time text becomes: `iso` of what `parseIso` reads of it, nothing when it reads
// nothing. A text already in the form `iso` or `ymd` writes, on a day with one offset, is answered
// without making its time, so a reader on many threads does not queue on the zone look-up.
NUV_APP_EXPORT std::optional<QString> storedIso(const QString& text);
// Other values are read through their standard text form, as `parseIso` reads them.
NUV_APP_EXPORT std::optional<QString> storedIso(const QVariant& value);

// Today's local date at midnight.
NUV_APP_EXPORT QDateTime today();
// The local time with the day moved by n calendar days and the clock time kept (milliseconds dropped).
NUV_APP_EXPORT QDateTime addDays(const QDateTime& t, int n);
// The local time n months later (n may be negative), the day clamped to the month's last day,
// the clock time kept (milliseconds dropped).
NUV_APP_EXPORT QDateTime addMonths(const QDateTime& t, int n);

// Rounded to a whole number (halves away from zero), "," between groups of three digits.
NUV_APP_EXPORT QString n0(double value);
// Exactly `digits` decimals of the exact stored value, ties away from zero; unless `fixed`,
// trailing zeros of the fraction and then a bare "." are removed.
NUV_APP_EXPORT QString fmtNum(double value, int digits = 2, bool fixed = false);

// The items that are not blank after trimming, unchanged and in order, joined by " · ".
// A null QString counts as a missing item.
NUV_APP_EXPORT QString joinDot(const QStringList& items);
// The text trimmed, then cut before its first carriage return or line feed.
NUV_APP_EXPORT QString firstLine(const QString& text);
// Text safe to insert into HTML: the five markup characters and U+00A0..U+00FF as references.
NUV_APP_EXPORT QString htmlEncode(const QString& text);
// The text in a left-to-right isolate; empty stays empty.
NUV_APP_EXPORT QString ltrRun(const QString& text);
// The text in a first-strong isolate; empty stays empty.
NUV_APP_EXPORT QString ownRun(const QString& text);

}  // namespace format
