// The ticket's charges, bill and payments: who may change the lines, changes applied to the lines as
// stored now and refused once the ticket was billed or ended elsewhere, the bill request and a payment
// followed to the stand-in's bill, the strict reading of amounts and the refusals before billing.
#include <gtest/gtest.h>

#include "core/text/format.h"
#include "data/local/local_store.h"
#include "data/store/med_store_internal.h"
#include "ui/pages/print/print_page.h"
#include "ui/pages/ticket/ticket_fixture.h"
#include "ui/shown_figures.h"

namespace {

class TicketChargesTest : public TicketUiTest {
  protected:
    // Changes the stored row as a pull from another device would, without the page hearing of it.
    void behindThePage(const QString& sql, const QVariantList& args) {
        run(run(LocalStore::db())->exec(sql, args));
        // The row was changed past the store, so what the store holds in memory is dropped;
        // otherwise a later read could return the ticket as it was before the SQL.
        med_store::clearMemory();
    }
    // Gives the texts in their stored order, read from the store and not from the page. A ticket
    // that isn't found gives an empty list, the same as one without charges.
    QList<QString> storedLines(const QString& id) {
        QList<QString> out;
        if (const std::optional<MedAppt> a = stored(id))
            for (const MedCharge& c : a->Charges) out << c.Text;
        return out;
    }
};

}  // namespace

TEST_F(TicketChargesTest, AClinicalOrUnlistedDepartmentsTicketHasNoAddOrRemove) {
    for (const QString dept : {QStringLiteral("gen"), QStringLiteral("xray")}) {
        const MedAppt a = addTicket(1, dept, {charge(1, "Consultation", 1, 150)});
        openTicket(a.Id);
        // Shows that the line itself is drawn, so the missing remove button can't be explained by
        // a missing line.
        EXPECT_TRUE(has(QStringLiteral("tkCharge-0"))) << dept.toStdString();
        EXPECT_FALSE(has(QStringLiteral("tkAddCharge"))) << dept.toStdString();
        EXPECT_FALSE(has(QStringLiteral("tkRemoveCharge-0"))) << dept.toStdString();
        nav->pop();
        QCoreApplication::processEvents();
    }
}

TEST_F(TicketChargesTest, LinesShowTheirQuantityPriceAndDiscount) {
    const MedAppt a =
        addTicket(1, "lab", {charge(2, "Blood count", 1.5, 40), charge(1, "Consultation", 2, 1500, 10)});
    openTicket(a.Id);
    EXPECT_EQ(textOf(QStringLiteral("tkChargeAmount-0")), format::ltrRun("1.5 × 40"));
    EXPECT_EQ(textOf(QStringLiteral("tkChargeAmount-1")), format::ltrRun("2 × 1,500 − 10"));
    // 1.5 × 40 is 60 and 2 × 1,500 − 10 is 2,990, together 3,050. The discount is taken once from
    // the line; taken from each unit, the second line would be 2,980.
    EXPECT_EQ(textOf(QStringLiteral("tkChargesTotal")), "Charges total: 3,050");
    EXPECT_TRUE(has(QStringLiteral("tkRemoveCharge-1")));
}

TEST_F(TicketChargesTest, InArabicEachLineAndTheTicketsTimeReadAsEntered) {
    const MedAppt a =
        addTicket(1, "lab", {charge(2, "Blood count", 1.5, 40), charge(1, "Consultation", 2, 1500, 10)});
    settleSync();
    // Read after the sync has settled and required to be at least 1, because the number becomes
    // one of the figures searched for below.
    const long long fileNo = run(MedStore::get(patient.Id))->FileNo;
    ASSERT_GE(fileNo, 1);
    // Language and direction are switched before the ticket opens, so the page is built in Arabic
    // from the start.
    run(L::setLang(QStringLiteral("ar")));
    window.setLayoutDirection(Qt::RightToLeft);
    TicketPage* page = openTicket(a.Id);
    // In right-to-left text, numbers separated by signs and spaces can be drawn in another order,
    // so that a price and a discount change places. Each figure must therefore read back from the
    // screen as it was entered.
    const QStringList figures{QStringLiteral("1.5 × 40"), QStringLiteral("2 × 1,500 − 10"),
                              format::ymdHm(a.StartAt), QStringLiteral("#") + QString::number(fileNo)};
    // The body is drawn again once the ticket's lists are in.
    waitFor([&] { return shown_figures::readBack(page, figures[0]) != QStringLiteral("<not shown>"); });
    for (const QString& figure : figures) {
        SCOPED_TRACE(figure.toStdString());
        EXPECT_EQ(shown_figures::readBack(page, figure).toStdString(), figure.toStdString());
    }
    shots(QStringLiteral("figures"));
}

