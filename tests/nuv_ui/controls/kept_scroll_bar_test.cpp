/*
 * Compares a KeptScrollBar with a plain QScrollBar put in the same state, pixel for pixel. Both
 * bars go through setUpBar and barPicture, so they are given the same state and photographed the
 * same way. The tests repeat paints in one state, change the state between paints, and mark the
 * bar as hovered. drewKept() is read after a grab, since it tells of painting already done.
 */
#include "nuv_ui/controls/kept_scroll_bar.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPixmap>
#include <string>

namespace {

struct BarCase {
    const char* name;
    Qt::Orientation orientation;
    QSize size;
    int value;
    bool enabled;
    Qt::LayoutDirection dir;
};

void setUpBar(QScrollBar& bar, const BarCase& c) {
    bar.setOrientation(c.orientation);
    bar.setLayoutDirection(c.dir);
    // The range has to come before the value: a fresh QScrollBar ends at 99, and setValue clamps,
    // so 900 set first would be stored as 99.
    bar.setRange(0, 2000);
    bar.setPageStep(600);
    bar.setValue(c.value);
    bar.setEnabled(c.enabled);
    bar.resize(c.size);
}

QImage barPicture(QScrollBar& bar) {
    // One fixed pixel format for both bars, because QImage equality also fails on differing
    // formats.
    return bar.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The toolkit's own bar in the same state: what every paint of the kept one must give.
QImage plainPicture(const BarCase& c) {
    QScrollBar plain;
    setUpBar(plain, c);
    return barPicture(plain);
}

const BarCase kBarCases[] = {
    {"a long page's bar at the top", Qt::Vertical, QSize(14, 761), 0, true, Qt::LeftToRight},
    {"scrolled to the middle", Qt::Vertical, QSize(14, 761), 900, true, Qt::LeftToRight},
    {"at the end, right to left", Qt::Vertical, QSize(14, 400), 2000, true, Qt::RightToLeft},
    {"disabled", Qt::Vertical, QSize(14, 300), 300, false, Qt::LeftToRight},
    {"across, right to left", Qt::Horizontal, QSize(500, 14), 700, true, Qt::RightToLeft},
};

}  // namespace

TEST(KeptScrollBar, PaintsAsTheToolkitsBarWhetherDrawnOrLaidFromItsPicture) {
    for (const BarCase& c : kBarCases) {
        SCOPED_TRACE(c.name);
        KeptScrollBar bar(c.orientation);
        setUpBar(bar, c);
        const QImage expected = plainPicture(c);
        const QImage first = barPicture(bar);
        EXPECT_TRUE(bar.drewKept());
        const QImage second = barPicture(bar);
        EXPECT_TRUE(bar.drewKept());
        const QImage third = barPicture(bar);
        EXPECT_TRUE(bar.drewKept());
        EXPECT_EQ(first, expected);
        EXPECT_EQ(second, expected);
        EXPECT_EQ(third, expected);
    }
}

TEST(KeptScrollBar, LaysANewPictureFromTheFirstPaintAfterAChange) {
    const BarCase before = kBarCases[0];
    struct Change {
        const char* name;
        BarCase after;
    };
    // Measured against kBarCases[0], each entry alters one thing: the value from 0 to 1200, the
    // height from 761 to 500, or the enabled flag.
    const Change changes[] = {
        {"scrolled", {"", Qt::Vertical, QSize(14, 761), 1200, true, Qt::LeftToRight}},
        {"resized", {"", Qt::Vertical, QSize(14, 500), 0, true, Qt::LeftToRight}},
        {"disabled", {"", Qt::Vertical, QSize(14, 761), 0, false, Qt::LeftToRight}},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        KeptScrollBar bar(Qt::Vertical);
        setUpBar(bar, before);
        // Two paints in the old state come first, so a stale picture would show up in the
        // comparison after the change.
        barPicture(bar);
        barPicture(bar);
        ASSERT_TRUE(bar.drewKept());
        setUpBar(bar, change.after);
        const QImage expected = plainPicture(change.after);
        EXPECT_EQ(barPicture(bar), expected);
        EXPECT_TRUE(bar.drewKept());
        EXPECT_EQ(barPicture(bar), expected);
        EXPECT_TRUE(bar.drewKept());
    }
}

TEST(KeptScrollBar, LeavesAHoveredBarToTheToolkitsOwnPaint) {
    KeptScrollBar bar(Qt::Vertical);
    setUpBar(bar, kBarCases[1]);
    // Setting the attribute by hand stands for a hover without moving a real cursor.
    bar.setAttribute(Qt::WA_UnderMouse);
    barPicture(bar);
    barPicture(bar);
    EXPECT_FALSE(bar.drewKept());
    bar.setAttribute(Qt::WA_UnderMouse, false);
    barPicture(bar);
    barPicture(bar);
    EXPECT_TRUE(bar.drewKept());
}
