// The lab test picker: what it shows, what the group button picks, and what it returns, first as
// the state's table of cases, then on the screen.
#include <QCheckBox>

#include "nuv_ui/controls/btn.h"
#include "sync/catalogues/lab_store.h"
#include "ui/pages/admin/admin_fixture.h"
#include "ui/pages/lab/lab_pick.h"
#include "ui/pages/lab/lab_pick_page.h"

namespace {

// The Arabic name is one letter plus the id, so the queries in these tests match through the
// English name or the group, not through it.
LabTest pickTest(const QString& id, const QString& nameEn, const QString& grp) {
    LabTest t;
    t.id = id;
    t.name = QStringLiteral("ع ") + id;
    t.nameEn = nameEn;
    t.grp = grp;
    return t;
}

// Five tests of group A, two of Lipids, one without a group.
QList<LabTest> pickCatalogue() {
    // The list order matters: every expected result below is in this order. "hem" finds a1, a2 and
    // a5 but not WBC or Platelets, so a search inside group A leaves a real subset.
    return {pickTest("a1", "Hemoglobin", "A"), pickTest("a2", "Hematocrit", "A"),
            pickTest("a3", "WBC", "A"),        pickTest("a4", "Platelets", "A"),
            pickTest("a5", "Hemo index", "A"), pickTest("b1", "HDL", "Lipids"),
            pickTest("b2", "LDL", "Lipids"),   pickTest("x1", "Glucose", "")};
}

QStringList pickIds(const QList<LabTest>& tests) {
    QStringList out;
    for (const LabTest& t : tests) out << t.id;
    return out;
}

}  // namespace

TEST(LabPick, TheGroupButtonActsOnTheSelectableTestsTheSearchLeaves) {
    // An empty group option means all groups. `present` holds the ids already in the editor: they
    // stay in `shown` but drop out of `selectable`.
    struct Case {
        std::optional<QString> group;
        QString query;
        QSet<QString> present;
        QStringList shown, selectable, pickedByGroupButton;
    };
    // In the fourth case group A with "hem" shows a1, a2 and a5. Since a2 is present, the button
    // can pick just a1 and a5. The padded queries prove that the search is trimmed, and " HEM "
    // that case is ignored.
    const QList<Case> cases{
        {std::nullopt, "", {}, pickIds(pickCatalogue()), pickIds(pickCatalogue()), pickIds(pickCatalogue())},
        {std::nullopt,
         "   ",
         {"x1"},
         pickIds(pickCatalogue()),
         {"a1", "a2", "a3", "a4", "a5", "b1", "b2"},
         {"a1", "a2", "a3", "a4", "a5", "b1", "b2"}},
        {QStringLiteral("A"), " HEM ", {}, {"a1", "a2", "a5"}, {"a1", "a2", "a5"}, {"a1", "a2", "a5"}},
        {QStringLiteral("A"), "hem", {"a2"}, {"a1", "a2", "a5"}, {"a1", "a5"}, {"a1", "a5"}},
        {std::nullopt, "LIPID", {}, {"b1", "b2"}, {"b1", "b2"}, {"b1", "b2"}},  // the group's name is
                                                                                // searched too
        {QStringLiteral("Lipids"), "", {"b1", "b2"}, {"b1", "b2"}, {}, {}},
    };
    for (const Case& c : cases) {
        LabPick pick(pickCatalogue(), c.present);
        pick.setGroup(c.group);
        pick.setQuery(c.query);
        const std::string label = c.group.value_or("<all>").toStdString() + " / " + c.query.toStdString();
        EXPECT_EQ(pickIds(pick.shown()), c.shown) << label;
        EXPECT_EQ(pickIds(pick.selectable()), c.selectable) << label;
        pick.toggleSelectable();
        EXPECT_EQ(pickIds(pick.result()), c.pickedByGroupButton) << label;
        EXPECT_EQ(pick.count(), c.pickedByGroupButton.size()) << label;
        // With nothing selectable, as in the last case, `allPicked` must be false. An "all of
        // none" answer of true would make the button claim that everything is picked.
        EXPECT_EQ(pick.allPicked(), !c.selectable.isEmpty()) << label;
        // Once all selectable tests are picked, the same call unpicks them, so the count returns
        // to 0.
        pick.toggleSelectable();
        EXPECT_EQ(pick.count(), 0) << label;
    }
}