TEST_F(TicketChargesTest, AnAddedServiceJoinsTheLinesAsTheyAreStoredNow) {
    const MedAppt a = addTicket(1, "lab", {charge(0, "Home visit", 1, 50)});
    // Offline from before the ticket opens, so no sync can bring the page the line that is about
    // to be added behind it.
    AppSession::setOffline(true);
    TicketPage* page = openTicket(a.Id);
    // Another device added a line meanwhile.
    behindThePage(
        "UPDATE MedAppt SET ChargesJson = ? WHERE Id = ?",
        {MedCharge::jsonOf({charge(0, "Home visit", 1, 50), charge(0, "Urgent fee", 1, 20)}), a.Id});
    const int loads = page->loads();
    tapKey(QStringLiteral("tkAddCharge"));
    QDialog* picker = dialog(QStringLiteral("feesPicker"));
    ASSERT_NE(picker, nullptr);
    // This card is the service "Blood count", as the stored lines show afterwards.
    tapIn(picker, QStringLiteral("feeCard-2"));
    tapIn(picker, QStringLiteral("chPickAdd"));
    ASSERT_TRUE(waitFor([page] { return page->appt() && page->appt()->Charges.size() == 3; }));
    // The new service goes after both stored lines. Saving the page's own list plus the new line
    // would have lost "Urgent fee".
    EXPECT_EQ(storedLines(a.Id), QList<QString>({"Home visit", "Urgent fee", "Blood count"}));
    EXPECT_TRUE(has(QStringLiteral("tkCharge-2")));
}

TEST_F(TicketChargesTest, AChargeChangeIsRefusedOnceTheTicketWasBilledQueuedOrEndedElsewhere) {
    // Four ways a ticket closes to charge changes: it has a bill number, its bill is waiting to be
    // sent, or its status became no-show (4) or cancelled (5).
    const QList<std::pair<const char*, QString>> cases{
        {"billed", "UPDATE MedAppt SET BillIid = 41 WHERE Id = ?"},
        {"queued", "UPDATE MedAppt SET BillQueued = 1 WHERE Id = ?"},
        {"no-show", "UPDATE MedAppt SET Status = 4 WHERE Id = ?"},
        {"cancelled", "UPDATE MedAppt SET Status = 5 WHERE Id = ?"},
    };
    for (const auto& [what, sql] : cases) {
        const MedAppt a =
            addTicket(1, "lab", {charge(2, "Blood count", 1, 40), charge(0, "Urgent fee", 1, 20)});
        TicketPage* page = openTicket(a.Id);
        // Done after the page has drawn its remove buttons, so the tap is possible although the
        // stored ticket no longer allows it.
        behindThePage(sql, {a.Id});
        // Noted before the tap, so that the reload following the refusal counts as a new one.
        const int loads = page->loads();
        tapKey(QStringLiteral("tkRemoveCharge-0"));
        EXPECT_EQ(answerAlert(), "This appointment was changed on another device. Check the updated list.")
            << what;
        EXPECT_TRUE(reloaded(page, loads)) << what;
        EXPECT_EQ(storedLines(a.Id), QList<QString>({"Blood count", "Urgent fee"})) << what;
        // The reload has brought in the ticket's new state, and the remove button is gone with it.
        EXPECT_FALSE(has(QStringLiteral("tkRemoveCharge-0"))) << what;
        nav->pop();
        QCoreApplication::processEvents();
    }
}

