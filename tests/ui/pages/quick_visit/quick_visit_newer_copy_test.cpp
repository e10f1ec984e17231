// The quick visit while another desk changes the same visit: an untouched screen takes the newer
// copy; one with unsaved edits keeps them and says that a newer copy came, until the user asks for it.
#include "support/clinic_records.h"
#include "ui/pages/newer_copy_steps.h"
#include "ui/pages/quick_visit/quick_visit_fixture.h"

namespace {

using testing_support::Family;
using OJson = nlohmann::ordered_json;

// Adds to the quick visit fixture a stored draft and a way to change its row on the server alone,
// so that the change can reach the open screen through a sync.
class QuickVisitNewerCopyTest : public QuickVisitUiTest {
  protected:
    MedVisit syncedDraft() {
        return storeVisit([](MedVisit& v) {
            v.VisitDate = v.CreatedAt = QDateTime(QDate::currentDate(), QTime(9, 0));
            v.Complaint = QStringLiteral("Cough");
        });
    }
    void syncHere() { newer_copy_steps::syncHere(); }
    // ASSERT_TRUE returns from this helper only: after a failed update the test runs on and then
    // fails at its own wait.
    void changeOnServer(const QString& id, const std::function<void(OJson&)>& change) {
        ASSERT_TRUE(standIn.records().update(QStringLiteral("clinic-a"), Family::Visits, id, change));
    }
    QString typed(const QString& key) { return newer_copy_steps::typedIn(nav->top(), key); }
    bool lineShown() { return newer_copy_steps::lineShownIn(nav->top()); }
};

TEST_F(QuickVisitNewerCopyTest, AnUntouchedScreenTakesAnotherDesksChange) {
    const MedVisit v = syncedDraft();
    QuickVisitPage* page = openQuick(v.Id);
    ASSERT_EQ(typed(QStringLiteral("qvComplaint")), QStringLiteral("Cough"));
    changeOnServer(v.Id, [](OJson& row) { row["Complaint"] = "Cough and fever"; });
    syncHere();
    EXPECT_TRUE(waitFor(
        [this] { return typed(QStringLiteral("qvComplaint")) == QStringLiteral("Cough and fever"); }));
    // Taking the newer copy does not count as an edit of the user's.
    EXPECT_FALSE(page->dirty());
    EXPECT_FALSE(lineShown());
}

TEST_F(QuickVisitNewerCopyTest, AnEditedScreenKeepsWhatWasTypedUntilTheUserAsksForTheNewerCopy) {
    const MedVisit v = syncedDraft();
    QuickVisitPage* page = openQuick(v.Id);
    // The pulse is not the field that the server changes, so a kept edit and an old complaint can
    // be checked apart.
    typeInto(page, QStringLiteral("qvPulse"), QStringLiteral("٨٨"));
    changeOnServer(v.Id, [](OJson& row) { row["Complaint"] = "Cough and fever"; });
    syncHere();
    // Waiting for the line first proves that the newer copy has come; without it the old complaint
    // below could just mean an unfinished sync.
    ASSERT_TRUE(waitFor([this] { return lineShown(); }));
    EXPECT_EQ(typed(QStringLiteral("qvPulse")), QStringLiteral("٨٨"));
    EXPECT_EQ(typed(QStringLiteral("qvComplaint")), QStringLiteral("Cough"));
    EXPECT_TRUE(page->dirty());
    quickShots(QStringLiteral("newer-copy"));

    tapKey(QStringLiteral("newerCopyShow"));
    EXPECT_EQ(answerConfirm(true), L::t(QStringLiteral("med.newerCopyAsk")));
    EXPECT_TRUE(waitFor(
        [this] { return typed(QStringLiteral("qvComplaint")) == QStringLiteral("Cough and fever"); }));
    // The newer copy replaces the whole screen and is not merged with it, so the typed pulse goes
    // too.
    EXPECT_EQ(typed(QStringLiteral("qvPulse")), QString());
    EXPECT_FALSE(page->dirty());
    EXPECT_FALSE(lineShown());
}

}  // namespace
