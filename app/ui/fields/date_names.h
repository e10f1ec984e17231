#pragma once
// Weekday and month names in the interface language, and the short date captions made of them.
#include <QDate>
#include <QString>
#include <functional>
#include <optional>

#include "app_export.h"

namespace dash {
// n clamped to 1 (Monday) .. 7 (Sunday).
NUV_APP_EXPORT QString weekdayName(int n);
// m clamped to 1..12; in Arabic the country (default: the clinic's) picks the Levant or the other set.
NUV_APP_EXPORT QString monthName(int m, std::optional<QString> country = std::nullopt);
// The year is shown when asked, or by default when the date's year is not the current one.
NUV_APP_EXPORT QString dayMonth(const QDate& date, std::optional<bool> year = std::nullopt);
NUV_APP_EXPORT QString weekdayDayMonth(const QDate& date);
// Where the clinic's country comes from (the session's essentials); empty until set.
NUV_APP_EXPORT void setCountrySource(std::function<QString()> source);
}  // namespace dash