TEST_F(TicketChargesTest, RemovingTakesTheShownLineWhereverItNowStands) {
    const MedAppt a = addTicket(1, "lab", {charge(2, "Blood count", 1, 40), charge(0, "Urgent fee", 1, 20)});
    // No sync cycle, whose notices would show the page the new lines before the tap.
    AppSession::setOffline(true);
    openTicket(a.Id);
    // "Home visit" is put in front, which moves "Blood count" from position 0 to 1 while the page
    // still shows it at 0. Removing by position alone would delete "Home visit".
    behindThePage("UPDATE MedAppt SET ChargesJson = ? WHERE Id = ?",
                  {MedCharge::jsonOf({charge(0, "Home visit", 1, 50), charge(2, "Blood count", 1, 40),
                                      charge(0, "Urgent fee", 1, 20)}),
                   a.Id});
    tapKey(QStringLiteral("tkRemoveCharge-0"));
    ASSERT_TRUE(waitFor([&] { return storedLines(a.Id).size() == 2; }));
    EXPECT_EQ(storedLines(a.Id), QList<QString>({"Home visit", "Urgent fee"}));
}

TEST_F(TicketChargesTest, TheBillAndAPaymentReachTheServersBill) {
    const MedAppt a = addTicket(1, "lab", {charge(2, "Blood count", 1, 100)});
    settleSync();
    TicketPage* page = openTicket(a.Id);
    // There is nothing to pay against before the bill exists.
    EXPECT_FALSE(has(QStringLiteral("tkPay")));
    tapKey(QStringLiteral("tkBill"));
    EXPECT_EQ(answerConfirm(true),
              "Issue an invoice for 100 to the patient's account? Charges can't change afterwards unless the "
              "invoice is cancelled in TarvexWeb.");
    // The bill request is synced before the screen reads the ticket again, so the server's number shows.
    ASSERT_TRUE(waitFor([page] { return page->appt() && page->appt()->BillIid > 0; }));
    // Looked up on the server's side by clinic and ticket, so the number on the page is compared
    // with the bill really made there.
    const std::optional<testing_support::ClinicBills::Bill> bill = standIn.bills().bill("clinic-a", a.Id);
    ASSERT_TRUE(bill);
    EXPECT_EQ(page->appt()->BillIid, bill->iid);
    EXPECT_FALSE(has(QStringLiteral("tkAddCharge")));
    EXPECT_FALSE(has(QStringLiteral("tkBill")));

    tapKey(QStringLiteral("tkPay"));
    // The helper returns the question and the text that stood in the field before typing: the
    // amount due is offered as the starting value.
    const auto [message, initial] = answerPrompt("12 kg");
    EXPECT_EQ(message, "Amount received (due 100)");
    EXPECT_EQ(initial, "100");
    EXPECT_EQ(answerAlert(), "Amount: type an amount such as 50,000 or 12.5.");
    // Asked again with what was typed; fifteen hundred is more than is due.
    EXPECT_EQ(answerPrompt("1,500").second, "12 kg");
    EXPECT_EQ(answerAlert(), "The amount is more than what is due (100).");
    // Gives a payment recorded by mistake time to appear before the amount is compared with 0.
    QTest::qWait(50);
    EXPECT_EQ(page->appt()->PendingPaid, 0);

    const int loads = page->loads();
    tapKey(QStringLiteral("tkPay"));
    answerPrompt("40");
    ASSERT_TRUE(reloaded(page, loads));
    // The payment has to arrive at the server, matched by ticket and amount; the page's reload
    // alone would only prove that it was stored here.
    EXPECT_TRUE(waitFor([&] {
        for (const auto& p : standIn.bills().payments("clinic-a"))
            if (QString::fromStdString(p.value("visitId", "")) == a.Id && p.value("amount", 0.0) == 40)
                return true;
        return false;
    }));
    // A second sync brings back the bill with the payment counted, and the explicit load makes the
    // page read it: 100 − 40 leaves 60.
    settleSync();
    run(page->load());
    EXPECT_EQ(textOf(QStringLiteral("tkBillState")),
              QString("Invoice no. %1 · Amount 100 · Paid 40 · Due 60").arg(bill->iid));
    shots(QStringLiteral("ticket-billed"));
}

