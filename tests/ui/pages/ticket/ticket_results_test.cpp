// The ticket's results: the first result ends a ticket still open, a correction adds a newer one,
// materials stay out below build 17, an offline result shows as not uploaded, and the result buttons.
#include <gtest/gtest.h>

#include "data/records/used_item.h"
#include "ui/pages/ticket/ticket_fixture.h"

namespace {

// Results are saved through the page's own saveResult, without the editor. run returns when the
// save has ended, so the store and the page can be checked straight away.
class TicketResultsTest : public TicketUiTest {
  protected:
    // Reads the store, not the page's list; the newest result comes first.
    QList<MedResult> resultsOf(const QString& id) { return run(MedStore::resultsFor(id)); }
    static QList<UsedItem> gauze() {
        UsedItem item;
        item.name = QStringLiteral("Gauze");
        item.amount = QStringLiteral("2");
        return {item};
    }
};

}  // namespace

TEST_F(TicketResultsTest, TheFirstResultEndsAWaitingTicketAndACorrectionAddsANewerOne) {
    const MedAppt a = addTicket(1);
    TicketPage* page = openTicket(a.Id);
    // The spaces at both ends must be gone from the stored text.
    run(page->saveResult(QStringLiteral("  Haemoglobin 13.2  "), std::nullopt, {}));
    std::optional<MedAppt> done = stored(a.Id);
    ASSERT_TRUE(done);
    // The ticket goes from 1 straight to 3 without being called in, and still gets an arrival
    // time.
    EXPECT_EQ(done->Status, 3);
    EXPECT_TRUE(done->ArrivedAt.has_value());
    ASSERT_EQ(page->results().size(), 1);
    EXPECT_EQ(page->results()[0].Text, "Haemoglobin 13.2");

    // Results keep their time to the second: the correction comes a second later.
    QTest::qWait(1100);
    run(page->saveResult(QStringLiteral("Haemoglobin 13.4 (repeated)"), std::nullopt, {}));
    const QList<MedResult> both = resultsOf(a.Id);
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both[0].Text, "Haemoglobin 13.4 (repeated)");
    EXPECT_EQ(both[1].Text, "Haemoglobin 13.2");
    EXPECT_EQ(stored(a.Id)->Status, 3);
    // Keys count from 0 at the newest, so this is the first result, still shown below its
    // correction.
    EXPECT_TRUE(has(QStringLiteral("tkResult-1")));
    // Only the newest can be printed.
    EXPECT_EQ(nav->top()->findChildren<QWidget*>(QStringLiteral("tkPrintResult")).size(), 1);
    EXPECT_TRUE(has(QStringLiteral("tkWhatsApp")));
    shots(QStringLiteral("ticket-results"));
}

TEST_F(TicketResultsTest, AResultOnACancelledOrNoShowTicketKeepsItsStatus) {
    // Saving a result ends only a ticket that is still open; 4 and 5 are ends already and must not
    // turn into 3.
    for (int status : {4, 5}) {
        const MedAppt a = addTicket(status);
        TicketPage* page = openTicket(a.Id);
        run(page->saveResult(QStringLiteral("Late report"), std::nullopt, {}));
        EXPECT_EQ(resultsOf(a.Id).size(), 1) << status;
        EXPECT_EQ(stored(a.Id)->Status, status);
        nav->pop();
        QCoreApplication::processEvents();
    }
}

TEST_F(TicketResultsTest, MaterialsAreSavedOnlyAboveBuildSixteen) {
    for (long long build : {16, 17}) {
        // Set before the page opens and the result is saved. With 16 the result is stored without
        // its materials, with 17 the one item is kept.
        essentials([build](MedEssentials& m) { m.serverBuild = build; });
        const MedAppt a = addTicket(2);
        TicketPage* page = openTicket(a.Id);
        run(page->saveResult(QStringLiteral("Dressing changed"), std::nullopt, gauze()));
        const QList<MedResult> saved = resultsOf(a.Id);
        ASSERT_EQ(saved.size(), 1);
        EXPECT_EQ(UsedItem::parse(saved[0].Used).size(), build > 16 ? 1 : 0) << build;
        nav->pop();
        QCoreApplication::processEvents();
    }
}

TEST_F(TicketResultsTest, AResultSavedOfflineShowsAsNotUploaded) {
    const MedAppt a = addTicket(2);
    // Offline before the save, so the result cannot leave the device and its foot has to say so.
    AppSession::setOffline(true);
    TicketPage* page = openTicket(a.Id);
    run(page->saveResult(QStringLiteral("Chest clear"), std::nullopt, {}));
    EXPECT_TRUE(textOf(QStringLiteral("tkResultFoot-0")).endsWith(" · Not uploaded yet"));
}

TEST_F(TicketResultsTest, WithoutAPhoneThereIsNoWhatsAppButton) {
    MedPatient silent = patient;
    silent.Phone.clear();
    run(MedStore::save(silent));
    // addTicket copies the fixture's patient, which still has its number, so the ticket carries a
    // phone while the stored patient has none. The button must follow the patient's record.
    const MedAppt a = addTicket(3);
    run(MedStore::addResult(a, QStringLiteral("Normal"), std::nullopt, {}));
    openTicket(a.Id);
    // The result is on the screen, so the missing button is due to the phone and not to a missing
    // result.
    EXPECT_TRUE(has(QStringLiteral("tkResult-0")));
    EXPECT_FALSE(has(QStringLiteral("tkWhatsApp")));
}
