/*
 * Checks the layers that make up a day column of the booking grid: free cells, dashed outlines,
 * the background and the column that builds its rows near the viewport. Painters are plain values,
 * so their geometry and repaint rules are tested without a window, and their ink is counted in a
 * QImage. FreeLayer and WindowedColumn are tested as shown widgets, through synthetic mouse
 * events, the accessibility tree and turns of the event loop. A row is 44 pixels high and stands
 * for a 20-minute slot, which most of the numbers below follow from.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include "core/l10n/l10n.h"
#include "support/async.h"
#include "ui/pages/book/dash_painter.h"
#include "ui/pages/book/free_layer.h"
#include "ui/pages/book/grid_painter.h"
#include "ui/pages/book/windowed_column.h"

namespace {

const QDate kPaintDay(2026, 3, 7);  // a Saturday

QDateTime bookPaintAt(int hour, int minute) {
    return QDateTime(kPaintDay, QTime(hour, minute));
}

// Each row number becomes a start time counted from 09:00 in 20-minute steps, so row 2 starts at
// 09:40. The tap handler keeps the pointer to the list, which must therefore outlive the painter
// and its copies; without a list no handler is set.
FreePainter bookFreeRows(const QList<int>& rows, QList<QDateTime>* taps = nullptr) {
    FreePainter p;
    for (int r : rows) p.cells.insert(r, bookPaintAt(9, 0).addSecs(r * 20 * 60));
    p.label = QStringLiteral("Saturday 7");
    if (taps) p.onTap = [taps](const QDateTime& t) { taps->append(t); };
    return p;
}

// A widget under the layer that records the taps reaching it.
class BookTapCatcher : public QWidget {
  public:
    using QWidget::QWidget;
    // Positions are in this widget's own coordinates, noted when the button is released.
    QList<QPoint> taps;

  protected:
    void mouseReleaseEvent(QMouseEvent* e) override { taps << e->position().toPoint(); }
};

void bookTapAt(QWidget* top, QPoint at) {
    // childAt passes over hidden widgets and masked-out areas, so the top widget must be shown
    // first. It also decides who gets the tap: the events go straight to that widget, and a
    // sibling beneath it would not receive them.
    QWidget* target = top->childAt(at);
    if (!target) target = top;
    const QPoint local = target->mapFrom(top, at);
    QMouseEvent press(QEvent::MouseButtonPress, local, target->mapToGlobal(local), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // On a release the button that changed is the left one, while the set of buttons still held is
    // already empty.
    QMouseEvent release(QEvent::MouseButtonRelease, local, target->mapToGlobal(local), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

}  // namespace

TEST(BookPainters, FreeCellsHitOnlyOnTheirRows) {
    const FreePainter p = bookFreeRows({0, 2});
    struct Case {
        double y;
        int row;
    };
    // A row owns y from row * 44 up to, but not including, the next multiple: 43.9 is row 0 and 44
    // is row 1, which isn't free. The -1 case guards the rounding, because cutting -1 / 44 towards
    // zero would hit free row 0.
    const Case cases[] = {{0, 0},  {1, 0},   {43.9, 0}, {44, -1}, {87.9, -1},
                          {88, 2}, {131, 2}, {132, -1}, {-1, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(p.rowAt({50, c.y}), c.row) << c.y;
        EXPECT_EQ(p.hits({50, c.y}), c.row >= 0) << c.y;
    }
    // The outline is inset by 4 pixels at the sides and 2 above and below: y = 2 * 44 + 2 = 90,
    // width 120 - 8 and height 44 - 4. Hits use the full row, not this rectangle.
    EXPECT_EQ(FreePainter::cellRect(2, 120), QRectF(4, 90, 112, 40));
    EXPECT_EQ(p.labelOf(2), "Saturday 7 09:40");
}

TEST(BookPainters, FreeCellsRepaintOnlyWhenTheirCellsChange) {
    const FreePainter a = bookFreeRows({0, 2});
    FreePainter sameCells = bookFreeRows({0, 2});
    // The label is spoken but not drawn, so changing it rebuilds the accessible names without a
    // repaint.
    sameCells.label = "Sunday 8";
    FreePainter otherStart = bookFreeRows({0, 2});
    // The same rows with another start time still count as changed cells.
    otherStart.cells[2] = bookPaintAt(12, 0);
    const FreePainter fewer = bookFreeRows({0});
    EXPECT_FALSE(bookFreeRows({0, 2}).shouldRepaint(a));
    EXPECT_FALSE(bookFreeRows({0, 2}).shouldRebuildAccessibility(a));
    EXPECT_FALSE(sameCells.shouldRepaint(a));
    EXPECT_TRUE(sameCells.shouldRebuildAccessibility(a));
    EXPECT_TRUE(otherStart.shouldRepaint(a));
    EXPECT_TRUE(fewer.shouldRepaint(a));
    EXPECT_TRUE(fewer.shouldRebuildAccessibility(a));
}

TEST(BookPainters, ATapBesideTheFreeRowsReachesTheWidgetBelow) {
    QWidget top;
    top.resize(120, 44 * 4);
    auto* below = new BookTapCatcher(&top);
    below->setGeometry(0, 0, 120, 44 * 4);
    // Created after the catcher with the same parent, the layer lies above it and gets first claim
    // on a tap.
    auto* layer = new FreeLayer(&top);
    layer->setGeometry(0, 0, 120, 44 * 4);
    QList<QDateTime> taps;
    layer->setPainter(bookFreeRows({0, 2}, &taps));
    top.show();

    bookTapAt(&top, {60, 20});   // free row 0
    bookTapAt(&top, {60, 60});   // row 1 holds no free cell
    bookTapAt(&top, {60, 89});   // between the outlines of row 2: still row 2
    bookTapAt(&top, {60, 150});  // row 3
    EXPECT_EQ(taps, QList<QDateTime>({bookPaintAt(9, 0), bookPaintAt(9, 40)}));
    EXPECT_EQ(below->taps, QList<QPoint>({{60, 60}, {60, 150}}));
}

TEST(BookPainters, EveryFreeCellIsOneAccessibleButton) {
    testing_support::run(L::setLang(QStringLiteral("en")));
    QWidget top;
    top.resize(120, 44 * 4);
    auto* layer = new FreeLayer(&top);
    layer->setGeometry(0, 0, 120, 44 * 4);
    QList<QDateTime> taps;
    layer->setPainter(bookFreeRows({1, 3}, &taps));
    top.show();

    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(layer);
    ASSERT_TRUE(node);
    ASSERT_EQ(node->childCount(), 2);
    QAccessibleInterface* second = node->child(1);
    EXPECT_EQ(second->role(), QAccessible::Button);
    // The second button is row 3, an hour after 09:00. Its name opens with a left-to-right mark in
    // English and, as checked at the end, a right-to-left mark in Arabic.
    EXPECT_EQ(second->text(QAccessible::Name), QChar(0x200E) + QString("Saturday 7 10:00"));
    EXPECT_EQ(second->rect().size(), QSize(112, 40));
    EXPECT_EQ(second->rect().topLeft(), layer->mapToGlobal(QPoint(4, 3 * 44 + 2)));
    EXPECT_EQ(node->indexOfChild(second), 1);
    // A press by assistive technology takes the same path as a tap and hands over the start time
    // of the cell.
    second->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(taps, QList<QDateTime>({bookPaintAt(10, 0)}));

    // New cells: the buttons follow; a label change alone names them anew.
    layer->setPainter(bookFreeRows({0, 1, 3}, &taps));
    EXPECT_EQ(node->childCount(), 3);
    FreePainter relabelled = bookFreeRows({0, 1, 3}, &taps);
    relabelled.label = "Sunday 8";
    layer->setPainter(relabelled);
    // The interface fetched at the start is still used here, so it has to follow each new painter
    // of its layer.
    EXPECT_EQ(node->child(0)->text(QAccessible::Name), QChar(0x200E) + QString("Sunday 8 09:00"));

    testing_support::run(L::setLang(QStringLiteral("ar")));
    // No painter is set after the language switch: the mark follows the current language when the
    // name is asked for, and the label stays as the caller gave it.
    EXPECT_EQ(node->child(0)->text(QAccessible::Name), QChar(0x200F) + QString("Sunday 8 09:00"));
}

TEST(BookPainters, DashedOutlinesAreKeptForAtMost32Sizes) {
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.translate(10, 10);
    DashPainter::paintAt(p, {112, 40});
    // The kept outlines are shared by all callers, and other painting may have filled them
    // already. The count is therefore compared with itself and not with 1.
    const int kept = DashPainter::_kept();
    DashPainter::paintAt(p, {112, 40});
    EXPECT_EQ(DashPainter::_kept(), kept);
    p.end();
    // The top edge between the corners is dashed: inked and bare runs alternate.
    int inked = 0;
    // Samples 92 pixels of the top edge, starting 20 in to clear the left corner. A solid line
    // would ink all 92 and a missing one none, so the bounds of 30 and 80 rule out both.
    for (int x = 20; x < 112; ++x) inked += image.pixelColor(10 + x, 10).red() < 250 ? 1 : 0;
    EXPECT_GT(inked, 30);
    EXPECT_LT(inked, 80);

    QImage scratch(300, 100, QImage::Format_ARGB32);
    QPainter q(&scratch);
    // Forty different widths, 101 to 140, are more than may be kept, so the limit has to hold
    // while new sizes keep coming.
    for (int w = 1; w <= 40; ++w) {
        DashPainter::paintAt(q, {100.0 + w, 40});
        EXPECT_LE(DashPainter::_kept(), 32) << w;
    }
    EXPECT_GE(DashPainter::_kept(), 1);
}

TEST(BookPainters, AKeptOutlineLooksAsTheDashesFilledInPlace) {
    // Under a plain offset the kept picture is copied; under a scale the dashes are filled. A
    // picture kept at two pixels a point must match the dashes filled at twice the size.
    const auto drawn = [](qreal ratio, qreal scale) {
        // The image has 260 by 120 real pixels in both runs. Ratio 2 with scale 1 and ratio 1 with
        // scale 2 put the outline on the same pixels, which allows a comparison pixel by pixel.
        QImage image(QSize(130, 60) * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        QPainter p(&image);
        p.scale(scale, scale);
        p.translate(6, 8);
        DashPainter::paintAt(p, {112, 40});
        return image;
    };
    const QImage copied = drawn(2, 1);
    const QImage filled = drawn(1, 2);
    int inked = 0;
    int apart = 0;
    for (int y = 0; y < copied.height(); ++y)
        for (int x = 0; x < copied.width(); ++x) {
            const int a = copied.pixelColor(x, y).red();
            inked += a < 250 ? 1 : 0;
            apart = std::max(apart, std::abs(a - filled.pixelColor(x, y).red()));
        }
    // Two blank images would also match, so enough ink is required first.
    EXPECT_GT(inked, 200);
    EXPECT_LE(apart, 8);
}

TEST(BookPainters, TheBackgroundHatchesClosedRowsAndShadesThePast) {
    GridPainter g;
    g.rows = 6;
    g.hours.days = "1111110";  // Sunday first: closed on Saturdays
    g.hours.from = 540;
    g.hours.to = 600;
    g.hours.slot = 20;
    // The view starts as a copy of the clinic's hours to share the slot length, and its own range
    // is set afterwards. It places the rows, while the clinic's hours decide which of them are
    // open.
    g.view = g.hours;
    g.view.from = 500;  // rows start 08:20
    g.view.to = 620;
    g.view.days = "1111111";
    g.day = QDate(2026, 3, 8);  // Sunday: open
    g.now = QDateTime(g.day, QTime(9, 0));
    // 08:20 and 08:40 are before the clinic opens; 09:00, 09:20 and 09:40 (ending 10:00) fit; 10:00
    // would end past the close.
    const bool open[] = {false, false, true, true, true, false};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(g.open(i), open[i]) << i;
    // From 08:20 to 09:00 is 40 minutes, or two rows of 44 pixels.
    EXPECT_DOUBLE_EQ(g.pastHeight(264), 40.0 / 20 * 44);

    GridPainter closedDay = g;
    closedDay.day = QDate(2026, 3, 14);  // a later Saturday, "0" in the mask
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(closedDay.open(i)) << i;
    EXPECT_DOUBLE_EQ(closedDay.pastHeight(264), 0);  // a later day than now
    GridPainter earlyNow = g;
    earlyNow.now = QDateTime(g.day, QTime(7, 0));
    EXPECT_DOUBLE_EQ(earlyNow.pastHeight(264), 0);
    // Unclamped, 23:00 would give 880 / 20 * 44 = 1936 pixels; the result stops at the height
    // passed in.
    GridPainter lateNow = g;
    lateNow.now = QDateTime(g.day, QTime(23, 0));
    EXPECT_DOUBLE_EQ(lateNow.pastHeight(264), 264);
    // The date is weighed before the time: 07:00 is earlier than the first row, yet the whole
    // column is past because its day is over.
    GridPainter nextDay = g;
    nextDay.now = QDateTime(g.day.addDays(1), QTime(7, 0));
    EXPECT_DOUBLE_EQ(nextDay.pastHeight(264), 264);

    EXPECT_FALSE(GridPainter(g).shouldRepaint(g));
    GridPainter moved = g;
    moved.now = g.now.addSecs(60);
    EXPECT_TRUE(moved.shouldRepaint(g));
    GridPainter otherHours = g;
    otherHours.hours.to = 620;
    EXPECT_TRUE(otherHours.shouldRepaint(g));

    // Paint: a closed row carries the hatch, an open one does not; the past is shaded.
    QImage image(100, 264, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // With now a day earlier nothing is past, so any ink inside a row comes from the hatch and not
    // from the shade.
    GridPainter future = g;
    future.now = QDateTime(g.day.addDays(-1), QTime(9, 0));
    future.paint(p, image.size());
    p.end();
    auto rowInk = [&](int row) {
        int n = 0;
        // Leaves out 2 pixels at the top and bottom of the row, so that marks on its borders don't
        // count as hatch.
        for (int y = row * 44 + 2; y < row * 44 + 42; ++y)
            for (int x = 0; x < 100; ++x) n += image.pixelColor(x, y) != QColor(Qt::white) ? 1 : 0;
        return n;
    };
    EXPECT_GT(rowInk(0), 0);
    EXPECT_EQ(rowInk(2), 0);
    EXPECT_GT(rowInk(5), 0);
}

TEST(BookPainters, AWindowedColumnWaitsThenFollowsThenPagesByWholePages) {
    QScrollArea area;
    area.resize(200, 300);
    auto* content = new QWidget;
    content->resize(180, 44 * 60);
    area.setWidget(content);
    QScrollBar* bar = area.verticalScrollBar();
    QList<BookRow> rows;
    int made = 0;
    for (int i = 0; i < 60; ++i) {
        BookRow r;
        // Odd rows have no maker and build nothing, so they never appear among the placed rows.
        if (i % 2 == 0)
            r.make = [&made](QWidget* parent) {
                ++made;
                return new QWidget(parent);
            };
        rows << r;
    }
    auto* column = new WindowedColumn(rows, 44 * 60, 300, bar, 2, content);
    column->setGeometry(0, 0, 180, 44 * 60);
    area.show();
    EXPECT_TRUE(column->placed().isEmpty());
    // The 2 passed above is the number of event loop turns to wait before building. Each
    // processEvents call below stands for one turn, so an extra call would skip a stage.
    EXPECT_EQ(column->waiting(), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(column->waiting(), 1);
    EXPECT_TRUE(column->placed().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(column->waiting(), 0);
    EXPECT_TRUE(column->following());
    // Following: rows within 88 px of the viewport [0, 300): rows 0..8, built ones are even.
    EXPECT_EQ(column->placed(), QList<int>({0, 2, 4, 6, 8}));
    QCoreApplication::processEvents();
    EXPECT_FALSE(column->following());
    // Paging on page 0: [-352, 704 + 300) covers rows 0..22.
    EXPECT_EQ(column->placed().last(), 22);
    // Row 22 starts at 968, inside 1004, and the even rows from 0 to 22 make 12.
    EXPECT_EQ(column->placed().size(), 12);

    const int builds = column->_builds();
    const int madeBefore = made;
    // A page is 352 pixels, or eight rows. Scrolling within it builds nothing; crossing into the
    // next one builds at once, without a turn of the event loop.
    bar->setValue(351);  // still page 0
    EXPECT_EQ(column->_builds(), builds);
    bar->setValue(352);  // page 1: [0, 1056 + 300)
    EXPECT_EQ(column->page(), 1);
    EXPECT_EQ(column->_builds(), builds + 1);
    EXPECT_EQ(column->placed().first(), 0);
    EXPECT_EQ(column->placed().last(), 30);
    // Rows 0 to 22 lie in both windows and keep their widgets; 24, 26, 28 and 30 are made.
    EXPECT_EQ(made - madeBefore, 4);  // only rows 24..30 are new
    // 1200 / 352 gives page 3, so page 2 is skipped. The window starts one page above, at 704 / 44
    // = row 16, and ends within row 46.
    bar->setValue(1200);              // page 3: [704, 1760 + 300)
    EXPECT_EQ(column->placed().first(), 16);
    EXPECT_EQ(column->placed().last(), 46);
}
