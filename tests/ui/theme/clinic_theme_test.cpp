/*
 * Builds the application theme under different palettes and compares it, colour by colour, with
 * the palette it came from, then applies it and checks what the toolkit ends up with.
 * NuvTheme::use picks the current palette, fx::clinicTheme turns it into a ClinicTheme value, and
 * fx::applyClinicTheme carries that over to QApplication and FieldLook. The current palette, the
 * application palette and style and the direction hook are shared by the whole process. The tests
 * therefore choose a palette before building or applying, and put the default back at the end.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QStyleOptionButton>

#include "core/l10n/l10n.h"
#include "nuv_ui/theme/app_fonts.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/field_look.h"
#include "nuv_ui/theme/nuv_theme.h"
#include "nuv_ui/theme/nuv_ui.h"
#include "ui/theme/clinic_style.h"
#include "ui/theme/clinic_theme.h"

TEST(ClinicThemeBuild, FollowsThePalette) {
    for (const NuvPalette* p : NuvTheme::all()) {
        NuvTheme::use(*p);
        const ClinicTheme t = fx::clinicTheme();
        SCOPED_TRACE(p->id.toStdString());
        EXPECT_EQ(t.dark, p->dark);
        EXPECT_EQ(t.pageBackground.rgba(), p->bg);
        EXPECT_EQ(t.dialogBackground.rgba(), p->coat);
        // A dark palette gives the toast a fixed colour instead of its ink; a light one uses the
        // ink itself.
        EXPECT_EQ(t.toastBackground.rgba(), p->dark ? 0xFF2E3F3Cu : p->ink);
        EXPECT_EQ(t.palette.color(QPalette::Highlight).rgba(), p->accent);
        EXPECT_EQ(t.palette.color(QPalette::HighlightedText).rgba(), p->onAccent);
        EXPECT_EQ(t.palette.color(QPalette::Base).rgba(), p->coat);
        EXPECT_EQ(t.palette.color(QPalette::Text).rgba(), p->ink);
        EXPECT_EQ(t.field.fill.rgba(), p->coat);
        EXPECT_EQ(t.field.border.rgba(), p->lineStrong);
        EXPECT_EQ(t.field.borderDisabled.rgba(), p->line);
        EXPECT_EQ(t.field.borderFocused.rgba(), p->accent);
        EXPECT_DOUBLE_EQ(t.field.focusedWidth, 1.5);
        EXPECT_DOUBLE_EQ(t.field.radius, 8);
        EXPECT_EQ(t.field.padding, 10);
        EXPECT_DOUBLE_EQ(t.field.hint.size, 13);
        EXPECT_EQ(t.field.hint.color.rgba(), p->muted);
    }
    // The loop leaves the last palette in use, so the default is chosen again for the tests that
    // follow.
    NuvTheme::use(NuvTheme::appDefault());
}

TEST(ClinicThemeBuild, FontAndDirectionHook) {
    // Emptying the hook first means the direction checked below comes from building the theme, not
    // from an earlier test.
    NuvUi::setIsRtl({});
    const ClinicTheme t = fx::clinicTheme();
    QStringList families{AppFonts::family()};
    if (auto fb = AppFonts::fallback()) families += *fb;
    EXPECT_EQ(t.font.families(), families);
    // The kit now asks the interface language.
    EXPECT_EQ(NuvUi::isRtl(), L::lang() == QLatin1String("ar"));
    NuvUi::setIsRtl({});
}

TEST(ClinicThemeBuild, ApplyingItSetsTheToolkitPalette) {
    NuvTheme::use(NuvTheme::byId(QStringLiteral("night")));
    fx::applyClinicTheme();
    // The expected colours are written out here, not read from the palette, so a changed palette
    // value fails this test too.
    EXPECT_EQ(FieldLook::current().fill.rgba(), 0xFF182624u);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).rgba(), 0xFF0F1A19u);
    NuvTheme::use(NuvTheme::appDefault());
    fx::applyClinicTheme();
    // The field look is read afresh from the palette each time.
    EXPECT_EQ(FieldLook::current().fill.rgba(), 0xFFFFFFFFu);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).rgba(), 0xFFEEF3F2u);
    NuvUi::setIsRtl({});
}

TEST(ClinicThemeBuild, ATickedCheckBoxIsFilledWithTheAccent) {
    for (const char* id : {"teal", "night"}) {
        NuvTheme::use(NuvTheme::byId(QString::fromLatin1(id)));
        fx::applyClinicTheme();
        ASSERT_NE(qobject_cast<ClinicStyle*>(QApplication::style()), nullptr);
        auto accentPixels = [](bool ticked) {
            QCheckBox box;
            box.setChecked(ticked);
            box.resize(box.sizeHint());
            QStyleOptionButton opt;
            opt.initFrom(&box);
            // Only the indicator is counted. The option needs just the geometry and state from
            // initFrom for this, not the tick.
            const QRect indicator = box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, &box);
            const QImage img = box.grab().toImage();
            int n = 0;
            for (int y = indicator.top(); y <= indicator.bottom(); ++y)
                for (int x = indicator.left(); x <= indicator.right(); ++x)
                    n += img.pixelColor(x, y).rgb() == C::accent().rgb();
            return std::pair{n, indicator.width() * indicator.height()};
        };
        const auto [on, area] = accentPixels(true);
        // A third leaves room for the tick and blended edge pixels: a 16 by 16 indicator has 256
        // pixels, and more than 85 must match exactly.
        EXPECT_GT(on, area / 3) << id;
        EXPECT_EQ(accentPixels(false).first, 0) << id;
    }
    NuvTheme::use(NuvTheme::appDefault());
    fx::applyClinicTheme();
    NuvUi::setIsRtl({});
}
