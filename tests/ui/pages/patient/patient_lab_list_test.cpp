// The lab card's painted list against the column of row widgets it stands in for: the same heights
// and rectangles at every width, the same pixels in both directions, pressed or not; what it says to
// assistive tools, and taps, keys and assistive presses that open exactly the row's test.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>
#include <QtMath>
#include <memory>

#include "nuv_ui/controls/kit_tap.h"
#include "nuv_ui/controls/text_block.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "support/pictures.h"
#include "ui/pages/patient/patient_lab_list.h"
#include "ui/pages/patient/row_list_heights.h"

namespace {

// Holds the painted list to a reference made of one widget per row, fed with the same four sample
// rows. The reference widgets stand in a column whose heights, rectangles and pixels the list has
// to match, at rest and with a row held down. Taps, keys and assistive presses are checked on a
// list whose action notes the opened indexes. The value styles are handed to the rows as functions
// and called when a row is measured or painted.
TextStyle pllFlagged() {
    return T::bold(14, C::amber());
}

TextStyle pllPlain() {
    return T::reg(14, C::ink());
}

// The rows cover the cases that change the layout: Arabic facts, neither facts nor arrow (row 1),
// a long name that wraps, and a value without an arrow (row 3). The tests rely on these positions
// and on the count of four.
QList<PatientLabList::Row> pllRows() {
    return {
        {QStringLiteral("HbA1c"), QStringLiteral("خضاب سكري · 2026-12-10 · Values: 2"),
         QStringLiteral("6.4 % ↑"), QStringLiteral("▲"), pllFlagged},
        {QStringLiteral("K"), {}, QStringLiteral("4.1 mmol/L"), {}, pllPlain},
        {QStringLiteral("Thyroid stimulating hormone, third generation assay"),
         QStringLiteral("2026-11-02 · Values: 5"), QStringLiteral("2.35 mIU/L"), QStringLiteral("▼"),
         pllPlain},
        {QStringLiteral("Creatinine"),
         QStringLiteral("2026-10-30"),
         QStringLiteral("1.4 mg/dL ↑"),
         {},
         pllFlagged},
    };
}

// One test as the card drew it before, a widget of its own: its name over its facts at the start, its
// value and arrow at the end, a thin line under it. Kept as the reference the list must match.
class PllRowWidget : public KitTap {
  public:
    explicit PllRowWidget(PatientLabList::Row r) : r_(std::move(r)) {
        // The column's layout asks for a height by width only when the policy says so; without it,
        // wrapped names would not get their extra lines.
        QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
        sp.setHeightForWidth(true);
        setSizePolicy(sp);
        // The action does nothing, but the pixel test presses these widgets and compares their
        // highlight with that of a list that has an action.
        setOnTap([] {});
    }
    bool hasHeightForWidth() const override { return true; }
    // The value and arrow keep their full width, and the name and facts wrap in what is left, at
    // least 1 pixel. The row is as high as the tallest of the name with its facts, the value's
    // line and the arrow's line, plus the padding.
    int heightForWidth(int w) const override {
        const auto [name, facts] = lines(std::max(1, w - kGap - end()));
        const double trend = r_.trend.isEmpty() ? 0 : QFontMetricsF(trendStyle().font()).height();
        return 2 * kPadY +
               std::max({name + facts, qCeil(QFontMetricsF(r_.valueStyle().font()).height()), qCeil(trend)});
    }
    QSize sizeHint() const override { return {300, heightForWidth(300)}; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Drawn first, so that the line and the texts lie over the highlight.
        paintHighlight(p);
        p.setPen(QPen(C::line(), 1));
        // Half a pixel up from the bottom edge is the middle of the last pixel row, so the 1 pixel
        // pen stays inside the widget.
        p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
        const Qt::LayoutDirection dir = layoutDirection();
        // Rectangles are worked out from left to right and mirrored here. At width 420, one from 0
        // to 300 lands on 120 to 420 when the direction is right to left.
        const auto placed = [this, dir](const QRectF& r) {
            return QRectF(QStyle::visualRect(dir, rect(), r.toAlignedRect()));
        };
        // Has to be the same width as in heightForWidth, or the text would wrap into other lines
        // than the height was made for.
        const double textW = std::max(1, width() - kGap - end());
        const auto [name, facts] = lines(textW);
        // Centres the name and facts as one block, which matters when the value or the arrow is
        // the taller side.
        const double top = (height() - name - facts) / 2.0;
        const Qt::Alignment start = Qt::AlignLeading | Qt::AlignTop;
        text_block::paint(p, placed(QRectF(0, top, textW, name)), r_.name, nameStyle(), 0, true, start, dir);
        if (facts > 0)
            text_block::paint(p, placed(QRectF(0, top + name, textW, facts)), r_.facts, factsStyle(), 0, true,
                              start, dir);
        double x = width() - end();
        const double valueLine = QFontMetricsF(r_.valueStyle().font()).height();
        const double valueW = qCeil(natural(r_.value, r_.valueStyle())) + 1;
        // Only the rectangle is mirrored; the text itself stays left to right, so a number and its
        // unit keep their order on an Arabic page.
        text_block::paint(p, placed(QRectF(x, (height() - valueLine) / 2.0, valueW, valueLine)), r_.value,
                          r_.valueStyle(), 1, false, Qt::AlignLeft | Qt::AlignVCenter, Qt::LeftToRight);
        if (!r_.trend.isEmpty()) {
            x += valueW + kGap;
            const double trendLine = QFontMetricsF(trendStyle().font()).height();
            text_block::paint(p,
                              placed(QRectF(x, (height() - trendLine) / 2.0,
                                            qCeil(natural(r_.trend, trendStyle())) + 1, trendLine)),
                              r_.trend, trendStyle(), 1, false, Qt::AlignLeft | Qt::AlignVCenter,
                              Qt::LeftToRight);
        }
    }

