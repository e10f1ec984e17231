/*
 * Checks the small charts in two stages. Most tests call static geometry functions such as
 * MiniColumns::bars, Sparkline::points and RangeBar::domain without painting, and compare the
 * results with numbers worked out by hand. The last test renders the widgets through png_out in
 * both layout directions and samples single pixels, which ties the painted result to that
 * geometry. Its sample points depend on the gaps and insets fixed by the earlier tests, so a
 * change to a gap or an inset has to be carried into both places.
 */
#include <gtest/gtest.h>

#include "nuv_ui/charts/hatch_painter.h"
#include "nuv_ui/charts/mini_columns.h"
#include "nuv_ui/charts/range_bar.h"
#include "nuv_ui/charts/seg_bar.h"
#include "nuv_ui/charts/sparkline.h"
#include "nuv_ui/png_out.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/nuv_theme.h"

namespace {

// Fully opaque, so a pixel well inside a painted shape can be compared with it exactly.
constexpr QRgb kColour = 0xFF1F6FB2;

TEST(MiniColumns, OneValueSpansTheWidth) {
    const auto bars = MiniColumns::bars({4}, QSizeF(60, 30), false);
    ASSERT_EQ(bars.size(), 1);
    EXPECT_EQ(bars[0], QRectF(0, 0, 60, 30));
}

// Three columns in 66 leave two gaps of 3, so each is 20 wide and the second starts at 20 + 3 =
// 23. With no largest value to scale by, zeros still get a height of 2. Mirroring moves the
// rectangles but keeps their index: the oldest, at index 0, goes to 66 - 20 = 46. Its height is
// 1/4 of 20, which is 5.
TEST(MiniColumns, AllZeroAreTwoHighAndNewestLeftMirrors) {
    const auto bars = MiniColumns::bars({0, 0, 0}, QSizeF(66, 20), false);
    for (const QRectF& b : bars) EXPECT_DOUBLE_EQ(b.height(), 2);
    EXPECT_DOUBLE_EQ(bars[0].width(), 20);  // (66 - 6) / 3
    EXPECT_DOUBLE_EQ(bars[1].left(), 23);
    const auto mirrored = MiniColumns::bars({1, 2, 4}, QSizeF(66, 20), true);
    EXPECT_DOUBLE_EQ(mirrored[2].left(), 0);  // the newest at the left
    EXPECT_DOUBLE_EQ(mirrored[0].left(), 46);
    EXPECT_DOUBLE_EQ(mirrored[2].height(), 20);
    EXPECT_DOUBLE_EQ(mirrored[0].height(), 5);
}

// The ends keep an inset of 6, so the newest end is at 200 - 6 = 194 from left to right and at 6
// when mirrored. One value has no span to scale by and is put at half the height.
TEST(Sparkline, OneValueIsADotAtTheNewestEndInTheMiddle) {
    const QSizeF box(200, 40);
    EXPECT_EQ(Sparkline::points({7}, 0, box, false), QList<QPointF>{QPointF(194, 20)});
    EXPECT_EQ(Sparkline::points({7}, 0, box, true), QList<QPointF>{QPointF(6, 20)});
}

TEST(Sparkline, EqualValuesRunThroughTheMiddle) {
    const auto pts = Sparkline::points({3, 3, 3}, 0, QSizeF(100, 40), false);
    ASSERT_EQ(pts.size(), 3);
    for (const QPointF& p : pts) EXPECT_DOUBLE_EQ(p.y(), 20);
    EXPECT_DOUBLE_EQ(pts[0].x(), 6);
    EXPECT_DOUBLE_EQ(pts[2].x(), 94);
}

// The values span 1, less than the minimum of 4, so the scale becomes 10.5 - 2 to 10.5 + 2. The
// insets leave 40 - 12 = 28 of height for those 4 units, so one unit is 7 high. Since y grows
// downwards, the smaller value has the larger y: 23.5 against 16.5.
TEST(Sparkline, SmallSpansAreWidenedAroundTheirMiddle) {
    const auto [lo, hi] = Sparkline::scale({10, 11}, 4);
    EXPECT_DOUBLE_EQ(lo, 8.5);
    EXPECT_DOUBLE_EQ(hi, 12.5);
    const auto pts = Sparkline::points({10, 11}, 4, QSizeF(100, 40), false);
    EXPECT_DOUBLE_EQ(pts[0].y() - pts[1].y(), (40 - 12) / 4.0);
    EXPECT_DOUBLE_EQ((pts[0].y() + pts[1].y()) / 2, 20);
    const auto rtl = Sparkline::points({10, 11}, 4, QSizeF(100, 40), true);
    EXPECT_DOUBLE_EQ(rtl[1].x(), 6);
    EXPECT_DOUBLE_EQ(rtl[0].x(), 94);
}

// With several numbers the domain is their span plus 35% of it on each side: 10 to 20 gives 10 -
// 3.5 and 20 + 3.5, and 1 with a previous 3 gives 1 - 0.7 and 3 + 0.7. A lone value gets 17.5% of
// its size on each side, so 5 gives 5 ± 0.875 and -4 gives ± 0.7. A lone zero starts at 0 and
// reaches 0.35.
TEST(RangeBar, DomainRules) {
    struct Case {
        double value;
        std::optional<double> low, high, previous;
        double lo, hi;
    } cases[] = {
        {0, {}, {}, {}, 0, 0.35},     {5, {}, {}, {}, 4.125, 5.875}, {12, 10, 20, {}, 6.5, 23.5},
        {-4, {}, {}, {}, -4.7, -3.3}, {1, {}, {}, 3, 0.3, 3.7},
    };
    for (const auto& c : cases) {
        const RangeDomain d = RangeBar::domain(c.value, c.low, c.high, c.previous);
        // Compared with a tolerance because steps such as 0.35 have no exact binary form.
        EXPECT_NEAR(d.lo, c.lo, 1e-9) << c.value;
        EXPECT_NEAR(d.hi, c.hi, 1e-9) << c.value;
    }
}

// An inset of 8 on each side leaves 200 of the 216. The last argument is true for left to right,
// the reverse of the flag the other charts here take. In the domain 6.5 to 23.5, the value 10 is
// 3.5 of 17 along the way.
TEST(RangeBar, PositionsRunFromTheStartEdge) {
    const RangeDomain zero = RangeBar::domain(0, {}, {}, {});
    EXPECT_DOUBLE_EQ(RangeBar::position(0, zero, 216, true), 8);
    EXPECT_DOUBLE_EQ(RangeBar::position(0, zero, 216, false), 208);
    const RangeDomain five = RangeBar::domain(5, {}, {}, {});
    EXPECT_DOUBLE_EQ(RangeBar::position(5, five, 216, true), 108);
    const RangeDomain d = RangeBar::domain(12, 10, 20, {});
    EXPECT_DOUBLE_EQ(RangeBar::position(10, d, 216, true), 8 + 200 * 3.5 / 17);
    EXPECT_DOUBLE_EQ(RangeBar::position(20, d, 216, true), 8 + 200 * 13.5 / 17);
    EXPECT_DOUBLE_EQ(RangeBar::position(100, d, 216, true), 208);  // clamped
}

// Zero and negative segments are dropped before the layout, so they take neither width nor a gap.
// The two that remain share 102 - 2 = 100 in the ratio 1 to 3, giving 25 and 75, with the second
// starting after the gap at 27.
TEST(SegBar, DropsEmptySegmentsAndSharesTheRest) {
    SegBar none({{0, Qt::red}, {-1, Qt::blue}}, 8, QStringLiteral("none"));
    EXPECT_TRUE(none.segments().isEmpty());
    SegBar bar({{1, Qt::red}, {0, Qt::green}, {3, Qt::blue}}, 8, QStringLiteral("split"));
    ASSERT_EQ(bar.segments().size(), 2);
    const auto rects = SegBar::layout(bar.segments(), QSizeF(102, 8), false);
    EXPECT_DOUBLE_EQ(rects[0].width(), 25);
    EXPECT_DOUBLE_EQ(rects[1].left(), 27);
    EXPECT_DOUBLE_EQ(rects[1].width(), 75);
    const auto rtl = SegBar::layout(bar.segments(), QSizeF(102, 8), true);
    EXPECT_DOUBLE_EQ(rtl[0].right(), 102);
    EXPECT_DOUBLE_EQ(rtl[1].left(), 0);
}

// Each line climbs from the bottom edge to the top and moves right by the height, here 9. The
// first starts one height left of the area so that its upper end meets the top left corner, and
// the last start is 18 because 27 would be beyond the width of 20.
TEST(Hatch, StripesRiseAtFortyFiveDegreesEveryNine) {
    const auto lines = hatch::stripes(20, 9);
    ASSERT_EQ(lines.size(), 4);  // x = -9, 0, 9, 18
    EXPECT_EQ(lines[0], QLineF(-9, 9, 0, 0));
    EXPECT_EQ(lines[3], QLineF(18, 9, 27, 0));
}

TEST(ChartsRender, MirroredContentFollowsTheDirection) {
    // Chosen before any rendering, so the pictures do not depend on the theme an earlier test left
    // active.
    NuvTheme::use(NuvTheme::appDefault());
    Sparkline spark({1, 4, 2, 8}, 0, argb(kColour), QStringLiteral("trend"));
    const QImage ltr = png_out::render(&spark, QSize(240, 40), Qt::LeftToRight, QStringLiteral("charts"),
                                       QStringLiteral("sparkline"));
    const QImage rtl = png_out::render(&spark, QSize(240, 40), Qt::RightToLeft, QStringLiteral("charts"),
                                       QStringLiteral("sparkline"));
    ASSERT_FALSE(ltr.isNull());
    // The newest dot sits at the right end left to right, at the left end right to left.
    const QPoint dotLtr = Sparkline::points({1, 4, 2, 8}, 0, QSizeF(240, 40), false).last().toPoint();
    const QPoint dotRtl = Sparkline::points({1, 4, 2, 8}, 0, QSizeF(240, 40), true).last().toPoint();
    // The point is in widget coordinates while the image may hold several pixels for each, hence
    // the scaling. QColor::rgb() gives an opaque value, so alpha plays no part in the comparison.
    EXPECT_EQ(ltr.pixelColor(dotLtr * ltr.devicePixelRatio()).rgb(), QColor::fromRgba(kColour).rgb());
    EXPECT_EQ(rtl.pixelColor(dotRtl * rtl.devicePixelRatio()).rgb(), QColor::fromRgba(kColour).rgb());

    RangeBar range(12, 10, 20, 15, argb(0xFFC2372F));
    const QImage rl = png_out::render(&range, QSize(216, 16), Qt::LeftToRight, QStringLiteral("charts"),
                                      QStringLiteral("rangebar"));
    const QImage rr = png_out::render(&range, QSize(216, 16), Qt::RightToLeft, QStringLiteral("charts"),
                                      QStringLiteral("rangebar"));
    const RangeDomain d = RangeBar::domain(12, 10, 20, 15);
    // Row 8 is the middle of the 16 high bar. The expected x comes from the same domain the widget
    // gets, with the previous value 15 included.
    const auto valueAt = [](const QImage& img, double x) { return img.pixelColor(int(x), 8).rgb(); };
    EXPECT_EQ(valueAt(rl, RangeBar::position(12, d, 216, true)), QColor::fromRgba(0xFFC2372F).rgb());
    EXPECT_EQ(valueAt(rr, RangeBar::position(12, d, 216, false)), QColor::fromRgba(0xFFC2372F).rgb());

    MiniColumns mini({1, 2, 3, 9}, argb(kColour), 80, 30, QStringLiteral("mini"));
    const QImage ml = png_out::render(&mini, QSize(80, 30), Qt::LeftToRight, QStringLiteral("charts"),
                                      QStringLiteral("minicolumns"));
    const QImage mr = png_out::render(&mini, QSize(80, 30), Qt::RightToLeft, QStringLiteral("charts"),
                                      QStringLiteral("minicolumns"));
    // Four columns in 80 with gaps of 3 are 17.75 wide, so the newest covers 62.25 to 80, or 0 to
    // 17.75 when mirrored. It is the largest and fills the height. The oldest is only about 3
    // high, so when mirrored the pixel at 75, 10 lies above it.
    EXPECT_EQ(ml.pixelColor(75, 10).rgb(), QColor::fromRgba(kColour).rgb());
    EXPECT_EQ(mr.pixelColor(4, 10).rgb(), QColor::fromRgba(kColour).rgb());
    EXPECT_NE(mr.pixelColor(75, 10).rgb(), QColor::fromRgba(kColour).rgb());

    SegBar seg({{1, QColor(Qt::red)}, {3, QColor(Qt::blue)}}, 10, QStringLiteral("seg"));
    const QImage sl = png_out::render(&seg, QSize(200, 10), Qt::LeftToRight, QStringLiteral("charts"),
                                      QStringLiteral("segbar"));
    const QImage sr = png_out::render(&seg, QSize(200, 10), Qt::RightToLeft, QStringLiteral("charts"),
                                      QStringLiteral("segbar"));
    // Red gets a quarter of 200 - 2, which is 49.5, so it covers x = 20 from the left or x = 180
    // from the right.
    EXPECT_EQ(sl.pixelColor(20, 5).rgb(), QColor(Qt::red).rgb());
    EXPECT_EQ(sr.pixelColor(180, 5).rgb(), QColor(Qt::red).rgb());
}

}  // namespace
