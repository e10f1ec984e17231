// Saving the visit editor's form: the close rule, the amendment and cancel reasons, the numbers as
// stored, the prescription, offline work, one outbox entry per save and the record read back from
// the clinic server stand-in.
#include <QTest>

#include "data/local/local_store.h"
#include "nuv_ui/controls/btn.h"
#include "ui/pages/print/print_page.h"
#include "ui/pages/visit/visit_fixture.h"

namespace {

// The "visit" entries the device sent, as their JSON bodies.
QList<nlohmann::ordered_json> visitBodies(testing_support::ClinicServer& server) {
    // Reads the server's log of requests, so the count covers what arrived since that log was last
    // cleared.
    QList<nlohmann::ordered_json> out;
    for (const auto& r : server.requests(QStringLiteral("Med/VisitSave"))) out << r.json();
    return out;
}

}  // namespace

TEST_F(VisitUiTest, ADraftOfANewVisitIsStoredSyncedAndReadBack) {
    VisitPage* page = openVisit();
    // A new visit has its id as soon as the page opens, before anything is stored. It is read now
    // because saving leaves the page.
    const QString id = page->visit().Id;
    tapKey("visitDraft");
    ASSERT_TRUE(closed());
    const auto kept = stored(id);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Status, 0);
    EXPECT_EQ(kept->Complaint, QString());
    // Fields left blank are stored as unset, not as zero.
    EXPECT_FALSE(kept->Pulse || kept->BpSys || kept->WeightKg || kept->TempC);
    EXPECT_FALSE(kept->Rx);
    EXPECT_TRUE(kept->Charges.isEmpty());
    const auto row = onServer(id);
    ASSERT_TRUE(row) << "the sync brings the visit to the server";
    EXPECT_EQ((*row)["PatientId"], patient.Id.toStdString());
    EXPECT_EQ((*row)["Status"], 0);
    // The row can be on the server before the device has handled the reply, so the cleared Dirty
    // mark is waited for separately.
    EXPECT_TRUE(waitFor([&] { return stored(id) && !stored(id)->Dirty; })) << "accepted by the server";
    const auto bodies = visitBodies(server);
    ASSERT_EQ(bodies.size(), 1);
}

TEST_F(VisitUiTest, SavingFollowsTheCloseRuleTheReasonsAndTheNumbersTyped) {
    // Each row opens a new or stored visit, types the complaint, taps one button and answers the
    // prompts in turn. A blank answer and a cancelled prompt end the same way: nothing is stored
    // and the page stays open. Only closing asks for a complaint or diagnosis; a draft goes
    // through without either.
    struct Case {
        const char* name;
        int status;  // the stored visit's, -1 for a new one
        const char* button;
        QString complaint;
        QList<std::optional<QString>> answers;  // prompts answered in turn (none: cancelled)
        bool alert;                             // the close rule stops it
        std::optional<int> storedStatus;        // none: nothing stored
        QString reason;
    };
    const Case cases[] = {
        {"close without complaint or diagnosis", -1, "visitClose", "", {}, true, std::nullopt, ""},
        {"close with a complaint", -1, "visitClose", "fever", {}, false, 1, ""},
        {"draft of a draft skips the rule", 0, "visitDraft", "", {}, false, 0, ""},
        {"amend closed: blank reason",
         1,
         "visitDraft",
         "fever",
         {QStringLiteral("   ")},
         false,
         std::nullopt,
         ""},
        {"amend closed: cancelled prompt", 1, "visitClose", "fever", {std::nullopt}, false, std::nullopt, ""},
        {"amend closed by the draft button",
         1,
         "visitDraft",
         "fever",
         {QStringLiteral(" typo in dose ")},
         false,
         1,
         "typo in dose"},
        {"amend closed by the close button",
         1,
         "visitClose",
         "fever",
         {QStringLiteral("lab came back")},
         false,
         1,
         "lab came back"},
        {"cancel a closed visit",
         1,
         "visitCancel",
         "fever",
         {QStringLiteral("wrong patient")},
         false,
         2,
         "wrong patient"},
        {"cancel: blank reason", 0, "visitCancel", "", {QStringLiteral("")}, false, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sync work from the previous case must end before the log is cleared, or a late request
        // would be counted for this one.
        run(SyncService::waitIdle());
        clearLog();
        // Stays empty for status -1, which makes openVisit start a new visit.
        std::optional<QString> id;
        if (c.status >= 0) id = storeVisit([&](MedVisit& v) { v.Status = c.status; }).Id;
        VisitPage* page = openVisit(id);
        const QString visitId = page->visit().Id;
        typeInto(page, "complaint", c.complaint);
        // Typed in every case to check the numbers on the way: 80.5 is stored as 81, since the
        // pulse is a whole number, and a lone minus sign is stored as no temperature.
        typeInto(page, "vitalPulse", "80.5");
        typeInto(page, "vitalTemp", "-");
        tapKey(c.button);
        for (const auto& a : c.answers) answerPrompt(a);
        if (c.alert) EXPECT_EQ(answerAlert(), L::t("med.vNeedDx"));
        if (!c.storedStatus) {
            // Gives a store or a request that should not happen the time to show itself before its
            // absence is checked.
            QTest::qWait(50);
            EXPECT_EQ(nav->top(), page) << "the screen stays with its form";
            const auto kept = stored(visitId);
            // A new visit must still be missing, which reads as -1; a stored one must keep its old
            // status, so one comparison with the case's status covers both.
            EXPECT_EQ(kept ? kept->Status : -1, c.status);
            EXPECT_EQ(server.count("Med/VisitSave"), 0);
            // The page is still open here, so it is removed by hand to let the next case start
            // from the same screen.
            nav->pop();
            QCoreApplication::processEvents();
            continue;
        }
        ASSERT_TRUE(closed());
        const auto kept = stored(visitId);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->Status, *c.storedStatus);
        EXPECT_EQ(kept->Pulse, std::optional<long long>(81));
        EXPECT_FALSE(kept->TempC) << "a lone sign is no temperature";
        // The visit itself keeps a reason only when it is cancelled. The reason for an amendment,
        // such as "typo in dose", travels in the request body, checked below, and does not end up
        // in this field.
        EXPECT_EQ(kept->CancelReason, *c.storedStatus == 2 ? c.reason : QString());
        ASSERT_TRUE(waitFor([this] { return server.count("Med/VisitSave") >= 1; }));
        const auto bodies = visitBodies(server);
        ASSERT_EQ(bodies.size(), 1) << "one entry per save";
        EXPECT_EQ(bodies[0].value("Reason", std::string("<none>")), c.reason.toStdString());
        const auto row = onServer(visitId);
        ASSERT_TRUE(row);
        EXPECT_EQ((*row)["Status"], *c.storedStatus);
        EXPECT_EQ((*row)["Pulse"], 81);
    }
}

