/*
 * Gathers the current colours, font families and field look into one value, then hands its palette
 * and font, with a matching style, to QApplication. The value is a snapshot: nothing here listens
 * for changes, so the theme has to be applied again after the palette or the font choice changes.
 */
#include "ui/theme/clinic_theme.h"

#include <QApplication>

#include "core/l10n/l10n.h"
#include "nuv_ui/theme/app_fonts.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/nuv_theme.h"
#include "nuv_ui/theme/nuv_ui.h"
#include "ui/theme/clinic_style.h"

ClinicTheme fx::clinicTheme() {
    NuvUi::setIsRtl([] { return L::lang() == QLatin1String("ar"); });
    const NuvPalette& p = NuvTheme::current();
    ClinicTheme t;
    t.dark = p.dark;
    QStringList families{AppFonts::family()};
    if (auto fb = AppFonts::fallback()) families += *fb;
    // Starting from the application's font keeps its size and weight; the families alone are
    // replaced, the chosen one first and the fallbacks after it.
    t.font = QApplication::font();
    t.font.setFamilies(families);

    QPalette pal;
    pal.setColor(QPalette::Window, C::bg());
    pal.setColor(QPalette::WindowText, C::ink());
    pal.setColor(QPalette::Base, C::coat());
    pal.setColor(QPalette::AlternateBase, C::coatShade());
    pal.setColor(QPalette::Text, C::ink());
    pal.setColor(QPalette::PlaceholderText, C::muted());
    pal.setColor(QPalette::Button, C::coat());
    pal.setColor(QPalette::ButtonText, C::ink());
    pal.setColor(QPalette::Highlight, C::accent());
    pal.setColor(QPalette::HighlightedText, C::onAccent());
    pal.setColor(QPalette::Link, C::accent());
    pal.setColor(QPalette::Mid, C::lineStrong());
    pal.setColor(QPalette::Midlight, C::line());
    pal.setColor(QPalette::Light, C::coat());
    pal.setColor(QPalette::Dark, C::lineStrong());
    pal.setColor(QPalette::ToolTipBase, C::coat());
    pal.setColor(QPalette::ToolTipText, C::ink());
    // Setting a colour without a group writes it to all groups, so the disabled ones must come
    // after the general ones or they would be overwritten.
    pal.setColor(QPalette::Disabled, QPalette::Text, C::muted());
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, C::muted());
    pal.setColor(QPalette::Disabled, QPalette::WindowText, C::muted());
    t.palette = pal;
    t.pageBackground = C::bg();
    t.dialogBackground = C::coat();
    t.toastBackground = C::toast();
    t.field = FieldLook::current();
    return t;
}

void fx::applyClinicTheme() {
    const ClinicTheme t = clinicTheme();
    // The style is replaced once; later calls find a ClinicStyle in place and change just the
    // palette and font. QApplication takes ownership of the new style.
    if (!qobject_cast<ClinicStyle*>(QApplication::style())) QApplication::setStyle(new ClinicStyle);
    QApplication::setPalette(t.palette);
    QApplication::setFont(t.font);
}
