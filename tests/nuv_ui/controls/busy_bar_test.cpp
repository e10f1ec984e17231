/*
 * Checks the busy bar, a track along which an accent segment runs over and over. Most tests never
 * show the bar, so its timer stays still and they move the segment with _step(), reading it back
 * with _segment() or painting it into an image. Two tests show the bar instead, to check that the
 * timer runs only while it is visible and really moves the segment. The direction and palette
 * tests compare whole pictures, so they also catch pixels that are left unpainted.
 */
#include "nuv_ui/controls/busy_bar.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/nuv_theme.h"
#include "nuv_ui/theme_guard.h"
#include "support/pictures.h"

namespace {

// The number of _step() calls that bring the segment back to where it began. The tests of a full
// pass count on it, so it must change together with the bar's own step.
constexpr int kBusyTestStepsPerPass = 40;

// The bar drawn into a transparent picture without its window's background, so a pixel it leaves
// unpainted stays transparent.
QImage busyTestPaint(BusyBar& bar) {
    QImage img(bar.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it has to be cleared before unpainted ones can be
    // recognised.
    img.fill(Qt::transparent);
    bar.render(&img, QPoint(), QRegion(), QWidget::RenderFlags());
    return img;
}

// The height serves both as the bar's thickness and in the resize, so the two agree. The bar is
// returned hidden, and a caller that needs the timer has to show it.
std::unique_ptr<BusyBar> busyTestBar(QSize size, Qt::LayoutDirection dir) {
    auto bar = std::make_unique<BusyBar>(size.height());
    bar->setLayoutDirection(dir);
    bar->resize(size);
    return bar;
}

}  // namespace

TEST(BusyBar, TakesItsThicknessAndTheWidthOfItsPlace) {
    QWidget window;
    auto* col = new QVBoxLayout(&window);
    auto* thin = new BusyBar(4);
    auto* thick = new BusyBar(26);
    col->addWidget(thin);
    col->addWidget(thick);
    col->addStretch();
    window.resize(400, 200);
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(thin->height(), 4);
    EXPECT_EQ(thick->height(), 26);
    // The bar has no width of its own: the layout gives it the window's 400 less the margins.
    EXPECT_EQ(thin->width(), 400 - col->contentsMargins().left() - col->contentsMargins().right());
    EXPECT_EQ(thick->width(), thin->width());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(thin)->role(), QAccessible::ProgressBar);
}

TEST(BusyBar, RunsOnlyWhileShown) {
    QWidget window;
    auto* col = new QVBoxLayout(&window);
    auto* bar = new BusyBar(6);
    col->addWidget(bar);
    window.resize(300, 60);
    // Visibility is what counts, so each way of losing it is tried: never shown, hidden itself,
    // and hidden along with its window. Showing it again must start it each time.
    EXPECT_FALSE(bar->_moving()) << "never shown";
    window.show();
    EXPECT_TRUE(bar->_moving());
    bar->hide();
    EXPECT_FALSE(bar->_moving()) << "hidden itself";
    bar->show();
    EXPECT_TRUE(bar->_moving());
    window.hide();
    EXPECT_FALSE(bar->_moving()) << "its window hidden";
    window.show();
    EXPECT_TRUE(bar->_moving());

    // Its timer goes with it.
    QPointer<QTimer> steps = bar->findChild<QTimer*>();
    ASSERT_TRUE(steps);
    EXPECT_TRUE(steps->isActive());
    // Deleting the child by hand is fine here, as Qt takes it out of its parent and layout, so the
    // window does not delete it again. The QPointer turns null once the timer is destroyed.
    delete bar;
    EXPECT_TRUE(steps.isNull());
}

// The segment is a third of the width, 100 of 300. The loop makes 39 steps and the one after it is
// the 40th, which must give the first rectangle again.
TEST(BusyBar, SegmentRunsToTheTrailingEdgeAndStartsAgain) {
    auto bar = busyTestBar({300, 6}, Qt::LeftToRight);
    const QRect first = bar->_segment();
    EXPECT_EQ(first, QRect(0, 0, 100, 6)) << "whole at the leading edge";
    bool emptied = false;
    QRect last = first;
    for (int i = 1; i < kBusyTestStepsPerPass; ++i) {
        bar->_step();
        const QRect seg = bar->_segment();
        SCOPED_TRACE(i);
        if (seg.isEmpty()) {
            // QRect::right() is left + width - 1, so 299 is the last pixel of a 300 wide bar. The
            // step before the segment vanished must have touched it.
            EXPECT_EQ(last.right(), 299) << "it leaves past the trailing edge";
            emptied = true;
        } else if (!last.isEmpty()) {
            // Entering, its left end stays at the edge; leaving, its right end does: its middle moves.
            EXPECT_GE(seg.left(), last.left());
            EXPECT_GE(seg.right(), last.right());
            // The sum of both ends is twice the middle. It has to grow at each step even while one
            // end is held at an edge, which the two checks above would accept as standing still.
            EXPECT_GT(seg.left() + seg.right(), last.left() + last.right());
        } else {
            EXPECT_EQ(seg.left(), 0) << "it comes back in at the leading edge";
        }
        last = seg;
    }
    EXPECT_TRUE(emptied);
    bar->_step();
    EXPECT_EQ(bar->_segment(), first) << "one pass later";
}

