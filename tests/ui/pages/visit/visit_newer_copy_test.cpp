// The visit editor while another desk changes the same visit: an untouched editor takes the newer
// copy; one with unsaved edits keeps them and says that a newer copy came, until the user asks for it.
#include "support/clinic_records.h"
#include "ui/pages/newer_copy_steps.h"
#include "ui/pages/visit/visit_fixture.h"

namespace {

using testing_support::Family;
using OJson = nlohmann::ordered_json;

class VisitNewerCopyTest : public VisitUiTest {
  protected:
    MedVisit syncedVisit() {
        return storeVisit([](MedVisit& v) {
            v.Complaint = QStringLiteral("Cough");
            v.Plan = QStringLiteral("Rest");
        });
    }
    void syncHere() { newer_copy_steps::syncHere(); }
    void changeOnServer(const QString& id, const std::function<void(OJson&)>& change) {
        ASSERT_TRUE(standIn.records().update(QStringLiteral("clinic-a"), Family::Visits, id, change));
    }
    QString typed(const QString& key) { return newer_copy_steps::typedIn(nav->top(), key); }
    bool lineShown() { return newer_copy_steps::lineShownIn(nav->top()); }
    // The doctor typed a longer complaint while another desk changed the plan.
    VisitPage* editedWhileChanged(const MedVisit& v) {
        // The two sides change different fields, the complaint here and the plan on the server, so
        // each check can tell whose text is showing. The wait is an EXPECT because gtest's ASSERT
        // cannot be used in a function that returns a value.
        VisitPage* page = openVisit(v.Id);
        typeInto(page, QStringLiteral("complaint"), QStringLiteral("Cough and fever"));
        changeOnServer(v.Id, [](OJson& row) { row["Plan"] = "Rest and fluids"; });
        syncHere();
        EXPECT_TRUE(waitFor([this] { return lineShown(); }));
        return page;
    }
};

TEST_F(VisitNewerCopyTest, AnUntouchedEditorTakesAnotherDesksChange) {
    const MedVisit v = syncedVisit();
    VisitPage* page = openVisit(v.Id);
    ASSERT_EQ(typed(QStringLiteral("plan")), QStringLiteral("Rest"));
    changeOnServer(v.Id, [](OJson& row) { row["Plan"] = "Rest and fluids"; });
    syncHere();
    EXPECT_TRUE(
        waitFor([this] { return typed(QStringLiteral("plan")) == QStringLiteral("Rest and fluids"); }));
    EXPECT_EQ(page->visit().Plan, QStringLiteral("Rest and fluids"));
    EXPECT_FALSE(page->edited());
    EXPECT_FALSE(lineShown());
}

TEST_F(VisitNewerCopyTest, AnEditedEditorKeepsWhatWasTypedUntilTheUserAsksForTheNewerCopy) {
    const MedVisit v = syncedVisit();
    VisitPage* page = editedWhileChanged(v);
    EXPECT_EQ(typed(QStringLiteral("complaint")), QStringLiteral("Cough and fever"));
    EXPECT_EQ(typed(QStringLiteral("plan")), QStringLiteral("Rest"));
    EXPECT_TRUE(page->edited());

    tapKey(QStringLiteral("newerCopyShow"));
    // Saying no changes nothing: the typed text stays, and so does the line, from which the user
    // can ask again.
    EXPECT_EQ(answerConfirm(false), L::t(QStringLiteral("med.newerCopyAsk")));
    QCoreApplication::processEvents();
    EXPECT_EQ(typed(QStringLiteral("complaint")), QStringLiteral("Cough and fever"));
    EXPECT_TRUE(lineShown());

    tapKey(QStringLiteral("newerCopyShow"));
    answerConfirm(true);
    EXPECT_TRUE(
        waitFor([this] { return typed(QStringLiteral("plan")) == QStringLiteral("Rest and fluids"); }));
    // The newer copy replaces the whole form and is not merged field by field, so the complaint
    // goes back from "Cough and fever" to "Cough" along with the new plan.
    EXPECT_EQ(typed(QStringLiteral("complaint")), QStringLiteral("Cough"));
    EXPECT_FALSE(page->edited());
    EXPECT_FALSE(lineShown());
}

TEST_F(VisitNewerCopyTest, TheSameVisitStampedAgainShowsNoLine) {
    const MedVisit v = syncedVisit();
    VisitPage* page = openVisit(v.Id);
    typeInto(page, QStringLiteral("complaint"), QStringLiteral("Cough and fever"));
    // The update runs with a change that alters no field, so the row comes back with the same
    // content.
    changeOnServer(v.Id, [](OJson&) {});
    syncHere();
    // The line is expected to stay away, so there is no event to wait for and a fixed pause gives
    // it time to appear.
    QTest::qWait(50);
    EXPECT_FALSE(lineShown());
    EXPECT_EQ(typed(QStringLiteral("complaint")), QStringLiteral("Cough and fever"));
}

TEST_F(VisitNewerCopyTest, TheLineIsPicturedInEveryLanguage) {
    const MedVisit v = syncedVisit();
    editedWhileChanged(v);
    shots(QStringLiteral("newer-copy"));
    EXPECT_TRUE(cutTexts(nav->top(), QStringLiteral("newerCopyText")).isEmpty());
}

}  // namespace
