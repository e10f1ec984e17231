#pragma once
// The look the program gives itself at start, for the benchmarks that draw its screens: the kit's
// fonts registered and the chosen one in force, the device's palette, the mark on the deep bands,
// the language's direction, and the clinic style with its palette and font.
#include <QCoro/QCoroTask>
#include <QGuiApplication>

#include "core/l10n/l10n.h"
#include "nuv_ui/theme/app_fonts.h"
#include "nuv_ui/theme/nuv_mark_painter.h"
#include "ui/theme/clinic_theme.h"
#include "ui/theme/theme_choice.h"

namespace bench_env {

// Runs once the application is made and its language chosen, before any screen is built.
inline void useClinicLook() {
    AppFonts::registerAll();
    NuvMarkPainter::installOnBands();
    QCoro::waitFor(AppFonts::load());
    QCoro::waitFor(ThemeChoice::loadDevice());
    QGuiApplication::setLayoutDirection(L::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    fx::applyClinicTheme();
}

}  // namespace bench_env
