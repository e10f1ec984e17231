// The scrolling column's bar shown from the first layout: a column taller than its room is laid out
// once, at the width beside the bar; a shorter one keeps its full width and no bar; and after that
// first layout the bar comes and goes with the column's height again.
#include <gtest/gtest.h>
#include <QApplication>
#include <QEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ui/parts/page_parts.h"

namespace {

// The widths a widget is given, one per resize it receives.
class ScbWidths : public QObject {
  public:
    QList<int> seen;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize) seen << static_cast<QResizeEvent*>(e)->size().width();
        return false;
    }
};

void scbSettle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

struct ScbCase {
    const char* name;
    int blockHeight;
    bool barShown;
};

// A window of the given size holding a scrolling column with one block of the given height.
struct ScbWindow {
    QWidget window;
    QVBoxLayout* col = nullptr;
    QScrollArea* area = nullptr;
    QWidget* block = new QWidget;

    ScbWindow(int width, int height, int blockHeight) {
        auto* box = new QVBoxLayout(&window);
        box->setContentsMargins(0, 0, 0, 0);
        area = page_parts::scrollColumn(&col);
        box->addWidget(area);
        block->setMinimumHeight(blockHeight);
        col->addWidget(block);
        window.resize(width, height);
    }
};

}  // namespace

TEST(ScrollColumnBar, ColumnIsLaidOutOnceAtItsFinalWidth) {
    constexpr int kWidth = 320, kHeight = 400;
    const ScbCase cases[] = {
        {"taller than the room", 2000, true},
        {"shorter than the room", 100, false},
    };
    for (const ScbCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScbWindow w(kWidth, kHeight, c.blockHeight);
        ScbWidths widths;
        w.block->installEventFilter(&widths);
        QScrollArea* area = w.area;

        page_parts::barFromStartWhenTaller(area, kWidth, kHeight);
        w.window.show();
        scbSettle();

        const QMargins m = w.col->contentsMargins();
        const int bar = c.barShown ? area->verticalScrollBar()->width() : 0;
        EXPECT_EQ(area->verticalScrollBar()->isVisible(), c.barShown);
        EXPECT_EQ(widths.seen, QList<int>{kWidth - bar - m.left() - m.right()});
        EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    }
}

TEST(ScrollColumnBar, BarLeavesWhenTheColumnShrinksAfterTheFirstLayout) {
    ScbWindow w(320, 400, 2000);
    QScrollArea* area = w.area;
    page_parts::barFromStartWhenTaller(area, 320, 400);
    w.window.show();
    scbSettle();
    ASSERT_TRUE(area->verticalScrollBar()->isVisible());

    w.block->setMinimumHeight(50);
    scbSettle();
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
    EXPECT_EQ(w.block->width(), 320 - w.col->contentsMargins().left() - w.col->contentsMargins().right());
}