  private:
    // The padding counts twice in the height, above and below. The gap stands between the texts
    // and the value, and again between the value and its arrow.
    static constexpr int kPadY = 7;
    static constexpr int kGap = 6;
    static TextStyle nameStyle() { return T::semi(13.5); }
    static TextStyle factsStyle() { return T::reg(11.5, C::muted()); }
    static TextStyle trendStyle() { return T::reg(11, C::muted()); }
    static double natural(const QString& text, const TextStyle& style) {
        return text.isEmpty() ? 0.0 : text_block::naturalWidth(text, style);
    }
    // The width kept for the value and arrow, each rounded up with a spare pixel, just as
    // paintEvent sizes them. A value of 58.3 and an arrow of 8.2 take 60 + 6 + 10 = 76, which
    // leaves 338 for the name at width 420.
    int end() const {
        const int value = qCeil(natural(r_.value, r_.valueStyle())) + 1;
        return r_.trend.isEmpty() ? value : value + kGap + qCeil(natural(r_.trend, trendStyle())) + 1;
    }
    // Gives the wrapped heights of the name and of the facts at width w. Measuring and painting
    // both come through here, so they agree on where the facts begin.
    std::pair<int, int> lines(double w) const {
        const auto height = [w](const QString& text, const TextStyle& style) {
            return text_block::wrappedHeight(text, style, natural(text, style),
                                             QFontMetricsF(style.font()).height(), w);
        };
        return {height(r_.name, nameStyle()), height(r_.facts, factsStyle())};
    }
    PatientLabList::Row r_;
};

// The rows become children of the returned widget when they are added, so they go with it. The
// spacing of 4 is part of the reference: the list must leave the same gap between its rows.
std::unique_ptr<QWidget> pllRowWidgets(const QList<PatientLabList::Row>& rows) {
    auto column = std::make_unique<QWidget>();
    auto* col = new QVBoxLayout(column.get());
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    for (const PatientLabList::Row& r : rows) col->addWidget(new PllRowWidget(r));
    return column;
}

// A list of the sample rows that notes the rows it opens.
struct PllTaps {
    // Declared before the list, so it exists before the action that appends to it and outlives the
    // list.
    QList<int> opened;
    PatientLabList list{pllRows(), [this](int index) { opened << index; }};

