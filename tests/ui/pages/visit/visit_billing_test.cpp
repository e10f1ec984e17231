// The visit editor's bill and payments: the question before issuing, the visit saved first when it
// must be, the outbox, the invoice number and paid amount read back from the stand-in once the
// awaited sync ends, a held sync, payments by the amount typed, printing, and an online-only clinic
// that is offline.
#include <QElapsedTimer>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "core/text/amount_text.h"
#include "nuv_ui/theme/c.h"
#include "ui/nav/veil_hold.h"
#include "ui/pages/print/print_page.h"
#include "ui/pages/visit/visit_charges_fixture.h"

namespace {

QString payloadOf(const PendingOp& op) {
    return op.payloadJson;
}

}  // namespace

class VisitBillingTest : public VisitChargesUiTest {
  protected:
    // The patient holds a policy of the stand-in's company c1 (20 % for the patient; the blood
    // count needs its approval), on this device and on the stand-in.
    void insurePatient() {
        InsCover cover;
        cover.id = "p1";
        cover.compId = "c1";
        cover.memberNo = "M-77";
        patient.Covers = {cover};
        run(MedStore::save(patient));
        run(SyncService::trySync());
        run(SyncService::waitIdle());
        clearLog();
    }
    // Issues from the open editor: the question's text, answered yes or no.
    QString issue(bool yes) {
        // Works only when a confirmation follows the tap. Where an alert or a prompt comes
        // instead, the tests tap the button themselves. The text is returned for either answer.
        tapKey("billIssue");
        return answerConfirm(yes);
    }
    void waitDone(VisitPage* page) {
        EXPECT_TRUE(waitFor([page] { return !page->billing()->acting(); }));
        // The last step of the flow may leave redraws and deletions waiting in the event queue.
        // They run here, so the checks that follow see the final widgets.
        QCoreApplication::processEvents();
    }
};

TEST_F(VisitBillingTest, TheQuestionBeforeIssuingNamesThePartsOrWhyThereIsNothingToIssue) {
    struct Case {
        const char* name;
        QList<MedCharge> charges;
        bool insured;
        QString approval;
        QString question;  // empty: an alert with "med.billNoCharges" instead
    };
    // The charges come to 150 + 40 = 190. The patient bears 20 percent, 38, and the company the
    // other 152.
    const QString companyAsk = L::f("ins.billAsk", {"152", "38"});
    // Having no lines and having lines that come to nothing (40 less a discount of 40) are treated
    // alike: there is nothing to issue. The approval changes only the added warning, not the
    // parts.
    const Case cases[] = {
        {"no charges", {}, false, "", ""},
        {"lines net to 0", {charge(0, "Dressing", 1, 40, 40)}, false, "", ""},
        {"cash",
         {charge(1, "Consultation", 1, 150), charge(2, "Blood count", 1, 40)},
         false,
         "",
         L::f("med.billAsk", {"190"})},
        {"insured, approval missing",
         {charge(1, "Consultation", 1, 150), charge(2, "Blood count", 1, 40)},
         true,
         "",
         companyAsk + "\n\n" + L::t("ins.noApproval")},
        {"insured, approval typed",
         {charge(1, "Consultation", 1, 150), charge(2, "Blood count", 1, 40)},
         true,
         "A-55",
         companyAsk},
    };
    // The patient is insured for all the rows, so the cash row has to move the payer away from the
    // policy before it asks.
    insurePatient();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MedVisit v = chargedVisit(c.charges);
        VisitPage* page = openCharges(v.Id);
        // A stored visit of an insured patient starts with the policy as its payer.
        if (c.insured) {
            tapKey("payIns");
            ASSERT_TRUE(waitFor([page] { return page->visit().PayCover == "p1"; }));
            if (!c.approval.isEmpty()) typeInto(page, "payApproval", c.approval);
        } else if (find("payCash")) {
            tapKey("payCash");
            ASSERT_TRUE(waitFor([page] { return page->visit().PayCover.isEmpty(); }));
        }
        reveal(page);
        tapKey("billIssue");
        if (c.question.isEmpty()) {
            EXPECT_EQ(answerAlert(), L::t("med.billNoCharges"));
        } else {
            // Answered no: the question must leave no trace, neither a queued bill nor a saved
            // visit.
            EXPECT_EQ(answerConfirm(false), c.question);
        }
        waitDone(page);
        EXPECT_TRUE(outbox("bill").isEmpty()) << "nothing queued";
        EXPECT_TRUE(outbox("visit").isEmpty()) << "nothing saved";
        EXPECT_TRUE(offered("billIssue"));
        nav->pop();
        closeDialogs();
    }
}

