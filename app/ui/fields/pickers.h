#pragma once
// The date and time picker dialogs behind the date and time fields.
#include <QCoro/QCoroTask>
#include <QDate>
#include <QTime>
#include <QWidget>
#include <optional>

#include "app_export.h"

namespace pickers {
// The range offered when a field gives none.
NUV_APP_EXPORT QDate defaultFirst();  // 1900-01-01
NUV_APP_EXPORT QDate defaultLast();   // 2100-01-01
// The initial date moved into the range [first, last] (defaults when absent).
NUV_APP_EXPORT QDate clampInitial(QDate initial, std::optional<QDate> first, std::optional<QDate> last);

// Completes with the picked date, or nothing when the picker is dismissed. The dialog is
// "datePicker" with its calendar "calendar", in the interface language.
NUV_APP_EXPORT QCoro::Task<std::optional<QDate>> pickDate(QWidget* context, QDate initial,
                                                          std::optional<QDate> first = std::nullopt,
                                                          std::optional<QDate> last = std::nullopt);
// The same for a time of day, always on the 24-hour clock: "timePicker" with its editor "time".
NUV_APP_EXPORT QCoro::Task<std::optional<QTime>> pickTime(QWidget* context, QTime initial);
}  // namespace pickers
