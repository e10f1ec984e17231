#pragma once
// .NET-style date format strings ("d", "D", "yyyy-MM-dd HH:mm", "hh:mm tt") with English names,
// and the date texts that print values accept.
#include <QDateTime>
#include <QString>
#include <optional>

#include "app_export.h"
#include "print/format/net_format.h"

// The date-time as given (no conversion to UTC); an empty format means "G". Throws
// NetFormatException for an unknown one-character format. An invalid date-time gives "".
NUV_APP_EXPORT QString netFormatDate(const QDateTime& value, const QString& format);

// Reads "yyyy-M-d[( |T)H:mm[:ss[.fff]]]", "M/d/yyyy[ H:mm[:ss]]" or "H:mm[:ss]" (today) as local time;
// nothing for anything else or a day or time that does not exist.
NUV_APP_EXPORT std::optional<QDateTime> netParseDate(const QString& text);