TEST_F(VisitBillingTest, TheVisitIsSavedFirstWhenItMustBeAndTheBillQueuedOnce) {
    struct Case {
        const char* name;
        int status;  // -1: a new visit
        bool changeCharges;
        std::optional<QString> reason;  // the amendment prompt's answer; none: not asked
        bool saved, queued;
        int storedStatus;
    };
    // A new visit or a draft is saved even when nothing changed, while a closed visit is saved
    // only when its charges did. A blank reason stops both steps, so the old charges stay and no
    // bill is queued.
    const Case cases[] = {
        {"new visit", -1, true, std::nullopt, true, true, 0},
        {"draft, unchanged", 0, false, std::nullopt, true, true, 0},
        {"closed, unchanged", 1, false, std::nullopt, false, true, 1},
        {"closed, changed, reason given", 1, true, "late fee", true, true, 1},
        {"closed, changed, blank reason", 1, true, "   ", false, false, 1},
    };
    AppSession::setOffline(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<QString> id;
        if (c.status >= 0) id = chargedVisit({charge(1, "Consultation", 1, 150)}, c.status, false).Id;
        clearLog();
        // Preparing the visit can leave entries of its own in the outbox. They are dropped, so
        // that what is counted later comes from issuing alone.
        for (const PendingOp& op : run(LocalStore::pending(AppSession::scope())))
            run(MedStore::dropPending(op));
        VisitPage* page = openCharges(id);
        const QString visitId = page->visit().Id;
        EXPECT_EQ(textOf("header-title"), c.status < 0 ? "New visit" : "Visit");
        if (c.changeCharges) {
            if (c.status < 0) {
                // A failed assertion inside the helper ends only the helper. This check ends the
                // test too, instead of going on with a visit that has no charge.
                ASSERT_NO_FATAL_FAILURE(addFirstService(page));
                ASSERT_TRUE(find<Field>("chPrice-0"));
            }
            typeInto(page, "chPrice-0", "200");
        }
        // The question already counts the price typed but not yet saved: 200 after the change, 150
        // without it.
        EXPECT_EQ(issue(true), L::f("med.billAsk", {c.changeCharges ? "200" : "150"}));
        if (c.reason) {
            QDialog* asking = dialog("prompt");
            ASSERT_TRUE(asking);
            EXPECT_EQ(promptMessage(asking), L::t("med.vAmendPrompt"));
            answerPrompt(c.reason);
        }
        waitDone(page);
        EXPECT_FALSE(dialogOpen("prompt")) << "no reason asked";
        QList<QString> kinds;
        for (const PendingOp& op : run(LocalStore::pending(AppSession::scope())))
            if (op.recordId == visitId || op.kind == "bill") kinds << op.kind;
        QList<QString> expected;
        if (c.saved) expected << "visit";
        if (c.queued) expected << "bill";
        // The comparison is by order: the visit has to stand before the bill that names it, so
        // that it is uploaded first.
        EXPECT_EQ(kinds, expected);
        const auto kept = stored(visitId);
        if (c.saved || c.status >= 0) {
            ASSERT_TRUE(kept);
            EXPECT_EQ(kept->Status, c.storedStatus) << "a draft stays a draft";
            EXPECT_EQ(kept->BillQueued, c.queued);
            // With a blank reason the typed 200 stays in the editor only, and the stored visit
            // keeps 150.
            EXPECT_DOUBLE_EQ(kept->chargesTotal(), c.saved && c.changeCharges ? 200 : 150);
        } else {
            EXPECT_FALSE(kept);
        }
        if (c.queued) {
            const QList<PendingOp> bills = outbox("bill", visitId);
            ASSERT_EQ(bills.size(), 1);
            EXPECT_EQ(payloadOf(bills[0]), "{\"VisitId\":\"" + visitId + "\"}");
            EXPECT_EQ(textOf("billState"), "Invoice waiting to upload (issued on sync).");
            EXPECT_FALSE(offered("billIssue"));
            EXPECT_TRUE(offered("billPay"));
            // Once a bill is queued its amounts are fixed, so the price can no longer be typed
            // over.
            EXPECT_TRUE(field("chPrice-0")->line()->isReadOnly());
            // A second bill of the visit replaces the first in the outbox.
            MedVisit again = page->visit();
            run(MedStore::queueBill(again));
            EXPECT_EQ(outbox("bill", visitId).size(), 1);
        }
        // After a refused reason the change is still unsaved, so this holds only for the rows that
        // saved.
        EXPECT_FALSE(page->edited() && c.saved) << "what was saved is no unsaved change";
        // Once stored, the editor is that stored visit's, a new one's included.
        EXPECT_EQ(textOf("header-title"), c.saved || c.status >= 0 ? "Visit" : "New visit");
        if (c.status < 0) EXPECT_EQ(textOf("visitStatus"), "Draft") << "a stored draft";
        nav->pop();
        closeDialogs();
    }
}

