// The visits card's painted list against the column of outlined boxes of two labels it stands in
// for: the same heights and rectangles at every width, the same pixels in both directions, pressed
// or not; taps, keys and assistive presses open exactly the row's visit.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/rebuild.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/nuv_theme.h"
#include "nuv_ui/theme/text_styles.h"
#include "support/pictures.h"
#include "ui/pages/patient/patient_visit_list.h"
#include "ui/pages/patient/row_list_heights.h"

namespace {

// Holds the painted visit list to a reference column of label boxes, built from the same sample
// rows: geometry first, then the grabbed pixels in each direction, then the styles under each
// palette. The remaining tests drive the list by mouse, keyboard and accessibility, and read the
// visit Ids its callback collects. Row order matters throughout, since the tests address rows by
// index and expect v1 to v4 in that order. The list must be laid out at a width before its row
// rectangles are used as places to press or compare.
const QString kPvlLong = QStringLiteral(
    "J06.9 Acute upper respiratory infection، R50.9 Fever · Omar Haddad · Drugs: 3 · ECG · Spirometer");

// The rows differ on purpose: v1 has facts long enough to wrap, v2 is cancelled, v3 has no facts,
// and v4 mixes Arabic with Latin text. Index 1 as the cancelled row and index 2 as the one without
// facts are relied on by the tests below.
QList<PatientVisitList::Row> pvlRows() {
    return {
        {QStringLiteral("v1"), QStringLiteral("2026-12-17 09:30 · Closed · Not uploaded yet"), kPvlLong,
         false},
        {QStringLiteral("v2"), QStringLiteral("2026-12-15 11:05 · Cancelled"), QStringLiteral("Omar Haddad"),
         true},
        {QStringLiteral("v3"), QStringLiteral("2026-12-01 08:00 · Draft"), {}, false},
        {QStringLiteral("v4"), QStringLiteral("2026-11-20 16:45 · Closed"),
         QStringLiteral("د. عمر حداد · Drugs: 1"), false},
    };
}

// The column of outlined boxes of two wrapped labels that the list replaces, as the card built it.
std::unique_ptr<QWidget> pvlLabelBoxes(const QList<PatientVisitList::Row>& rows) {
    auto column = std::make_unique<QWidget>();
    auto* col = new QVBoxLayout(column.get());
    col->setContentsMargins(0, 0, 0, 0);
    // The 6 pixels between boxes are the strip that the tap test aims at, where no row lies.
    col->setSpacing(6);
    for (const PatientVisitList::Row& r : rows) {
        auto* inner = new QWidget;
        auto* lines = new QVBoxLayout(inner);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        // Copied out of the row so that the style function keeps no reference into the caller's
        // list.
        const bool cancelled = r.cancelled;
        lines->addWidget(new KitText(r.head, [cancelled] {
            // A fixed red, the one the list uses under a light palette. Under a dark one the list
            // paints 0xFFF07A70 instead, so the pixel comparison needs a light palette to be
            // current.
            return T::semi(13.5, cancelled ? QColor::fromRgba(0xFFD8434E) : C::ink());
        }));
        // With no facts there is no second label at all, so neither its line nor the 2 pixels of
        // spacing above it add to the height.
        if (!r.facts.isEmpty())
            lines->addWidget(new KitText(r.facts, [] { return T::reg(12.5, C::muted()); }));
        col->addWidget(new EdgeBox(inner, QMargins(12, 10, 12, 10), std::nullopt, std::nullopt, [] {}));
    }
    return column;
}

// A list of the sample rows that notes the visits it opens.
struct PvlTaps {
    // Declared before the list, whose callback appends to it, so it is built first and destroyed
    // last.
    QStringList opened;
    PatientVisitList list{pvlRows(), [this](const QString& id) { opened << id; }};

    // Lays the list out at 420 wide at once, so its row rectangles can be clicked straight away.
    // The keyboard test asks for a real window because it needs focus.
    explicit PvlTaps(bool onScreen = false) {
        row_list_heights::place(&list, 420, Qt::LeftToRight, onScreen);
    }
};

}  // namespace

