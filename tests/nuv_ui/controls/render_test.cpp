/*
 * Draws the kit's samples into images in both layout directions, checks a few pixels, and saves
 * part pictures and one contact sheet per palette. Each drawing makes a new widget from the
 * sample's maker, so no direction or palette set earlier carries over. The palette is shared by
 * the whole program, so the gallery switches it before making any widget and puts the default back
 * at the end.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <memory>

#include "nuv_ui/kit_samples.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/nuv_theme.h"
#include "nuv_ui/theme/text_styles.h"
#include "support/pictures.h"

TEST(KitRendering, EveryPartRendersInBothDirections) {
    const QString area = QStringLiteral("kit/parts");
    for (const KitSample& s : kitSamples()) {
        for (Qt::LayoutDirection d : {Qt::LeftToRight, Qt::RightToLeft}) {
            std::unique_ptr<QWidget> w(s.make());
            const QImage img = renderSample(w.get(), s.width, d);
            SCOPED_TRACE(s.name.toStdString());
            ASSERT_FALSE(img.isNull());
            // A picture of one flat colour, or of a background and a single other colour, counts
            // as not rendered.
            EXPECT_GT(colourCount(img), 2);
            const QString file = pictures::save(img, area, s.name, pictures::variantOf(d));
            ASSERT_FALSE(file.isEmpty());
            EXPECT_GT(QFileInfo(file).size(), 0);
        }
    }
    std::printf("kit parts rendered to %s\n", qPrintable(pictures::folder(area)));
}

TEST(KitRendering, RightToLeftMirrorsTheLayout) {
    // The button row starts at the right in right to left.
    std::unique_ptr<QWidget> ltr(kitSamples().front().make());
    std::unique_ptr<QWidget> rtl(kitSamples().front().make());
    const QImage a = renderSample(ltr.get(), 720, Qt::LeftToRight);
    const QImage b = renderSample(rtl.get(), 720, Qt::RightToLeft);
    const QRgb accent = C::accent().rgba();
    const int y = a.height() / 2;
    // Gives the distance from the chosen edge to the first accent pixel on row y, or -1 when the
    // row has none.
    auto firstAccent = [&](const QImage& img, bool fromLeft) {
        for (int i = 0; i < img.width(); ++i) {
            const int x = fromLeft ? i : img.width() - 1 - i;
            if (img.pixel(x, y) == accent) return i;
        }
        return -1;
    };
    EXPECT_EQ(firstAccent(a, true), firstAccent(b, false));
    // Without this, two rows with no accent pixel would compare equal at -1 and pass.
    EXPECT_GE(firstAccent(a, true), 0);
}

TEST(KitGallery, EveryPartUnderEveryPalette) {
    const QString area = QStringLiteral("kit/gallery");
    for (const NuvPalette* p : NuvTheme::all()) {
        NuvTheme::use(*p);
        QList<QImage> parts;
        int width = 0, height = 0;
        for (const KitSample& s : kitSamples()) {
            for (Qt::LayoutDirection d : {Qt::LeftToRight, Qt::RightToLeft}) {
                std::unique_ptr<QWidget> w(s.make());
                parts.append(renderSample(w.get(), s.width, d));
            }
            // Each sample has just added two pictures, left to right first. The 24 is three gaps
            // of 8: before, between and after the pair.
            width = std::max(width, parts[parts.size() - 2].width() + parts.back().width() + 24);
            height += std::max(parts[parts.size() - 2].height(), parts.back().height()) + 12;
        }
        QImage sheet(width, height + 12, QImage::Format_ARGB32);
        sheet.fill(C::bg());
        QPainter painter(&sheet);
        int y = 12;
        for (int i = 0; i < parts.size(); i += 2) {
            painter.drawImage(8, y, parts[i]);
            painter.drawImage(16 + parts[i].width(), y, parts[i + 1]);
            y += std::max(parts[i].height(), parts[i + 1].height()) + 12;
        }
        painter.end();
        ASSERT_FALSE(pictures::save(sheet, area, p->id).isEmpty()) << p->id.toStdString();
        // Pixel 2,2 lies in the margin, since drawing starts at 8,12, so it shows the palette's
        // own background.
        EXPECT_EQ(sheet.pixel(2, 2), p->bg);
    }
    NuvTheme::use(NuvTheme::appDefault());
    std::printf("kit gallery written to %s\n", qPrintable(pictures::folder(area)));
}