TEST_F(VisitBillingTest, APolicyAndItsApprovalGoWithTheBill) {
    insurePatient();
    AppSession::setOffline(true);
    const MedVisit v =
        chargedVisit({charge(1, "Consultation", 1, 150), charge(2, "Blood count", 1, 40)}, 0, false);
    VisitPage* page = openCharges(v.Id);
    tapKey("payIns");
    ASSERT_TRUE(waitFor([page] { return page->visit().PayCover == "p1"; }));
    reveal(page);
    // The spaces around the number are meant to be lost: the payload below carries the bare A-55.
    typeInto(page, "payApproval", " A-55 ");
    EXPECT_EQ(issue(true), L::f("ins.billAsk", {"152", "38"}));
    waitDone(page);
    const QList<PendingOp> bills = outbox("bill", v.Id);
    ASSERT_EQ(bills.size(), 1);
    EXPECT_EQ(payloadOf(bills[0]),
              "{\"VisitId\":\"" + v.Id + "\",\"CoverId\":\"p1\",\"ApprovalNo\":\"A-55\"}");
}

TEST_F(VisitBillingTest, APayerChosenOnANewVisitHoldsUntilTheBillStoresIt) {
    struct Case {
        const char* name;
        QStringList taps;  // the payer panel's segments, in order
        QString cover;     // the payer the panel, the question, the bill and the row then name
        QString question;
        QString payload;  // after the visit's id
    };
    // The service costs 150, so the patient's 20 percent is 30 and the company's part 120. For
    // cash the payload ends right after the visit's id, with no CoverId at all, not an empty one.
    const Case cases[] = {
        {"cash", {"payCash"}, "", L::f("med.billAsk", {"150"}), "}"},
        {"cash, then insurance",
         {"payCash", "payIns"},
         "p1",
         L::f("ins.billAsk", {"120", "30"}),
         ",\"CoverId\":\"p1\"}"},
    };
    insurePatient();
    AppSession::setOffline(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VisitPage* page = openCharges();
        const QString visitId = page->visit().Id;
        ASSERT_NO_FATAL_FAILURE(addFirstService(page));
        reveal(page);
        for (const QString& key : c.taps) {
            // The segment on screen: the panel's redraw after the last choice may keep its old
            // parts, hidden, until they are deleted.
            QWidget* segment = visible<QWidget>(key);
            ASSERT_TRUE(segment) << key.toStdString();
            QTest::mouseClick(segment, Qt::LeftButton, {}, segment->rect().center());
            const QString want = key == "payIns" ? QStringLiteral("p1") : QString();
            // The cover alone would not show that the tap was taken up, since it can already have
            // the wanted value by default. PayManual tells a choice from a default.
            ASSERT_TRUE(waitFor([page, want] {
                return page->visit().PayManual && page->visit().PayCover == want;
            })) << key.toStdString();
        }
        EXPECT_FALSE(stored(visitId)) << "the choice alone stores nothing";
        EXPECT_EQ(visible<QWidget>("payPolicy") != nullptr, !c.cover.isEmpty());
        if (!c.cover.isEmpty()) {
            // Drawn again in each language, the editor still shows the held policy.
            chargesShots("new-visit-insured");
            EXPECT_NE(visible<QWidget>("payPolicy"), nullptr);
        }
        reveal(page);
        EXPECT_EQ(issue(true), c.question);
        waitDone(page);
        const auto kept = stored(visitId);
        ASSERT_TRUE(kept);
        // The payer was held in the editor only. It reaches the store because issuing saves the
        // new visit first.
        EXPECT_EQ(kept->PayCover, c.cover);
        EXPECT_TRUE(kept->PayManual);
        const QList<PendingOp> bills = outbox("bill", visitId);
        ASSERT_EQ(bills.size(), 1);
        EXPECT_EQ(payloadOf(bills[0]), "{\"VisitId\":\"" + visitId + "\"" + c.payload);
        nav->pop();
        closeDialogs();
    }
}

TEST_F(VisitBillingTest, ANewVisitOfAnInsuredPatientShowsAndBillsTheDefaultPolicyUntilOneIsChosen) {
    insurePatient();
    VisitPage* page = openCharges();
    const QString visitId = page->visit().Id;
    ASSERT_NO_FATAL_FAILURE(addFirstService(page));
    reveal(page);
    // Nobody chose a payer: the first save sends the bill to the patient's policy, and the panel
    // says so before it.
    EXPECT_NE(visible<QWidget>("payPolicy"), nullptr);
    EXPECT_EQ(textOf("payCompShare"), "120");
    EXPECT_EQ(textOf("payPatShare"), "30");
    chargesShots("new-visit-default-payer");
    reveal(page);
    EXPECT_EQ(issue(true), L::f("ins.billAsk", {"120", "30"}));
    waitDone(page);
    const auto kept = stored(visitId);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->PayCover, "p1");
    // The policy is stored with the visit, but PayManual stays false: a default that was billed is
    // not turned into a choice.
    EXPECT_FALSE(kept->PayManual);
    const auto issued = standIn.bills().bill("clinic-a", visitId);
    ASSERT_TRUE(issued);
    EXPECT_EQ(issued->compId, "c1");
    EXPECT_DOUBLE_EQ(issued->ins, 120);
    EXPECT_EQ(page->visit().BillComp, "c1");
}

