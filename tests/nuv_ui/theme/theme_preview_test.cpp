/*
 * Renders palette miniatures to images and reads single pixels to check the band, its line and the
 * accent block. Each preview draws the palette it was given, so the tests never put one in force.
 * The images are rendered in both directions, because the layout mirrors.
 */
#include <gtest/gtest.h>

#include "nuv_ui/png_out.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/nuv_theme.h"
#include "nuv_ui/theme/theme_preview.h"

namespace {

TEST(ThemePreview, BandLineOnlyWhenNotTransparent) {
    for (const NuvPalette* p : NuvTheme::all())
        EXPECT_EQ(ThemePreview::drawsBandLine(*p), p->id == QStringLiteral("white")) << p->id.toStdString();
    ThemePreview white(NuvTheme::byId(QStringLiteral("white")));
    ThemePreview teal(NuvTheme::appDefault());
    const QImage w = png_out::render(&white, QSize(160, 110), Qt::LeftToRight, QStringLiteral("theme"),
                                     QStringLiteral("preview-white"));
    const QImage t = png_out::render(&teal, QSize(160, 110), Qt::LeftToRight, QStringLiteral("theme"),
                                     QStringLiteral("preview-teal"));
    // The pixel lies in the middle of the width, on the row where the white palette draws its band
    // line.
    EXPECT_EQ(w.pixelColor(80, 31).rgb(),
              QColor::fromRgba(NuvTheme::byId(QStringLiteral("white")).bandLine).rgb());
    EXPECT_NE(t.pixelColor(80, 31).rgb(), QColor::fromRgba(NuvTheme::appDefault().bg).rgb());
    // The accent block sits at the end corner: bottom right left to right, bottom left right to left.
    const QImage tr = png_out::render(&teal, QSize(160, 110), Qt::RightToLeft, QStringLiteral("theme"),
                                      QStringLiteral("preview-teal"));
    const QRgb accent = QColor::fromRgba(NuvTheme::appDefault().accent).rgb();
    // Column 130 left to right and column 30 right to left, both on row 94, lie inside the block
    // at its two corners.
    EXPECT_EQ(t.pixelColor(160 - 30, 110 - 16).rgb(), accent);
    EXPECT_EQ(tr.pixelColor(30, 110 - 16).rgb(), accent);
}

TEST(ThemePreview, EveryPaletteInBothDirections) {
    for (const NuvPalette* p : NuvTheme::all()) {
        ThemePreview preview(*p);
        for (auto dir : {Qt::LeftToRight, Qt::RightToLeft}) {
            const QImage img = png_out::render(&preview, QSize(180, 120), dir, QStringLiteral("theme"),
                                               QStringLiteral("preview-") + p->id);
            // The band starts in the deep colour at the top-start corner.
            const int x = dir == Qt::LeftToRight ? 14 : 165;
            // The two columns mirror each other in an image 180 wide: 179 - 14 = 165.
            const QColor got = img.pixelColor(x, 3), want = QColor::fromRgba(p->deep);
            // The differences of the three channels are added, and up to 16 is accepted because
            // the sampled pixel lies a little inside the corner: 5 + 6 + 5 passes, 6 + 6 + 5
            // fails.
            EXPECT_LE(std::abs(got.red() - want.red()) + std::abs(got.green() - want.green()) +
                          std::abs(got.blue() - want.blue()),
                      16)
                << p->id.toStdString();
        }
    }
}

}  // namespace
