/*
 * Checks the brand mark at three levels: the outline data and its parsing, the painter that scales
 * the outline to a height, and the BrandMark widget that draws it in the accent colour. The
 * painting tests draw into transparent images and read pixels back, converting between design
 * coordinates and pixels by height / kHeight. The widget test switches the process-wide palette
 * and puts the default back at its end.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>

#include "nuv_ui/theme/brand_mark.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/nuv_mark_painter.h"
#include "nuv_ui/theme/nuv_theme.h"
#include "support/pictures.h"

namespace {

TEST(NuvMark, ThreeOutlinesWithinTheDesignBox) {
    const QPainterPath& mark = NuvMarkPainter::path();
    // Odd-even filling makes the nesting work: a point inside one outline is filled, inside two is
    // a hole, and inside all three is filled again.
    EXPECT_EQ(mark.fillRule(), Qt::OddEvenFill);
    const auto outlines = mark.toSubpathPolygons();
    // An assertion, because the lines below index all three outlines.
    ASSERT_EQ(outlines.size(), 3);
    const QRectF box(0, 0, NuvMarkPainter::kWidth, NuvMarkPainter::kHeight);
    EXPECT_TRUE(box.contains(mark.boundingRect()));
    // Closed polygons repeat their first point: 45, 33 and 18 points.
    EXPECT_EQ(outlines[0].size() - 1, 45);
    EXPECT_EQ(outlines[1].size() - 1, 33);
    EXPECT_EQ(outlines[2].size() - 1, 18);
}

TEST(NuvMark, ParsesTheOutlineTextForm) {
    const auto outlines = NuvMarkPainter::parse(QStringLiteral("M0 0 L10 0 L10.5 10 Z M1 1 L2 1 L2 2 Z"));
    ASSERT_EQ(outlines.size(), 2);
    // parse() does not repeat the first point at Z, so a triangle has 3 points here, while the
    // closed polygons of path() carry one extra.
    EXPECT_EQ(outlines[0], QPolygonF({QPointF(0, 0), QPointF(10, 0), QPointF(10.5, 10)}));
    EXPECT_EQ(outlines[1].size(), 3);
}

TEST(NuvMark, PathIsBuiltOnceAndReused) {
    const QPainterPath* first = &NuvMarkPainter::path();
    // Read after the path() call above, so the first parse has already happened whichever test
    // runs first.
    const int parses = NuvMarkPainter::parseCount();
    EXPECT_EQ(&NuvMarkPainter::path(), first);
    QImage img(60, 52, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    NuvMarkPainter(1, Qt::black).paint(p, 52);
    NuvMarkPainter(0.5, Qt::black).paint(p, 52);
    p.end();
    EXPECT_EQ(NuvMarkPainter::parseCount(), parses);
}

TEST(NuvMark, OverlapsAreLeftOpenAndTheSizeFollowsTheHeight) {
    QImage img(200, 150, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        NuvMarkPainter(1, QColor(Qt::blue)).paint(p, 150);
    }
    const double s = 150 / NuvMarkPainter::kHeight;
    // Takes design coordinates: with s = 150 / 517, about 0.29, the point (297, 30) is read at
    // pixel (86, 8).
    const auto alphaAt = [&](double x, double y) { return qAlpha(img.pixel(int(x * s), int(y * s))); };
    EXPECT_EQ(alphaAt(297, 30), 255);   // in the ring
    EXPECT_EQ(alphaAt(297, 90), 0);     // inside the inner outline: cut out
    EXPECT_EQ(alphaAt(297, 258), 255);  // the star inside the hole
    EXPECT_EQ(alphaAt(120, 258), 0);
    // 150 high, about 172.34 wide: nothing painted beyond.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 173; x < img.width(); ++x) ASSERT_EQ(qAlpha(img.pixel(x, y)), 0) << x << "," << y;
    pictures::save(img, QStringLiteral("kit/theme"), QStringLiteral("mark-150"));
}

TEST(NuvMark, OpacityReplacesTheColoursAlpha) {
    QImage big(594, 517, QImage::Format_ARGB32);
    big.fill(Qt::transparent);
    {
        QPainter p(&big);
        // An opacity of 0.5 must give 0.5 × 255, about 128; multiplied by the colour's alpha of 10
        // it would be about 5. At height 517 the scale is 1, so design coordinates are pixel
        // coordinates.
        NuvMarkPainter(0.5, QColor(255, 255, 255, 10)).paint(p, 517);  // design size
    }
    EXPECT_NEAR(qAlpha(big.pixel(297, 30)), 128, 1);
    EXPECT_EQ(qAlpha(big.pixel(20, 20)), 0);  // outside the rounded corner
}

}  // namespace

TEST(BrandMark, TheMarkInTheAccentAtTheDesignProportions) {
    for (const NuvPalette* p : NuvTheme::all()) {
        NuvTheme::use(*p);
        BrandMark mark(120);
        EXPECT_EQ(mark.size(), QSize(138, 120));  // 120 × 594 / 517 = 137.9
        EXPECT_EQ(mark.color(), C::accent()) << p->id.toStdString();
        QImage img(mark.size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        // Leaving out DrawWindowBackground keeps the image transparent around the mark, which the
        // alpha check below relies on.
        mark.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        // Painted where the mark's outline is filled, in the accent; clear elsewhere.
        const QTransform scale =
            QTransform::fromScale(120 / NuvMarkPainter::kHeight, 120 / NuvMarkPainter::kHeight);
        const QPainterPath shape = scale.map(NuvMarkPainter::path());
        int inside = 0, outside = 0;
        for (int y = 0; y < img.height(); y += 3)
            for (int x = 0; x < img.width(); x += 3) {
                // Tests the pixel's centre. A pixel counts as inside only if points 1.5 away on
                // the diagonal are inside too, and as outside only if the shape misses the 3 × 3
                // square around it; blended edge pixels fall in neither group and are skipped.
                const QPointF c(x + 0.5, y + 0.5);
                const QColor px = img.pixelColor(x, y);
                if (shape.contains(c) && shape.contains(c + QPointF(1.5, 1.5)) &&
                    shape.contains(c - QPointF(1.5, 1.5))) {
                    const QColor a = C::accent();
                    EXPECT_LE(std::abs(px.red() - a.red()) + std::abs(px.green() - a.green()) +
                                  std::abs(px.blue() - a.blue()),
                              3);
                    ++inside;
                } else if (!shape.intersects(QRectF(x - 1, y - 1, 3, 3))) {
                    EXPECT_EQ(px.alpha(), 0);
                    ++outside;
                }
            }
        // Guards against a check that passes by sampling nothing: 46 × 40 = 1840 pixels are
        // visited, and both groups must be well represented.
        EXPECT_GT(inside, 50);
        EXPECT_GT(outside, 50);
    }
    // The loop uses only EXPECT checks, which do not return on failure, so this line is reached
    // and later tests start from the default palette.
    NuvTheme::use(NuvTheme::appDefault());
}