TEST(LabPick, PicksOutliveFiltersComeBackInCatalogueOrderAndNeverHoldAPresentTest) {
    LabPick pick(pickCatalogue(), {"a3"});
    // b2 is picked before a1, yet the result lists a1 first: the order comes from the catalogue,
    // not from the taps.
    pick.toggle(pickCatalogue()[6]);  // b2
    pick.setGroup(QStringLiteral("A"));
    pick.setQuery("hemo");
    pick.toggle(pickCatalogue()[0]);  // a1
    // Toggling a present test must change nothing. Here a3 is also hidden by the filters, since
    // WBC does not match "hemo".
    pick.toggle(pickCatalogue()[2]);  // a3, already in the editor
    pick.setGroup(std::nullopt);
    pick.setQuery("");
    // b2 was picked before the filters were set and was hidden by them. It is still here, so
    // filters narrow what is shown and leave the picks alone.
    EXPECT_EQ(pickIds(pick.result()), QStringList({"a1", "b2"}));
    EXPECT_EQ(pick.count(), 2);
    EXPECT_TRUE(pick.present(pickCatalogue()[2]));
    EXPECT_FALSE(pick.picked(pickCatalogue()[2]));
    pick.toggle(pickCatalogue()[0]);
    EXPECT_EQ(pickIds(pick.result()), QStringList({"b2"}));
}

class LabPickPageTest : public AdminUiTest {
  protected:
    void SetUp() override {
        AdminUiTest::SetUp();
        pictureLangs = {"en", "fr", "ar"};
    }
    LabPickPage* openPick(QSet<QString> present) {
        return open(new LabPickPage(pickCatalogue(), std::move(present)));
    }
    // Running the pushed page's result moves it out of `pushing`, so call this once per opened
    // page. After a timeout it returns an invalid QVariant and does not run a task that would
    // still be waiting.
    QVariant result() {
        EXPECT_TRUE(waitFor([this] { return pushing->isReady(); }));
        return pushing->isReady() ? testing_support::run(std::move(*pushing)) : QVariant();
    }
};

TEST_F(LabPickPageTest, APresentTestIsTickedAndFixedAndTheAddButtonCountsThePicks) {
    signIn();
    LabPickPage* page = openPick({"a3"});
    // The checkbox key is built on the English name, so this is a3.
    auto* present = find<QCheckBox>("lab-pick-WBC");
    ASSERT_NE(present, nullptr);
    EXPECT_TRUE(present->isChecked());
    EXPECT_FALSE(present->isEnabled());
    auto* add = find<Btn>("lab-pick-add");
    EXPECT_EQ(add->label(), "Add (0)");
    EXPECT_FALSE(add->isEnabled()) << "nothing picked: nothing to add";
    for (const char* key : {"lab-pick-Hemoglobin", "lab-pick-LDL", "lab-pick-Glucose"}) {
        // Events are processed after each tap, so one tap's updates can run before the next box is
        // looked up.
        tapKey(key);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(waitFor([this] { return find<Btn>("lab-pick-add")->label() == "Add (3)"; }));
    EXPECT_TRUE(find<Btn>("lab-pick-add")->isEnabled());
    tapKey("lab-pick-chip-A");
    ASSERT_TRUE(waitFor([page] { return page->pick().group() == QStringLiteral("A"); }));
    // Of a1, a2, a4 and a5, the selectable tests of group A, just a1 is picked, so the button
    // still offers to pick the group.
    EXPECT_EQ(find<Btn>("lab-pick-group")->label(), L::t("lab.pickGroup"));
    typeInto(nav->top(), "lab-search", "hem");
    picture("lab-pick");
    // The search leaves a1, a2 and a5, and a1 is already picked. The button adds the other two, so
    // 3 becomes 5; flipping each test would drop a1 and give 4.
    tapKey("lab-pick-group");
    ASSERT_TRUE(waitFor([this] { return find<Btn>("lab-pick-add")->label() == "Add (5)"; }));
    EXPECT_EQ(find<Btn>("lab-pick-group")->label(), L::t("lab.pickNone"));
    tapKey("lab-pick-add");
    // b2 and x1 lie outside the chip and the search but are returned with the rest.
    EXPECT_EQ(pickIds(LabPickPage::pickedOf(result())), QStringList({"a1", "a2", "a5", "b2", "x1"}));
}

TEST_F(LabPickPageTest, NothingPickedAddsNothingAndAGroupWithNothingSelectableHasNoGroupButton) {
    signIn();
    LabPickPage* page = openPick({"b1", "b2"});
    // With no picks the button is disabled, so the tap must leave the page on top.
    tapKey("lab-pick-add");
    EXPECT_EQ(nav->top(), page);
    tapKey("lab-pick-chip-Lipids");
    ASSERT_TRUE(waitFor([page] { return page->pick().group() == QStringLiteral("Lipids"); }));
    // Both Lipids tests are present, so the button has nothing to act on and is absent, not merely
    // disabled.
    EXPECT_EQ(page->findChild<QWidget*>("lab-pick-group"), nullptr);
    // Leaving without adding must still finish the push, and `pickedOf` must read that answer as
    // an empty list.
    nav->pop();
    EXPECT_TRUE(LabPickPage::pickedOf(result()).isEmpty());
}
