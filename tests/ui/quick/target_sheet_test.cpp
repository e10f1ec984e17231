// The target sheet: the usual doctor first and outlined, the others in their order, four cards a
// row on a wide screen and two on a narrow one; a tap answers the target, a dismissal nothing.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QTest>

#include "core/l10n/l10n.h"
#include "data/local/app_session.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/theme/c.h"
#include "support/async.h"
#include "support/pictures.h"
#include "ui/event_loop.h"
#include "ui/quick/quick_targets.h"

namespace {

// A department target has no user name, so it is shown by its id behind a "#", as in "#x1".
QStringList sheetUsers(const QList<QuickTarget>& targets) {
    QStringList out;
    for (const QuickTarget& t : targets) out << (t.isDept ? QStringLiteral("#") + t.deptId : t.userName);
    return out;
}

// Five targets are enough to start a second row of four. Huda's capital letter serves the matching
// of user names, and the x1 target has no display name, so its card must take the name from the
// clinic's departments.
QList<QuickTarget> sheetTargets() {
    return {{"sami", "Dr Sami", "c1", false},
            {"Huda", "Dr Huda", "", false},
            {"rami", "Dr Rami", "", false},
            {"", "", "x1", true},
            {"nour", "Dr Nour", "", false}};
}

// The cards read department names from the session, which is shared by the process. SetUp gives it
// two departments, and TearDown puts an empty clinic back so that later tests do not find them.
class TargetSheet : public ::testing::Test {
  protected:
    QWidget host;
    void SetUp() override {
        testing_support::run(L::setLang(QStringLiteral("en")));
        MedEssentials med;
        med.depts = {MedDeptItem{"c1", "Dental", "", 0}, MedDeptItem{"x1", "X-ray", "", 1}};
        AppSession::setMed(med);
        host.show();
    }
    void TearDown() override { AppSession::setMed(MedEssentials()); }
    // Polls the visible top-level windows for the sheet. It gives null if none appears in time, so
    // callers must assert before using it.
    static QDialog* sheet() {
        QDialog* found = nullptr;
        testing_support::waitUntil([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "targetSheet" && w->isVisible()) found = qobject_cast<QDialog*>(w);
            return found != nullptr;
        });
        return found;
    }
};

}  // namespace

// With an empty usual the department keeps its place, although its own user name is empty too:
// empty does not count as a match.
TEST(TargetOrder, TheUsualDoctorComesFirstAndTheOthersKeepTheirOrder) {
    struct Case {
        const char* usual;
        QStringList order;
    };
    const Case cases[] = {
        {"", {"sami", "Huda", "rami", "#x1", "nour"}},
        {"nour", {"nour", "sami", "Huda", "rami", "#x1"}},
        {"huda", {"Huda", "sami", "rami", "#x1", "nour"}},  // his user name in lower case
        {"NOUR", {"sami", "Huda", "rami", "#x1", "nour"}},  // an upper-case usual matches nothing
        {"nobody", {"sami", "Huda", "rami", "#x1", "nour"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sheetUsers(quick_ui::_usualFirst(sheetTargets(), c.usual)), c.order) << c.usual;
}

// With Rami moved to the front the order is Rami, Sami, Huda, X-ray, Nour. Card 3 is therefore the
// department and card 4 the first of the second row.
TEST_F(TargetSheet, ATapAnswersThatTargetWithTheUsualOneFirstAndOutlined) {
    host.resize(800, 700);
    auto choosing = quick_ui::pickTarget(&host, sheetTargets(), QStringLiteral("rami"));
    QDialog* dlg = sheet();
    ASSERT_TRUE(dlg);
    auto* first = dlg->findChild<CoatCard*>(QStringLiteral("target-0"));
    auto* second = dlg->findChild<CoatCard*>(QStringLiteral("target-1"));
    auto* fifth = dlg->findChild<CoatCard*>(QStringLiteral("target-4"));
    ASSERT_TRUE(first && second && fifth);
    EXPECT_EQ(first->options().semanticLabel, "Dr Rami");
    EXPECT_TRUE(first->property("usual").toBool());
    EXPECT_EQ(first->options().borderWidth, 2);
    EXPECT_EQ(first->borderColor(), C::accent());
    EXPECT_FALSE(second->property("usual").toBool());
    EXPECT_EQ(second->options().borderWidth, 1);
    // Four a row on a screen 700 wide or more: the fifth card starts the second row.
    EXPECT_EQ(dlg->findChild<CoatCard*>(QStringLiteral("target-3"))->y(), first->y());
    EXPECT_GT(fifth->y(), first->y());
    // The cards keep a width to height ratio of 1.35. Sizes are whole pixels, so a small deviation
    // is allowed.
    EXPECT_NEAR(double(first->width()) / first->height(), 1.35, 0.03);
    // The department card shows its name; a doctor with a department shows it under his name.
    auto* lab = dlg->findChild<CoatCard*>(QStringLiteral("target-3"));
    EXPECT_EQ(lab->options().semanticLabel, "X-ray");
    // Card 1 is Sami, whose c1 is among the session's departments. Rami has no department id, so
    // his card carries no such line.
    EXPECT_TRUE(dlg->findChild<CoatCard*>(QStringLiteral("target-1"))
                    ->findChild<QWidget*>(QStringLiteral("targetDept")));
    EXPECT_FALSE(first->findChild<QWidget*>(QStringLiteral("targetDept")));
    // The picture is taken before the click, because the click ends the choice.
    pictures::save(dlg->grab().toImage(), QStringLiteral("quick"), QStringLiteral("target-sheet"));
    QTest::mouseClick(lab, Qt::LeftButton, {}, lab->rect().center());
    const std::optional<std::optional<QuickTarget>> picked = ui_test::settle(std::move(choosing));
    // The outer optional tells that the task finished, the inner one that a target was chosen.
    ASSERT_TRUE(picked && *picked);
    EXPECT_TRUE((*picked)->isDept);
    EXPECT_EQ((*picked)->deptId, "x1");
}

TEST_F(TargetSheet, ANarrowScreenHasTwoCardsARowAndADismissalAnswersNothing) {
    // A width of 600 lies below the limit of 700, so cards 0 and 1 share a row and card 2 begins
    // the next.
    host.resize(600, 700);
    auto choosing = quick_ui::pickTarget(&host, sheetTargets());
    QDialog* dlg = sheet();
    ASSERT_TRUE(dlg);
    auto* first = dlg->findChild<CoatCard*>(QStringLiteral("target-0"));
    EXPECT_EQ(dlg->findChild<CoatCard*>(QStringLiteral("target-1"))->y(), first->y());
    EXPECT_GT(dlg->findChild<CoatCard*>(QStringLiteral("target-2"))->y(), first->y());
    // No usual doctor was passed, so no card may be marked, not even the first.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(
            dlg->findChild<CoatCard*>(QStringLiteral("target-%1").arg(i))->property("usual").toBool());
    dlg->reject();
    const std::optional<std::optional<QuickTarget>> picked = ui_test::settle(std::move(choosing));
    // A dismissal still finishes the task: the outer optional is filled and the inner one is
    // empty.
    ASSERT_TRUE(picked);
    EXPECT_FALSE(*picked);
}
