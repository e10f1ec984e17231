#pragma once
// The time typed for a booking.
#include <QString>
#include <optional>
#include <utility>

#include "app_export.h"

namespace appt_time {

// (hour, minute) of a typed time: "9" is 09:00; "9:30", "9.30", "9,30" and Arabic-Indic digits are
// 09:30; "7:5" is 07:05. Nothing for an hour past 23, a minute past 59, an empty text, or a text with
// anything but digits, spaces and one of ":", ".", "," between them ("7pm" is not 07:00).
NUV_APP_EXPORT std::optional<std::pair<int, int>> parseTime(const QString& text);

}  // namespace appt_time