TEST(PatientVisitList, IsAsHighAsTheColumnOfLabelBoxesAndPutsEveryRowWhereItsBoxWas) {
    const QList<PatientVisitList::Row> rows = pvlRows();
    PatientVisitList list(rows, {});
    std::unique_ptr<QWidget> boxes = pvlLabelBoxes(rows);
    // The helper leaves the list resized to 120, its last width, so the row rectangles read below
    // are those of the narrow layout.
    const row_list_heights::Heights h = row_list_heights::expectAsTheColumn(list, *boxes, int(rows.size()));
    EXPECT_GT(h.narrowest, h.widest) << "the texts wrap when narrow";
    EXPECT_LT(list.rowRect(2).height(), list.rowRect(1).height()) << "no facts line, no room for one";
    EXPECT_EQ(list.rowIds(), QStringList({"v1", "v2", "v3", "v4"}));
    EXPECT_EQ(list.row(0).head, rows[0].head);
    EXPECT_EQ(list.row(0).facts, kPvlLong);
    EXPECT_EQ(list.indexOf(QStringLiteral("v3")), 2);
    EXPECT_EQ(list.indexOf(QStringLiteral("gone")), -1);
    // With four rows the valid indexes are 0 to 3, so 4 is the first one past the end and gives a
    // null rectangle.
    EXPECT_EQ(list.rowRect(4), QRect()) << "no row past the last";
}

TEST(PatientVisitList, PaintsThePixelsOfTheLabelBoxesInBothDirectionsPressedOrNot) {
    const QList<PatientVisitList::Row> rows = pvlRows();
    for (Qt::LayoutDirection dir : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(dir == Qt::RightToLeft ? "rtl" : "ltr");
        PatientVisitList list(rows, [](const QString&) {});
        std::unique_ptr<QWidget> boxes = pvlLabelBoxes(rows);
        row_list_heights::place(&list, 420, dir);
        row_list_heights::place(boxes.get(), 420, dir);
        // Taken before anything is pressed, as it is also the baseline for the pressed picture.
        const QImage painted = list.grab().toImage();
        EXPECT_EQ(painted, boxes->grab().toImage());
        EXPECT_FALSE(pictures::save(painted, QStringLiteral("patient"), QStringLiteral("visit-list"),
                                    pictures::variantOf(dir))
                         .isEmpty());
        // Held down, a row shows the highlight of a pressed box, and only that row does.
        const QRect second = list.rowRect(1);
        // Pressed and not released, so the highlight is still there when the picture is taken. The
        // list is pressed in its own coordinates at the second row, the reference box in its own
        // at its centre.
        QTest::mousePress(&list, Qt::LeftButton, {}, second.center());
        auto* box = boxes->layout()->itemAt(1)->widget();
        QTest::mousePress(box, Qt::LeftButton, {}, box->rect().center());
        const QImage pressed = list.grab().toImage();
        EXPECT_EQ(pressed, boxes->grab().toImage());
        // Equal pictures alone would also pass if neither side showed a highlight, so the pressed
        // row must differ from its unpressed self.
        EXPECT_NE(pressed.copy(second), painted.copy(second));
        EXPECT_EQ(pressed.copy(list.rowRect(0)), painted.copy(list.rowRect(0)));
        QTest::mouseRelease(box, Qt::LeftButton, {}, box->rect().center());
    }
}

TEST(PatientVisitList, ACancelledHeadIsRedInLightAndDarkPalettes) {
    PatientVisitList list(pvlRows(), {});
    // The palette is shared by the whole process, so the current one is noted here and put back at
    // the end for the tests that follow.
    const NuvPalette& before = NuvTheme::current();
    for (const NuvPalette* palette : NuvTheme::all()) {
        SCOPED_TRACE(palette->id.toStdString());
        NuvTheme::use(*palette);
        // The list is rebuilt after each switch, before its styles are read under the new palette.
        rebuildAll(&list, false);
        EXPECT_EQ(list.headStyle(1).color, QColor::fromRgba(palette->dark ? 0xFFF07A70 : 0xFFD8434E));
        EXPECT_EQ(list.headStyle(0).color, C::ink());
        EXPECT_EQ(list.factsStyle().color, C::muted());
    }
    NuvTheme::use(before);
}

TEST(PatientVisitList, ATapOpensTheRowUnderItAndNothingElse) {
    PvlTaps t;
    PatientVisitList& list = t.list;
    // Clicked from the bottom up, so the expected order v4 to v1 shows that the place of the click
    // picks the row, not a count of clicks.
    for (int i = list.count() - 1; i >= 0; --i)
        QTest::mouseClick(&list, Qt::LeftButton, {}, list.rowRect(i).center());
    EXPECT_EQ(t.opened, QStringList({"v4", "v3", "v2", "v1"}));
    t.opened.clear();
    // Between two rows, in a rounded corner, or let go over another row: no visit opens.
    const QPoint gap(list.width() / 2, list.rowRect(0).bottom() + 3);
    // QRect::bottom() is the last row of pixels inside the box, so with a gap of 6 the free pixels
    // are bottom + 1 to bottom + 6, and + 3 lands among them.
    QTest::mouseClick(&list, Qt::LeftButton, {}, gap);
    QTest::mouseClick(&list, Qt::LeftButton, {}, list.rowRect(1).topLeft());
    QTest::mousePress(&list, Qt::LeftButton, {}, list.rowRect(0).center());
    QTest::mouseRelease(&list, Qt::LeftButton, {}, list.rowRect(1).center());
    EXPECT_EQ(list.rowAt(gap), -1);
    EXPECT_TRUE(t.opened.isEmpty()) << t.opened.join(',').toStdString();
}

