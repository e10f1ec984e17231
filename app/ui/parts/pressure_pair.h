#pragma once
// The blood pressure's two fields as the visit screens show them, and the question asked before a
// pressure whose systolic is not above its diastolic is stored.
#include <QCoro/QCoroTask>
#include <QWidget>
#include <optional>

#include "app_export.h"
#include "nuv_ui/controls/field.h"

namespace pressure_pair {

// The systolic field on the left and the diastolic on the right whatever the interface direction (the
// figure is written so in every language), "/" between them in a `slashSize` semi-bold, and each
// field's name ("systolic", "diastolic") under it and as its hint: under a right-to-left label the
// two would otherwise read the wrong way round. The names carry the fields' keys with "Name" added.
NUV_APP_EXPORT QWidget* row(Field* systolic, Field* diastolic, double slashSize);

// Whether a pressure asks a second look before it is stored: both parts given and the systolic not
// above the diastolic, as when the two were typed into each other's field.
NUV_APP_EXPORT bool doubtful(std::optional<long long> systolic, std::optional<long long> diastolic);

// True when the pressure may be stored: nothing to ask, or the user keeps the two values after a
// question naming both; false when the user goes back to change them. UI thread.
NUV_APP_EXPORT QCoro::Task<bool> mayStore(QWidget* context, std::optional<long long> systolic,
                                          std::optional<long long> diastolic);

}  // namespace pressure_pair