    // Only the keyboard test asks for a list on screen, as it needs an active window to take the
    // focus.
    explicit PllTaps(bool onScreen = false) {
        row_list_heights::place(&list, 420, Qt::LeftToRight, onScreen);
    }
};

}  // namespace

TEST(PatientLabList, IsAsHighAsTheColumnOfRowWidgetsAndPutsEveryRowWhereItsWidgetWas) {
    const QList<PatientLabList::Row> rows = pllRows();
    PatientLabList list(rows);
    std::unique_ptr<QWidget> widgets = pllRowWidgets(rows);
    // Compares the list with the column over a range of widths and hands back the heights at both
    // ends of it.
    const row_list_heights::Heights h = row_list_heights::expectAsTheColumn(list, *widgets, int(rows.size()));
    EXPECT_GT(h.narrowest, h.widest) << "the names and facts wrap beside the value when narrow";
    EXPECT_LT(list.rowRect(1).height(), list.rowRect(0).height()) << "no facts line, no room for one";
    EXPECT_EQ(list.heightForWidth(list.sizeHint().width()), h.widest)
        << "its own width holds every text on a line";
    // Rows run from 0 to 3, so 4 is the first index past the end and gives a null rectangle.
    EXPECT_EQ(list.rowRect(4), QRect()) << "no row past the last";
}

TEST(PatientLabList, NamesEachRowByItsTestAndSaysEveryTextOfIt) {
    PatientLabList list(pllRows());
    EXPECT_EQ(list.rowKey(0), "lab-series-HbA1c");
    EXPECT_EQ(list.indexOfKey("lab-series-K"), 1);
    // A key that no row has gives -1, which callers must check before using it as a row.
    EXPECT_EQ(list.indexOfKey("lab-series-Na"), -1);
    EXPECT_EQ(list.row(0).value, "6.4 % ↑");
    EXPECT_EQ(list.valueStyle(0).color, C::amber());
    EXPECT_EQ(list.valueStyle(1).color, C::ink());
    // The label joins name, facts, value and arrow with line breaks and skips the empty ones, so
    // row 0 has four lines and row 1 only two.
    EXPECT_EQ(list.rowLabel(0), "HbA1c\nخضاب سكري · 2026-12-10 · Values: 2\n6.4 % ↑\n▲");
    EXPECT_EQ(list.rowLabel(1), "K\n4.1 mmol/L") << "an empty facts line or arrow is not said";
    EXPECT_EQ(list.rowLabel(4), QString());
}

TEST(PatientLabList, PaintsThePixelsOfTheRowWidgetsInBothDirectionsPressedOrNot) {
    const QList<PatientLabList::Row> rows = pllRows();
    struct Case {
        Qt::LayoutDirection dir;
        int width;
    };
    for (const Case& c : {Case{Qt::LeftToRight, 420}, Case{Qt::RightToLeft, 420}, Case{Qt::LeftToRight, 200},
                          Case{Qt::RightToLeft, 200}}) {
        SCOPED_TRACE(
            QStringLiteral("%1 %2").arg(c.dir == Qt::RightToLeft ? "rtl" : "ltr").arg(c.width).toStdString());
        // The empty action makes the rows pressable; without one the list would show no highlight
        // to compare.
        PatientLabList list(rows, [](int) {});
        std::unique_ptr<QWidget> widgets = pllRowWidgets(rows);
        row_list_heights::place(&list, c.width, c.dir);
        row_list_heights::place(widgets.get(), c.width, c.dir);
        // Taken before any press, as it also serves as the resting picture for the checks below.
        const QImage painted = list.grab().toImage();
        EXPECT_EQ(painted, widgets->grab().toImage());
        if (c.width == 420)
            EXPECT_FALSE(pictures::save(painted, QStringLiteral("patient"), QStringLiteral("lab-list"),
                                        pictures::variantOf(c.dir))
                             .isEmpty());
        // Held down, a row shows the highlight of a pressed row widget, and only that row does.
        const QRect second = list.rowRect(1);
        // Pressed without a release, on the list and on the matching widget, so that both are
        // still held down when they are drawn again.
        QTest::mousePress(&list, Qt::LeftButton, {}, second.center());
        auto* row = widgets->layout()->itemAt(1)->widget();
        QTest::mousePress(row, Qt::LeftButton, {}, row->rect().center());
        const QImage pressed = list.grab().toImage();
        EXPECT_EQ(pressed, widgets->grab().toImage());
        // Equal pictures alone would also pass if neither side showed a highlight, so the pressed
        // row must differ from its resting picture.
        EXPECT_NE(pressed.copy(second), painted.copy(second));
        EXPECT_EQ(pressed.copy(list.rowRect(0)), painted.copy(list.rowRect(0)));
        QTest::mouseRelease(row, Qt::LeftButton, {}, row->rect().center());
        QTest::mouseRelease(&list, Qt::LeftButton, {}, second.center());
    }
}