TEST_F(VisitBillingTest, OnlineTheInvoiceNumberAndThePaymentShowOnceTheSyncEnds) {
    const MedVisit v = chargedVisit({charge(1, "Consultation", 1, 100)});
    VisitPage* page = openCharges(v.Id);
    EXPECT_EQ(issue(true), L::f("med.billAsk", {"100"}));
    waitDone(page);
    const auto issued = standIn.bills().bill("clinic-a", v.Id);
    ASSERT_TRUE(issued);
    // The server gives the number, so the expected line is built from what it issued instead of
    // from a fixed one.
    const QString no = QString::number(issued->iid);
    EXPECT_EQ(textOf("billState"), "Invoice no. " + no + " · Amount 100 · Paid 0 · Due 100");
    EXPECT_EQ(page->visit().BillIid, issued->iid);
    EXPECT_TRUE(offered("billPay"));
    EXPECT_TRUE(offered("billPrint"));
    EXPECT_TRUE(outbox("bill").isEmpty());
    chargesShots("billed");
    // Kept to compare the widget itself later: a button made anew after the first payment would
    // have another address.
    Btn* const payButton = visible<Btn>("billPay");
    tapKey("billPay");
    QDialog* asking = dialog("prompt");
    ASSERT_TRUE(asking);
    EXPECT_EQ(promptMessage(asking), "Amount received (due 100)");
    // The prompt starts with the whole due filled in, so paying everything takes a single OK.
    EXPECT_EQ(asking->findChild<Field*>("prompt-field")->text(), "100");
    answerPrompt("40");
    waitDone(page);
    EXPECT_EQ(textOf("billState"), "Invoice no. " + no + " · Amount 100 · Paid 40 · Due 60");
    EXPECT_EQ(visible<Btn>("billPay"), payButton) << "the buttons are kept, not made again, while still due";
    EXPECT_TRUE(tappable("billPay"));
    EXPECT_EQ(standIn.bills().payments("clinic-a").size(), 1);
    tapKey("billPay");
    answerPrompt("60");
    waitDone(page);
    EXPECT_EQ(textOf("billState"), "Invoice no. " + no + " · Amount 100 · Paid 100 · Due 0");
    EXPECT_FALSE(offered("billPay")) << "nothing left to pay";
    EXPECT_EQ(find<KitText>("billState")->style().color, C::mean(0xFF1E9E6A)) << "settled shows green";
    chargesShots("paid");
}

TEST_F(VisitBillingTest, ThePayerPanelFollowsTheBillButNotEachStepOfAPayment) {
    insurePatient();
    const MedVisit v = chargedVisit({charge(1, "Consultation", 1, 150)});
    // Issued offline, the bill has no number yet and the panel shows it as waiting. The later
    // payment then has a queued bill to carry along.
    AppSession::setOffline(true);
    VisitPage* page = openCharges(v.Id);
    EXPECT_EQ(issue(true), L::f("ins.billAsk", {"120", "30"}));
    waitDone(page);
    reveal(page);
    EXPECT_NE(visible<QWidget>("payQueued"), nullptr) << "the bill waits to upload";
    // Online again, a payment's sync uploads the bill too: the panel turns to the issued bill.
    AppSession::setOffline(false);
    tapKey("billPay");
    answerPrompt("10");
    waitDone(page);
    EXPECT_GT(page->visit().BillIid, 0);
    EXPECT_EQ(visible<QWidget>("payQueued"), nullptr);
    ASSERT_NE(visible<QWidget>("payBilledIns"), nullptr);
    EXPECT_EQ(textOf("payBilledIns"), "120");
    // A QPointer turns null when its widget is deleted, so a newly drawn panel cannot pass for the
    // old one even if it gets the same address.
    const QPointer<QWidget> drawn = visible<QWidget>("payerPanel");
    ASSERT_TRUE(drawn);
    // Another payment changes nothing the panel shows: it stays as it was drawn.
    reveal(page);
    tapKey("billPay");
    answerPrompt("5");
    waitDone(page);
    EXPECT_TRUE(textOf("billState").contains("Paid 15")) << textOf("billState").toStdString();
    EXPECT_EQ(visible<QWidget>("payerPanel"), drawn.data());
    EXPECT_EQ(textOf("payBilledIns"), "120");
}