TEST_F(VisitUiTest, OfflineTheVisitIsQueuedAndNotSent) {
    // Set before the page opens, so the whole visit is made offline.
    AppSession::setOffline(true);
    VisitPage* page = openVisit();
    const QString id = page->visit().Id;
    typeInto(page, "complaint", "fever");
    tapKey("visitClose");
    ASSERT_TRUE(closed());
    ASSERT_TRUE(stored(id));
    // Dirty marks a visit the server has not accepted yet; it must stay set as long as nothing is
    // sent.
    EXPECT_TRUE(stored(id)->Dirty);
    // The outbox must hold exactly one entry for this visit, matched by kind and id so that other
    // pending work does not disturb the count.
    const auto pending = run(LocalStore::pending(AppSession::scope()));
    EXPECT_EQ(std::count_if(pending.begin(), pending.end(),
                            [&](const PendingOp& op) { return op.kind == "visit" && op.recordId == id; }),
              1);
    // Leaves time for a sync that should not start, so that the zero below means something.
    QTest::qWait(200);
    EXPECT_EQ(server.count("Med/VisitSave"), 0);
}

TEST_F(VisitUiTest, TheBarIsDisabledWhileTheVisitIsStored) {
    VisitPage* page = openVisit();
    typeInto(page, "complaint", "fever");
    tapKey("visitDraft");
    // The store answers on its worker: the tap has set the page busy before that.
    ASSERT_TRUE(page->busy());
    // The cancel button is not in the list because a visit that has not been stored yet is not
    // offered one.
    for (const char* key : {"visitDraft", "visitClose", "visitPrint"}) {
        auto* b = page->findChild<Btn*>(key);
        ASSERT_TRUE(b) << key;
        EXPECT_FALSE(b->isEnabled()) << key;
    }
    ASSERT_TRUE(closed());
    ASSERT_TRUE(waitFor([this] { return server.count("Med/VisitSave") >= 1; }));
    // After the first request, waits a little longer so that a second one from the same tap would
    // be seen.
    QTest::qWait(100);
    EXPECT_EQ(server.count("Med/VisitSave"), 1);
}

TEST_F(VisitUiTest, AFailedStoreSaysWhyAndKeepsTheForm) {
    VisitPage* page = openVisit();
    typeInto(page, "complaint", "fever");
    auto db = run(LocalStore::db());
    // Makes SQLite refuse the insert: RAISE(ABORT) undoes the statement and hands its text to the
    // caller as the error, which the alert must then show.
    run(db->exec(
        "CREATE TRIGGER refuse_visit BEFORE INSERT ON MedVisit BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    tapKey("visitClose");
    const QString said = answerAlert();
    EXPECT_TRUE(said.contains("disk full")) << said.toStdString();
    EXPECT_EQ(nav->top(), page);
    // The busy mark must be lifted after a failure too, otherwise the buttons would stay disabled
    // and the second try below could not work.
    EXPECT_FALSE(page->busy());
    EXPECT_EQ(page->form().complaint, "fever");
    // With the trigger gone, the same page saves with the text typed before, which shows that the
    // form came through the failure usable.
    run(db->exec("DROP TRIGGER refuse_visit"));
    tapKey("visitClose");
    EXPECT_TRUE(closed());
}

TEST_F(VisitUiTest, PrintingOffersThePrescriptionAndTheReport) {
    VisitPage* page = openVisit();
    typeInto(page, "complaint", "fever");
    tapKey("visitPrint");
    QDialog* sheet = dialog("actionSheet");
    ASSERT_TRUE(sheet);
    // The first entry is the prescription. There are no lines to print, so an alert comes up and
    // the visit page stays on top.
    tapIn(sheet, "sheet-item-0");
    EXPECT_EQ(answerAlert(), L::t("med.rxNothing"));
    EXPECT_EQ(nav->top(), page);
    tapKey("visitPrint");
    // The sheet is looked up again because the earlier pointer belongs to the one already used.
    sheet = dialog("actionSheet");
    ASSERT_TRUE(sheet);
    tapIn(sheet, "sheet-item-1");
    EXPECT_TRUE(waitFor([this, page] { return nav->top() != page; }));
    auto* print = qobject_cast<PrintPage*>(nav->top());
    ASSERT_TRUE(print);
    EXPECT_EQ(print->title(), L::t("med.reportPrint"));
    // The job name carries today's date as eight digits, for example Report-20270115 on 15 January
    // 2027.
    EXPECT_TRUE(print->jobName().contains("Report-" + QDate::currentDate().toString("yyyyMMdd")));
    EXPECT_FALSE(stored(page->visit().Id)) << "printing stores nothing";
}
