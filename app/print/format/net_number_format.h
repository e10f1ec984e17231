#pragma once
// .NET-style number format strings ("N2", "C", "E", "G3", "#,##0.00;(#,##0.00);'zero'") in the
// invariant culture: "." decimal point, "," group separator, "¤" currency sign.
#include <QString>
#include <optional>

#include "app_export.h"
#include "print/format/net_format.h"

// The value written with the format; an empty format gives netNum. Throws NetFormatException for a
// standard format (one letter and up to two digits) whose letter is not N, F, P, C, E, G or R.
NUV_APP_EXPORT QString netFormatDouble(const QString& format, double value);

// Reads "(1,234.50)", "5-", "¤ 12", "1e3"; nothing for text that is not such a number.
NUV_APP_EXPORT std::optional<double> netParseDouble(const QString& text);