TEST_F(VisitBillingTest, ThePromptsVeilGoesOnceThePaymentAndItsSyncAreUnderWay) {
    const MedVisit v = chargedVisit({charge(1, "Consultation", 1, 100)});
    VisitPage* page = openCharges(v.Id);
    issue(true);
    waitDone(page);
    const QString no = QString::number(page->visit().BillIid);
    reveal(page);
    tapKey("billPay");
    QDialog* asking = dialog("prompt");
    ASSERT_TRUE(asking);
    // The prompt's: the confirmation's may still wait to be deleted.
    QPointer<QWidget> veil;
    // Barriers share one object name, and one that has been closed is hidden, so visibility picks
    // out the prompt's.
    for (QWidget* w : window.findChildren<QWidget*>(QStringLiteral("dialog-barrier")))
        if (w->isVisible()) veil = w;
    ASSERT_TRUE(veil);
    // Where the flow stands as the window repaints without the veil.
    struct Seen : QObject {
        VisitPage* page = nullptr;
        QElapsedTimer sinceOk;
        bool gone = false, awaiting = false;
        qint64 afterMs = 0;
        // The state is noted at the moment the veil hides, because the flow moves on before the
        // test body could look. Only the first hide counts, and returning false lets the event go
        // on to the veil as usual.
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Hide && !gone) {
                gone = true;
                awaiting = page->billing()->awaiting();
                afterMs = sinceOk.elapsed();
            }
            return false;
        }
    } seen;
    seen.page = page;
    veil->installEventFilter(&seen);
    // The server takes its time with the payment, as a slow line would.
    server.inject("Med/VisitPay",
                  {ClinicFault::Kind::Delay, "", true, 0, std::chrono::milliseconds(1500), 1});
    asking->findChild<Field*>("prompt-field")->setText("40");
    QWidget* ok = asking->findChild<QWidget*>("prompt-ok");
    // Started right before the click, so afterMs is the time the veil stayed after OK.
    seen.sinceOk.start();
    QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
    EXPECT_FALSE(asking->isVisible()) << "closes on OK";
    // Handed back at once (where to is the dialogs' own concern), not kept by the veil.
    EXPECT_TRUE(window.focusWidget());
    EXPECT_NE(window.focusWidget(), veil.data());
    // Hiding the dialog and lifting the veil are separate steps. Right after the click the dialog
    // is gone and the veil is still there.
    EXPECT_FALSE(seen.gone) << "veiled until the answer is taken up";
    ASSERT_TRUE(waitFor([&seen] { return seen.gone; }));
    // Unless the veil's time ran out first, the repaint runs while the sync is answered.
    if (seen.afterMs < VeilHold::kMaxMs) EXPECT_TRUE(seen.awaiting);
    // The line follows the queued money while the server has it still.
    EXPECT_TRUE(waitFor([this, no] {
        return textOf("billState") ==
               "Invoice no. " + no + " · Amount 100 · Paid 40 · Due 60 · Not uploaded yet";
    }));
    EXPECT_TRUE(page->billing()->awaiting());
    waitDone(page);
    EXPECT_EQ(textOf("billState"), "Invoice no. " + no + " · Amount 100 · Paid 40 · Due 60");
    EXPECT_EQ(standIn.bills().payments("clinic-a").size(), 1);
}