TEST_F(TicketChargesTest, APaymentRisesAtOnceEvenOffline) {
    const MedAppt a = addTicket(1, "lab", {charge(2, "Blood count", 1, 100)});
    TicketPage* page = openTicket(a.Id);
    tapKey(QStringLiteral("tkBill"));
    answerConfirm(true);
    ASSERT_TRUE(waitFor([page] { return page->appt() && page->appt()->BillIid > 0; }));
    // Only now, after the bill number has arrived, so that the payment alone remains waiting.
    AppSession::setOffline(true);
    tapKey(QStringLiteral("tkPay"));
    // Slightly more than the 100 due, yet not refused: the amount is taken as 100, and the
    // comparison below is exact.
    answerPrompt("100.004");
    ASSERT_TRUE(waitFor([page] { return page->appt() && page->appt()->PendingPaid == 100; }));
    EXPECT_DOUBLE_EQ(stored(a.Id)->PendingPaid, 100);
    // Nothing is due any more, counting the payment not yet uploaded, so the pay button goes.
    EXPECT_FALSE(has(QStringLiteral("tkPay")));
    EXPECT_TRUE(textOf(QStringLiteral("tkBillState")).endsWith("Due 0 · Not uploaded yet"));
}

TEST_F(TicketChargesTest, BillingIsRefusedWithoutAFileWithoutChargesAndOfflineWhenOnlineOnly) {
    struct Case {
        const char* what;
        bool withPatient;
        QList<MedCharge> charges;
        // Sets two things at once: the clinic's online-only rule and the session's offline state.
        // Only the last case has them on.
        bool onlineOnlyOffline;
        const char* told;
    };
    // A line priced at 0 is treated like having no charges at all and gets the same message.
    const QList<Case> cases{
        {"no file",
         false,
         {charge(2, "Blood count", 1, 100)},
         false,
         "The patient has no card: register it first for a result or a bill."},
        {"no charges", true, {}, false, "The referral has no charges: add the service first."},
        {"nothing to pay",
         true,
         {charge(0, "Free check", 1, 0)},
         false,
         "The referral has no charges: add the service first."},
        {"online only, offline",
         true,
         {charge(2, "Blood count", 1, 100)},
         true,
         "Issuing an invoice in Saudi Arabia needs a connection: the server signs it and reports it to ZATCA "
         "at "
         "issue. The visit and its charges are saved — issue the invoice once you are back online."},
    };
    for (const Case& c : cases) {
        const MedAppt a = addTicket(1, "lab", c.charges, std::nullopt, c.withPatient);
        openTicket(a.Id);
        // Set in every round, also to false, so that the rule from one case doesn't reach the
        // next.
        essentials([&c](MedEssentials& m) { m.billOnlineOnly = c.onlineOnlyOffline; });
        AppSession::setOffline(c.onlineOnlyOffline);
        tapKey(QStringLiteral("tkBill"));
        EXPECT_EQ(answerAlert(), QString::fromUtf8(c.told)) << c.what;
        // Refused before any question.
        EXPECT_FALSE(dialogOpen(QStringLiteral("confirm"))) << c.what;
        // A refusal must leave no bill request behind that a later sync would send.
        EXPECT_FALSE(stored(a.Id)->BillQueued) << c.what;
        AppSession::setOffline(false);
        nav->pop();
        QCoreApplication::processEvents();
    }
}

TEST_F(TicketChargesTest, AClinicBillingOnlineOnlyOpensTheInvoiceOnceTheBillNumberArrived) {
    // The rule is set before the ticket opens, and the session stays online, so billing is
    // allowed.
    essentials([](MedEssentials& m) { m.billOnlineOnly = true; });
    const MedAppt a = addTicket(1, "lab", {charge(2, "Blood count", 1, 100)});
    TicketPage* page = openTicket(a.Id);
    tapKey(QStringLiteral("tkBill"));
    answerConfirm(true);
    // No further tap is made: confirming the bill leads to the print screen by itself. The ticket
    // page stays below it, which is why its appt() can still be read.
    ASSERT_TRUE(waitFor([this] { return qobject_cast<PrintPage*>(nav->top()) != nullptr; }));
    ASSERT_TRUE(page->appt());
    // The number has to be there by the time the print screen opens, as the invoice is issued by
    // the server.
    EXPECT_GT(page->appt()->BillIid, 0);
    EXPECT_EQ(static_cast<PrintPage*>(nav->top())->title(), "Print invoice");
}
