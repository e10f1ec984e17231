#pragma once
// The application's theme, made from the current palette and font choice.
#include <QColor>
#include <QFont>
#include <QPalette>

#include "app_export.h"
#include "nuv_ui/theme/field_look.h"

struct NUV_APP_EXPORT ClinicTheme {
    bool dark = false;
    QFont font;        // the chosen family with its fallback list
    QPalette palette;  // the toolkit's colour roles
    QColor pageBackground;
    QColor dialogBackground;
    QColor toastBackground;
    FieldLook field;
};

namespace fx {
// Builds the theme; as a side effect installs the kit's right-to-left test (the language is Arabic).
NUV_APP_EXPORT ClinicTheme clinicTheme();
// Builds the theme and makes it the toolkit's: palette, font and the style of its own controls.
NUV_APP_EXPORT void applyClinicTheme();
}  // namespace fx