TEST_F(VisitBillingTest, APaymentTakesTheTypedAmountUpToTheDueAndOfflineWaitsToUpload) {
    struct Case {
        const char* name;
        std::optional<QString> typed;
        std::optional<double> queued;  // the one payment queued
        QString alert;
    };
    // 100.004 passes the half-cent limit and is then queued as 100, the due itself. 100.01 is
    // refused with an alert and the flow ends, while an unreadable text is asked for again. Zero,
    // blank and cancelled end quietly.
    const Case cases[] = {
        {"the due", "100", 100, ""},
        {"the due and a fraction of a cent", "100.004", 100, ""},
        {"a cent more", "100.01", std::nullopt, "The amount is more than what is due (100)."},
        {"zero", "0", std::nullopt, ""},
        {"unreadable: told, asked again and cancelled", "abc", std::nullopt,
         "Amount: type an amount such as 50,000 or 12.5."},
        {"blank", "  ", std::nullopt, ""},
        {"cancelled", std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppSession::setOffline(false);
        MedVisit v = chargedVisit({charge(1, "Consultation", 1, 100)});
        bill(v);
        // The bill was made online so that the visit has an invoice number. The payment is then
        // typed offline and stays queued.
        AppSession::setOffline(true);
        VisitPage* page = openCharges(v.Id);
        const QString no = QString::number(page->visit().BillIid);
        tapKey("billPay");
        answerPrompt(c.typed);
        if (!c.alert.isEmpty()) EXPECT_EQ(answerAlert(), c.alert);
        // A text that is no amount is asked for again.
        if (c.typed && !AmountText::read(*c.typed) && !c.typed->trimmed().isEmpty())
            answerPrompt(std::nullopt);
        waitDone(page);
        EXPECT_FALSE(dialogOpen("alert")) << "no message";
        const QList<PendingOp> pays = outbox("pay");
        ASSERT_EQ(pays.size(), c.queued ? 1 : 0);
        if (c.queued) {
            EXPECT_TRUE(payloadOf(pays[0]).contains("\"Amount\":100")) << payloadOf(pays[0]).toStdString();
            // This settles that 100.004 was queued as 100, since the text looked for in the
            // payload would match the start of either number.
            EXPECT_DOUBLE_EQ(page->visit().PendingPaid, 100);
            EXPECT_DOUBLE_EQ(stored(v.Id)->PendingPaid, 100);
            EXPECT_EQ(textOf("billState"),
                      "Invoice no. " + no + " · Amount 100 · Paid 100 · Due 0 · Not uploaded yet");
            EXPECT_FALSE(offered("billPay"));
            // The outbox is shared by all the rows, and the next one expects only its own payment
            // or none.
            run(MedStore::dropPending(pays[0]));
        } else {
            EXPECT_EQ(textOf("billState"), "Invoice no. " + no + " · Amount 100 · Paid 0 · Due 100");
            EXPECT_TRUE(offered("billPay"));
        }
        nav->pop();
        closeDialogs();
    }
}

TEST_F(VisitBillingTest, TheQueuedMoneyShownBeforeTheStoreAnswersGoesBackWhenNoRowTookIt) {
    MedVisit v = chargedVisit({charge(1, "Consultation", 1, 100)});
    bill(v);
    AppSession::setOffline(true);
    VisitPage* page = openCharges(v.Id);
    const QString no = QString::number(page->visit().BillIid);
    // The row goes from under the open editor: the payment then adds to no row.
    auto db = run(LocalStore::db());
    // The row is deleted behind the editor's back, so the page still holds the visit and lets the
    // payment start.
    run(db->exec("DELETE FROM MedVisit WHERE Id = ?", {v.Id}));
    tapKey("billPay");
    answerPrompt("40");
    waitDone(page);
    // The 40 is shown as soon as it is typed. When the store finds no row to add it to, the page
    // has to take it back to 0, and the whole 100 is due again.
    EXPECT_DOUBLE_EQ(page->visit().PendingPaid, 0);
    EXPECT_EQ(textOf("billState"), "Invoice no. " + no + " · Amount 100 · Paid 0 · Due 100");
    EXPECT_TRUE(offered("billPay"));
}

TEST_F(VisitBillingTest, WhileTheSyncIsHeldTheBlockWorksAndTheScreenAnswers) {
    const MedVisit v = chargedVisit({charge(1, "Consultation", 1, 150)});
    VisitPage* page = openCharges(v.Id);
    // Where the shown button row sits in the block: the busy bar coming and going moves nothing.
    const auto buttonsAt = [page] {
        auto* block = page->findChild<QWidget*>(QStringLiteral("billBlock"));
        for (QWidget* row : page->findChildren<QWidget*>(QStringLiteral("billButtons")))
            if (block && row->isVisible()) return row->mapTo(block, QPoint()).y();
        return -1;
    };
    reveal(page);
    const int idleAt = buttonsAt();
    EXPECT_GT(idleAt, 0);
    // Four seconds leave room for all the checks and the typing below while the sync is still
    // unanswered.
    server.inject("Med/VisitBill",
                  {ClinicFault::Kind::Delay, "", true, 0, std::chrono::milliseconds(4000), 1});
    tapKey("billIssue");
    answerConfirm(true);
    ASSERT_TRUE(waitFor([page] { return page->billing()->awaiting(); }));
    reveal(page);
    EXPECT_TRUE(shown("billBusy"));
    EXPECT_EQ(buttonsAt(), idleAt);
    EXPECT_TRUE(offered("billPay")) << "queued and due";
    // The button is shown but takes no tap: a payment started now would run into the sync that is
    // still awaited.
    EXPECT_FALSE(tappable("billPay")) << "no tap while the sync is awaited";
    EXPECT_EQ(textOf("billState"), "Invoice waiting to upload (issued on sync).");
    chargesShots("billing-held");
    // The screen takes taps and typing meanwhile.
    tapKey("fold-clinical");
    Field* complaint = find<Field>("complaint");
    ASSERT_TRUE(complaint);
    complaint->area()->setFocus();
    // The field already holds text, so the cursor goes to the end and the keys add to "cough"
    // instead of landing in front of it.
    complaint->area()->moveCursor(QTextCursor::End);
    QTest::keyClicks(complaint->area(), " and fever");
    EXPECT_EQ(page->form().complaint, "cough and fever");
    // Without this the typing might have been accepted only after the sync ended, which would show
    // nothing about a held one.
    EXPECT_TRUE(page->billing()->awaiting()) << "still held while the screen answered";
    ASSERT_TRUE(waitFor([page] { return !page->billing()->acting(); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown("billBusy"));
    EXPECT_TRUE(textOf("billState").startsWith("Invoice no. ")) << textOf("billState").toStdString();
    EXPECT_TRUE(tappable("billPay"));
    reveal(page);
    EXPECT_EQ(buttonsAt(), idleAt);
}

TEST_F(VisitBillingTest, AnOnlineOnlyClinicOfflineSavesTheVisitBeforeSayingSo) {
    onlineOnlyBilling();
    AppSession::setOffline(true);
    VisitPage* page = openCharges();
    const QString id = page->visit().Id;
    ASSERT_NO_FATAL_FAILURE(addFirstService(page));
    reveal(page);
    // Tapped directly, since an alert comes here in place of the confirmation that issue()
    // answers.
    tapKey("billIssue");
    ASSERT_TRUE(dialog("alert"));
    // What the message says is already true when it shows.
    const auto kept = stored(id);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Charges.size(), 1);
    EXPECT_EQ(kept->Status, 0);
    EXPECT_FALSE(kept->BillQueued);
    EXPECT_EQ(answerAlert(), L::t("med.billOnline"));
    waitDone(page);
    EXPECT_EQ(textOf("header-title"), "Visit") << "the stored visit's title";
    // The visit itself waits for upload as usual. Only the bill is left out, so it can be issued
    // later from the same editor.
    EXPECT_EQ(outbox("visit", id).size(), 1);
    EXPECT_TRUE(outbox("bill").isEmpty());
    EXPECT_TRUE(offered("billIssue"));
}

TEST_F(VisitBillingTest, AnOnlineOnlyClinicOfflineAsksTheAmendmentReasonFirst) {
    onlineOnlyBilling();
    const MedVisit v = chargedVisit({charge(1, "Consultation", 1, 150)}, 1);
    AppSession::setOffline(true);
    // Both rounds use one visit. The blank reason comes first and must leave 150 and an empty
    // outbox, or the counts of the second round would be off.
    for (const char* reason : {"  ", "fee corrected"}) {
        SCOPED_TRACE(reason);
        VisitPage* page = openCharges(v.Id);
        typeInto(page, "chPrice-0", "180");
        tapKey("billIssue");
        answerPrompt(QString::fromLatin1(reason));
        const bool given = QString::fromLatin1(reason).trimmed().isEmpty() == false;
        // The message about being offline follows only a given reason. A blank one ends the flow
        // before anything is saved or said.
        if (given) EXPECT_EQ(answerAlert(), L::t("med.billOnline"));
        waitDone(page);
        EXPECT_FALSE(dialogOpen("alert"));
        EXPECT_DOUBLE_EQ(stored(v.Id)->chargesTotal(), given ? 180 : 150);
        EXPECT_EQ(stored(v.Id)->Status, 1);
        EXPECT_EQ(outbox("visit", v.Id).size(), given ? 1 : 0);
        EXPECT_TRUE(outbox("bill").isEmpty());
        nav->pop();
        closeDialogs();
    }
}

TEST_F(VisitBillingTest, AnOnlineOnlyClinicOpensTheInvoiceOnceItsNumberIsBack) {
    onlineOnlyBilling();
    const MedVisit v = chargedVisit({charge(1, "Consultation", 1, 150)});
    VisitPage* page = openCharges(v.Id);
    issue(true);
    // Nobody taps print: the invoice page opens by itself, and only after the sync has brought the
    // number it needs.
    ASSERT_TRUE(waitFor([this, page] { return nav->top() != page; }));
    auto* print = qobject_cast<PrintPage*>(nav->top());
    ASSERT_TRUE(print);
    EXPECT_EQ(print->title(), "Print invoice");
    EXPECT_TRUE(print->jobName().contains("Invoice-" + v.Id.left(8)));
    EXPECT_GE(page->visit().BillIid, 1) << "the number came first";
}

TEST_F(VisitBillingTest, PrintingTheInvoiceNeedsAConnectionAndTheClaimFormAnInsuredBill) {
    insurePatient();
    MedVisit v = chargedVisit({charge(1, "Consultation", 1, 150)});
    // The payer is set before the bill is made, because the claim form is offered only for an
    // issued bill that has a company.
    run(MedStore::setPayer(v, "p1", patient));
    bill(v);
    AppSession::setOffline(true);
    VisitPage* page = openCharges(v.Id);
    tapKey("billPrint");
    EXPECT_EQ(answerAlert(), L::t("med.billPrintOnline"));
    waitDone(page);
    EXPECT_EQ(nav->top(), page);
    // The same button works without opening the editor again, so the connection is looked at when
    // it is tapped.
    AppSession::setOffline(false);
    tapKey("billPrint");
    ASSERT_TRUE(waitFor([this, page] { return nav->top() != page; }));
    auto* invoice = qobject_cast<PrintPage*>(nav->top());
    ASSERT_TRUE(invoice);
    EXPECT_EQ(invoice->title(), "Print invoice");
    nav->pop();
    ASSERT_TRUE(waitFor([this, page] { return nav->top() == page; }));
    waitDone(page);
    reveal(page);
    tapKey("payClaimForm");
    ASSERT_TRUE(waitFor([this, page] { return nav->top() != page; }));
    auto* claim = qobject_cast<PrintPage*>(nav->top());
    ASSERT_TRUE(claim);
    EXPECT_EQ(claim->title(), L::t("ins.claimForm"));
    EXPECT_TRUE(claim->jobName().contains("Claim-"));
}

TEST_F(VisitBillingTest, TheButtonsNeedTheRightToTakeCashAndNotTheRightToTreat) {
    struct Case {
        const char* name;
        bool canTreat;
        long long rights;
        bool offered;
    };
    // -1 sets every bit. The cashier has 4 alone, and the last doctor has 1, 2 and 8 but not 4, so
    // that bit decides about the buttons while the right to treat changes nothing.
    const Case cases[] = {
        {"doctor with all rights", true, -1, true},
        {"cashier who may not treat", false, 4, true},
        {"doctor without the billing right", true, 1 | 2 | 8, false},
    };
    // Both visits are made before the rights are narrowed. Two are needed because issuing is
    // offered on the open one, and payment and printing on the billed one.
    MedVisit billed = chargedVisit({charge(1, "Consultation", 1, 150)});
    bill(billed);
    const MedVisit open = chargedVisit({charge(1, "Consultation", 1, 150)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        essentials([&](MedEssentials& m) {
            m.canTreat = c.canTreat;
            m.rights = c.rights;
        });
        openCharges(open.Id);
        EXPECT_EQ(offered("billIssue"), c.offered);
        nav->pop();
        openCharges(billed.Id);
        EXPECT_EQ(offered("billPay"), c.offered);
        EXPECT_EQ(offered("billPrint"), c.offered);
        EXPECT_FALSE(offered("billIssue"));
        nav->pop();
    }
}

TEST_F(VisitBillingTest, TheFeesPickerAndIssuingLeaveTheEditorWhereTheDoctorWas) {
    VisitPage* page = openVisit();
    // The tap toggles the card, so it is made only when the card is folded; on an open one it
    // would hide the charges.
    if (!page->findChild<FoldCard*>("foldCard-charges")->isOpen()) tapKey("fold-charges");
    reveal(page);
    // The column's scroll area and the charges card as shown now (a redraw leaves deleted-later
    // copies for a moment).
    const auto card = [this] { return visible<FoldCard>("foldCard-charges"); };
    const auto area = [card] {
        QWidget* w = card();
        while (w && !qobject_cast<QScrollArea*>(w)) w = w->parentWidget();
        return qobject_cast<QScrollArea*>(w);
    };
    const auto scrolled = [area] { return area()->verticalScrollBar()->value(); };
    // The card's place in the scrolled content less the scroll value, which is how far below the
    // top edge of the view it appears.
    const auto cardTop = [card, area] {
        return card()->mapTo(area()->widget(), QPoint()).y() - area()->verticalScrollBar()->value();
    };
    const int at = scrolled(), top = cardTop();
    // Far enough down that a jump back to the top would show as a clear difference.
    ASSERT_GT(at, 200) << "the charges card lies below the first screen";
    addFirstService(page);
    QCoreApplication::processEvents();
    EXPECT_EQ(scrolled(), at) << "after the fees picker";
    EXPECT_EQ(cardTop(), top);
    // Only the opening words are compared, since the amount depends on the service that was added.
    EXPECT_TRUE(issue(true).startsWith(L::f("med.billAsk", {"0"}).left(8)));
    waitDone(page);
    // The invoice lines change the block's height; the card the doctor was in stays in view.
    EXPECT_GT(scrolled(), 0) << "after issuing";
    EXPECT_GE(cardTop(), 0);
    EXPECT_LT(cardTop(), area()->viewport()->height() / 2);
    EXPECT_TRUE(offered("billPay"));
}
