/*
 * Checks the ring's fixed size, when it turns, how its angle moves and which pixels it paints. The
 * tests read the angle and running state through _angle() and _turning(), and call _step() where
 * an exact number of steps matters, so that only one test has to wait for the real timer. The
 * painting test renders the ring into a transparent picture, where a pixel with no alpha is one
 * the ring left untouched.
 */
#include "nuv_ui/controls/busy_ring.h"

#include <gtest/gtest.h>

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

// The circle drawn into a transparent picture without its window's background.
QImage ringTestPaint(BusyRing& ring) {
    QImage img(ring.size(), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    // Empty render flags leave out the widget background as well as the children; a filled
    // background would make the alpha checks on the middle and the gap fail.
    ring.render(&img, QPoint(), QRegion(), QWidget::RenderFlags());
    return img;
}

}  // namespace

TEST(BusyRing, KeepsItsSideInAnyLayout) {
    QWidget window;
    auto* col = new QVBoxLayout(&window);
    auto* small = new BusyRing(22);
    auto* big = new BusyRing(28);
    col->addWidget(small);
    col->addWidget(big);
    window.resize(400, 300);
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(small->size(), QSize(22, 22));
    EXPECT_EQ(big->size(), QSize(28, 28));
    // A height of 20 is less than the two rings need together, 22 + 28 = 50 before margins and
    // spacing.
    window.resize(60, 20);
    QApplication::processEvents();
    EXPECT_EQ(big->size(), QSize(28, 28)) << "a squeezed window does not squeeze it";
}

TEST(BusyRing, TurnsOnlyWhileShown) {
    QWidget window;
    auto* col = new QVBoxLayout(&window);
    auto* ring = new BusyRing(26);
    col->addWidget(ring);
    window.resize(100, 100);
    EXPECT_FALSE(ring->_turning()) << "never shown";
    window.show();
    EXPECT_TRUE(ring->_turning());
    ring->hide();
    EXPECT_FALSE(ring->_turning()) << "hidden itself";
    ring->show();
    EXPECT_TRUE(ring->_turning());
    // Hiding the window hides the ring without marking it as hidden itself, so showing the window
    // again is enough to bring it back and turn it.
    window.hide();
    EXPECT_FALSE(ring->_turning()) << "its window hidden";
    window.show();
    EXPECT_TRUE(ring->_turning());

    // QPointer becomes null when its object is destroyed, which makes it possible to ask about the
    // timer after the ring is gone. Deleting the ring also takes it out of the window, so the
    // window does not delete it again.
    QPointer<QTimer> turn = ring->findChild<QTimer*>();
    ASSERT_TRUE(turn);
    delete ring;
    EXPECT_TRUE(turn.isNull()) << "its timer goes with it";
}

TEST(BusyRing, ItsOwnTimerTurnsTheArcClockwiseAndStopsWhenHidden) {
    auto ring = std::make_unique<BusyRing>(28);
    ring->show();
    const int first = ring->_angle();
    // The timer fires only while events are processed; this macro keeps processing them until the
    // angle changes or two seconds pass.
    QTRY_VERIFY_WITH_TIMEOUT(ring->_angle() != first, 2000);
    ring->hide();
    const int stopped = ring->_angle();
    QTest::qWait(200);
    EXPECT_EQ(ring->_angle(), stopped) << "hidden, it stays where it was";

    // Clockwise on screen is a falling angle; a whole turn brings the arc back.
    BusyRing still(28);
    // A ring that was never shown has no timer running, so the angle moves by these calls alone.
    // One step takes 0 down by 12, which wraps to 348, and 360 / 12 = 30 steps make a whole turn.
    still._step();
    EXPECT_EQ(still._angle(), 348);
    // The count starts at 1 for the step already made above. The limit of 1000 ends the loop if
    // the angle never lands on 0 again.
    int steps = 1;
    while (still._angle() != 0 && steps < 1000) {
        still._step();
        ++steps;
    }
    EXPECT_EQ(steps, 30);
}

TEST(BusyRing, DrawsAnAccentArcWithAGapAndNothingElse) {
    ThemeGuard guard;
    for (const NuvPalette* palette : NuvTheme::all()) {
        NuvTheme::use(*palette);
        const QColor accent = C::accent();
        for (int side : {22, 26, 28}) {
            SCOPED_TRACE(palette->id.toStdString() + " side " + std::to_string(side));
            BusyRing ring(side);
            ring.resize(side, side);
            const QImage img = ringTestPaint(ring);
            int inked = 0, odd = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const QColor c = img.pixelColor(x, y);
                    if (c.alpha() == 0) continue;
                    ++inked;
                    // Antialiased edges are the accent at part cover: their hue stays the accent's.
                    if (c.alpha() > 200 &&
                        (std::abs(c.red() - accent.red()) > 2 || std::abs(c.green() - accent.green()) > 2 ||
                         std::abs(c.blue() - accent.blue()) > 2))
                        ++odd;
                }
            EXPECT_GT(inked, side * 3) << "the arc is drawn";
            EXPECT_EQ(odd, 0) << "only the accent, no track of another colour";
            // For side 28 the middle is 14 and side / 3 is 9, so the gap is probed at (23, 23) and
            // the arc at (6, 6). The ring has not turned, which these two places depend on.
            const int mid = side / 2;
            EXPECT_EQ(img.pixelColor(mid, mid).alpha(), 0) << "the middle is open";
            // Starting at three o'clock and sweeping three quarters counter-clockwise, the arc leaves
            // the quarter from three to six o'clock empty: the walking gap.
            EXPECT_EQ(img.pixelColor(mid + side / 3, mid + side / 3).alpha(), 0);
            EXPECT_GT(img.pixelColor(mid - side / 3 + 1, mid - side / 3 + 1).alpha(), 0);
        }
    }
    // The loop leaves its last palette in use; the saved picture should show the default one.
    NuvTheme::use(NuvTheme::appDefault());
    BusyRing shown(28);
    shown.resize(28, 28);
    // Five steps turn the arc 60 degrees, from 0 to 300.
    for (int i = 0; i < 5; ++i) shown._step();
    pictures::save(ringTestPaint(shown), QStringLiteral("kit/busy_ring"), QStringLiteral("busy-ring"),
                   pictures::variantOf(Qt::LeftToRight));
}