TEST(BusyBar, ItsOwnTimerMovesTheSegment) {
    auto bar = busyTestBar({300, 6}, Qt::LeftToRight);
    bar->show();
    const QRect first = bar->_segment();
    // Runs the event loop until the segment has moved, and fails after two seconds. A fixed wait
    // would be slower or depend on the machine's speed.
    QTRY_VERIFY_WITH_TIMEOUT(bar->_segment() != first, 2000);
    bar->hide();
    const QRect stopped = bar->_segment();
    QTest::qWait(200);
    EXPECT_EQ(bar->_segment(), stopped) << "hidden, it stays where it was";
}

// 301 does not divide by three, so a position rounded differently in the two directions would show
// up as a pixel of difference. Both bars advance together through a whole pass, and each picture
// must be the exact horizontal flip of the other.
TEST(BusyBar, RightToLeftMirrorsEveryStep) {
    auto ltr = busyTestBar({301, 6}, Qt::LeftToRight);
    auto rtl = busyTestBar({301, 6}, Qt::RightToLeft);
    EXPECT_EQ(rtl->_segment().right(), 300) << "it starts at the right";
    for (int i = 0; i < kBusyTestStepsPerPass; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(busyTestPaint(*rtl), busyTestPaint(*ltr).mirrored(true, false));
        ltr->_step();
        rtl->_step();
    }
}

TEST(BusyBar, PaintsEveryPixelInTrackOrAccentOnly) {
    ThemeGuard guard;
    struct Case {
        QSize size;
        Qt::LayoutDirection dir;
        int steps;
    };
    // The sizes and step counts catch the segment at different points of its pass, in both
    // directions. The 2 wide bar is the extreme case, where a third of the width is less than one
    // pixel.
    const Case cases[] = {
        {{666, 6}, Qt::LeftToRight, 0},  {{666, 6}, Qt::RightToLeft, 7},  {{120, 6}, Qt::LeftToRight, 25},
        {{900, 26}, Qt::RightToLeft, 3}, {{320, 4}, Qt::LeftToRight, 30}, {{2, 4}, Qt::LeftToRight, 12},
    };
    for (const NuvPalette* palette : NuvTheme::all()) {
        NuvTheme::use(*palette);
        // Read after the palette is switched, because these colours follow the active theme.
        const QRgb track = C::accentSoft().rgba(), accent = C::accent().rgba();
        for (const Case& c : cases) {
            SCOPED_TRACE(palette->id.toStdString() + " " + std::to_string(c.size.width()) + "x" +
                         std::to_string(c.size.height()) + " steps " + std::to_string(c.steps));
            auto bar = busyTestBar(c.size, c.dir);
            for (int i = 0; i < c.steps; ++i) bar->_step();
            const QImage img = busyTestPaint(*bar);
            const QRect seg = bar->_segment();
            // Counts the pixels that differ from the expected colour, so a broken bar gives one
            // failure with a number rather than thousands. A pixel left unpainted stays
            // transparent and is counted too.
            int odd = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    odd += img.pixel(x, y) != (seg.contains(x, y) ? accent : track);
            EXPECT_EQ(odd, 0);
        }
    }
    // The loop ends on whichever palette comes last, so the default is chosen again to give the
    // saved pictures a fixed look. They are written for viewing, and nothing is asserted about
    // them.
    NuvTheme::use(NuvTheme::appDefault());
    auto shown = busyTestBar({360, 6}, Qt::LeftToRight);
    auto mirrored = busyTestBar({360, 6}, Qt::RightToLeft);
    pictures::save(busyTestPaint(*shown), QStringLiteral("kit/busy_bar"), QStringLiteral("busy-bar"),
                   pictures::variantOf(Qt::LeftToRight));
    pictures::save(busyTestPaint(*mirrored), QStringLiteral("kit/busy_bar"), QStringLiteral("busy-bar"),
                   pictures::variantOf(Qt::RightToLeft));
}
