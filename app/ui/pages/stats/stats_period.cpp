/*
 * Turns the statistics choices into dates, limits and texts. The functions keep no state and take
 * today's date as an argument, so the same input gives the same result.
 */
#include "ui/pages/stats/stats_period.h"

#include <cmath>

namespace stats_period {

std::pair<QDate, QDate> range(int period, QDate today) {
    // Months are counted from day 1, so a 31st is never cut to a shorter month. On 15 March 2024
    // period 1 starts on 1 January 2024 and period 2 on 1 April 2023.
    const QDate first(today.year(), today.month(), 1);
    switch (period) {
        case 0:
            return {first, today};
        case 1:
            return {first.addMonths(-2), today};
        case 3:
            return {QDate(today.year(), 1, 1), today};
        default:
            return {first.addMonths(-11), today};
    }
}

int periodOf(const std::optional<QString>& stored) {
    bool read = false;
    const int value = stored ? stored->trimmed().toInt(&read) : 0;
    if (!read) return defaultPeriod;
    return std::clamp(value, 0, 3);
}

int viewOf(const std::optional<QString>& stored, bool personal) {
    return !personal && stored && stored->trimmed() == QLatin1String("1") ? 1 : 0;
}

QString csvName(std::pair<QDate, QDate> range) {
    const QString ymd = QStringLiteral("yyyy-MM-dd");
    return QStringLiteral("NUVClinic-stats-") + range.first.toString(ymd) + QLatin1Char('-') +
           range.second.toString(ymd) + QStringLiteral(".csv");
}

QString pct(double n, double total) {
    // Written as a negation so that a NaN total gives the dash too. For 1 of 8, 12.5 rounds to
    // 13%.
    if (!(total > 0)) return QStringLiteral("—");
    return QString::number(static_cast<long long>(std::round(n * 100 / total))) + QLatin1Char('%');
}

}  // namespace stats_period
