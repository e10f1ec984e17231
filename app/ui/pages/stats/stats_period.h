#pragma once
// The statistics screen's choices as rules: the date range of each period, the stored period and
// view read back within their limits, the CSV file's name and the percentage text of the figures.
#include <QDate>
#include <QString>
#include <optional>
#include <utility>

#include "app_export.h"

namespace stats_period {

inline constexpr int defaultPeriod = 2;  // the last 12 months

// The first day of the period (0 this month, 1 the last 3 months, 3 this year, 2 and any other value
// the last 12 months, each counting the current month) and today.
NUV_APP_EXPORT std::pair<QDate, QDate> range(int period, QDate today);
// A stored "stats.period": missing or unreadable gives 2, below 0 gives 0, above 3 gives 3.
NUV_APP_EXPORT int periodOf(const std::optional<QString>& stored);
// A stored "stats.view": 1 (the network) only when it holds 1 and the access is not personal.
NUV_APP_EXPORT int viewOf(const std::optional<QString>& stored, bool personal);
// "NUVClinic-stats-<from>-<to>.csv", the dates as YYYY-MM-DD.
NUV_APP_EXPORT QString csvName(std::pair<QDate, QDate> range);
// round(n × 100 / total) with halves away from zero and "%", or "—" when total is not above 0.
NUV_APP_EXPORT QString pct(double n, double total);

}  // namespace stats_period
