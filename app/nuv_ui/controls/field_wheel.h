#pragma once
// The wheel rule of fields whose value the wheel would change: drop-downs, spin boxes, date fields.
#include <QWidget>

#include "app_export.h"

namespace field_wheel {

// Makes the field take focus by a click or the keyboard, never by the wheel, and, while it has no
// focus, hands the wheel to the scroll area it sits in: scrolling a form over a field moves the
// page and never changes the field. A focused field, or one in no scroll area, takes the wheel as
// before. UI thread.
NUV_APP_EXPORT void guard(QWidget* field);

}  // namespace field_wheel