TEST(PatientVisitList, TheKeyboardMovesTheCurrentRowAndEnterOrSpaceOpensIt) {
    PatientVisitList unshown(pvlRows(), {});
    EXPECT_EQ(unshown.current(), -1) << "no keyboard row before the list has focus";
    PvlTaps t(true);
    PatientVisitList& list = t.list;
    EXPECT_EQ(list.focusPolicy(), Qt::StrongFocus);
    list.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    // The baseline with no keyboard row painted; the lit check compares against it.
    const QImage unlit = list.grab().toImage();
    // Focus is dropped first because the window may already have given it to the list on
    // activation, and setting it again would then bring no new focus event with the Tab reason.
    list.clearFocus();
    list.setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(list.hasFocus());
    EXPECT_EQ(list.current(), 0);
    // Compares one row's rectangle with the baseline, which works as long as the list keeps its
    // size and rows between the two pictures.
    const auto lit = [&list, &unlit](int row) {
        return list.grab().toImage().copy(list.rowRect(row)) != unlit.copy(list.rowRect(row));
    };
    EXPECT_TRUE(lit(0)) << "reached by Tab, the keyboard's row shows";
    QTest::keyClick(&list, Qt::Key_Up);
    EXPECT_EQ(list.current(), 0) << "nothing above the first row";
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_TRUE(lit(1));
    EXPECT_FALSE(lit(0));
    // From row 1, Down reaches row 2 and Return opens v3. Two more Downs stop at row 3, where
    // Space opens v4, and Up goes back to row 2, where Enter opens v3 again.
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Return);
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.current(), 3) << "nothing below the last row";
    QTest::keyClick(&list, Qt::Key_Space);
    QTest::keyClick(&list, Qt::Key_Up);
    QTest::keyClick(&list, Qt::Key_Enter);
    EXPECT_EQ(t.opened, QStringList({"v3", "v4", "v3"}));
    // A tapped row becomes the keyboard's row.
    QTest::mouseClick(&list, Qt::LeftButton, {}, list.rowRect(1).center());
    EXPECT_EQ(list.current(), 1);
    PatientVisitList empty({}, {});
    // With no rows there is nothing to move to, so the list stays out of the Tab order and takes
    // no height.
    EXPECT_EQ(empty.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(empty.heightForWidth(300), 0);
}

TEST(PatientVisitList, AssistiveToolsSeeOneButtonPerRowThatOpensItsVisit) {
    PvlTaps t;
    PatientVisitList& list = t.list;
    // Qt's accessibility cache owns the interface, so the test does not delete it.
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&list);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->childCount(), list.count());
    const QList<PatientVisitList::Row> rows = pvlRows();
    for (int i = 0; i < list.count(); ++i) {
        SCOPED_TRACE(i);
        QAccessibleInterface* button = node->child(i);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->role(), QAccessible::Button);
        EXPECT_EQ(button->parent(), node);
        EXPECT_EQ(node->indexOfChild(button), i);
        // The name joins both lines with a line break, and is the head alone when there are no
        // facts, with no trailing break.
        const QString expected = rows[i].facts.isEmpty() ? rows[i].head : rows[i].head + '\n' + rows[i].facts;
        EXPECT_EQ(button->text(QAccessible::Name), expected);
        // Accessibility works in screen coordinates, so the row's rectangle is moved there before
        // it is compared and used to find the child by point.
        const QRect global(list.mapToGlobal(list.rowRect(i).topLeft()), list.rowRect(i).size());
        EXPECT_EQ(button->rect(), global);
        EXPECT_EQ(node->childAt(global.center().x(), global.center().y()), button);
        QAccessibleActionInterface* action = button->actionInterface();
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        action->doAction(QAccessibleActionInterface::pressAction());
    }
    EXPECT_EQ(t.opened, QStringList({"v1", "v2", "v3", "v4"}));
}