TEST(PatientLabList, ATapOrAKeyOpensTheRowAndWithoutAnActionNothingTakesIt) {
    PllTaps t(true);
    PatientLabList& list = t.list;
    // Tapped from last to first, so the expected 3, 2, 1, 0 shows that the action gets the tapped
    // row's index and not a running count.
    for (int i = list.count() - 1; i >= 0; --i)
        QTest::mouseClick(&list, Qt::LeftButton, {}, list.rowRect(i).center());
    EXPECT_EQ(t.opened, QList<int>({3, 2, 1, 0}));
    t.opened.clear();
    // Between two rows, or let go over another row: nothing opens.
    QTest::mouseClick(&list, Qt::LeftButton, {}, QPoint(list.width() / 2, list.rowRect(0).bottom() + 2));
    QTest::mousePress(&list, Qt::LeftButton, {}, list.rowRect(0).center());
    QTest::mouseRelease(&list, Qt::LeftButton, {}, list.rowRect(1).center());
    EXPECT_TRUE(t.opened.isEmpty());
    EXPECT_EQ(list.focusPolicy(), Qt::StrongFocus);
    list.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    // Strong focus also comes by click, so the taps may have left the list focused. Clearing it
    // first lets the focus arrive anew, as by the Tab key.
    list.clearFocus();
    list.setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(list.hasFocus());
    // The keys start from row 0: Down moves to row 1, which Return opens, and the next Down moves
    // to row 2, which Space opens. Moving alone opens nothing.
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Return);
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_EQ(t.opened, QList<int>({1, 2}));

    // Without an action the list is only for reading: it takes no focus, and a press leaves its
    // pixels as they were.
    PatientLabList still(pllRows());
    EXPECT_FALSE(still.tappable());
    EXPECT_EQ(still.focusPolicy(), Qt::NoFocus);
    row_list_heights::place(&still, 420, Qt::LeftToRight);
    const QImage before = still.grab().toImage();
    QTest::mousePress(&still, Qt::LeftButton, {}, still.rowRect(0).center());
    EXPECT_EQ(still.grab().toImage(), before) << "no pressed highlight without an action";
    QTest::mouseRelease(&still, Qt::LeftButton, {}, still.rowRect(0).center());
}

TEST(PatientLabList, AssistiveToolsSeeOneButtonPerRowThatOpensItsTest) {
    PllTaps t;
    PatientLabList& list = t.list;
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&list);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->childCount(), list.count());
    for (int i = 0; i < list.count(); ++i) {
        SCOPED_TRACE(i);
        QAccessibleInterface* button = node->child(i);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->role(), QAccessible::Button);
        EXPECT_EQ(button->text(QAccessible::Name), list.rowLabel(i));
        // Assistive rectangles are in screen coordinates, so the row's rectangle is moved there
        // before it is compared and its middle looked up.
        const QRect global(list.mapToGlobal(list.rowRect(i).topLeft()), list.rowRect(i).size());
        EXPECT_EQ(button->rect(), global);
        // Compares pointers, so looking up a point must give the very object that child() gave for
        // the row.
        EXPECT_EQ(node->childAt(global.center().x(), global.center().y()), button);
        QAccessibleActionInterface* action = button->actionInterface();
        ASSERT_NE(action, nullptr);
        action->doAction(QAccessibleActionInterface::pressAction());
    }
    // Each press opened its own row once, and at once: no events are processed before this check.
    EXPECT_EQ(t.opened, QList<int>({0, 1, 2, 3}));
}
