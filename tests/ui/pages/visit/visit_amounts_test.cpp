// The visit editor's amount fields typed as each interface language writes amounts: the payment
// prompt records the amount read or refuses the text naming the field, and a charge row's price
// and the free line's cost are stored as read, or refused before anything is stored.
#include "core/text/format.h"
#include "ui/money/typed_amounts.h"
#include "ui/pages/visit/visit_charges_fixture.h"

using typed_amounts::TypedAmount;

class VisitAmountsTest : public VisitChargesUiTest {
  protected:
    QString payloadOf(const PendingOp& op) { return op.payloadJson; }
};

TEST_F(VisitAmountsTest, ThePaymentPromptRecordsTheAmountTheLanguageWritesOrSaysWhy) {
    for (const TypedAmount& c : typed_amounts::cases()) {
        SCOPED_TRACE(typed_amounts::nameOf(c));
        // The round before may have left another language and the offline state. The bill is made
        // online so that it gets its invoice number, and only then does the session go offline,
        // which keeps the payment in the outbox to be read.
        typed_amounts::useLang("en", &window);
        AppSession::setOffline(false);
        MedVisit v = chargedVisit({charge(1, "Consultation", 1, 136500)});
        bill(v);
        AppSession::setOffline(true);
        typed_amounts::useLang(c.lang, &window);
        VisitPage* page = openCharges(v.Id);
        tapKey("billPay");
        ASSERT_TRUE(typed_amounts::answerTyped(c.typed));
        if (c.amount) {
            EXPECT_TRUE(waitFor([page] { return !page->billing()->acting(); }));
            const QList<PendingOp> pays = outbox("pay");
            ASSERT_EQ(pays.size(), 1);
            // The payload holds plain digits whatever the language, so the number is looked for
            // without grouping marks.
            EXPECT_TRUE(payloadOf(pays[0]).contains("\"Amount\":" + QString::number(*c.amount)))
                << payloadOf(pays[0]).toStdString();
            EXPECT_DOUBLE_EQ(stored(v.Id)->PendingPaid, *c.amount);
            // The queued payment already lowers the due: 50,000 of 136,500 leaves 86,500.
            EXPECT_DOUBLE_EQ(page->visit().due(), 136500 - *c.amount);
            EXPECT_TRUE(textOf("billState").contains(format::n0(136500 - *c.amount)))
                << textOf("billState").toStdString();
            // The payment is still waiting because the session is offline. Left there, it would be
            // counted with the next round's, where exactly one is expected.
            run(MedStore::dropPending(pays[0]));
        } else {
            if (c.typed == "abc")
                EXPECT_TRUE(typed_amounts::pictureDialog("alert", "visit", "amount-refused", c.lang));
            EXPECT_EQ(answerAlert(), typed_amounts::refusalOf("qk.amount"));
            EXPECT_EQ(typed_amounts::promptText(), c.typed) << "asked again with what was typed";
            if (c.typed == "abc")
                EXPECT_TRUE(typed_amounts::pictureDialog("prompt", "visit", "amount-asked-again", c.lang));
            // A refused text leads back to the prompt, so the flow ends only when that second
            // prompt is cancelled. Nothing may then be queued or counted as paid.
            answerPrompt(std::nullopt);
            EXPECT_TRUE(waitFor([page] { return !page->billing()->acting(); }));
            EXPECT_TRUE(outbox("pay").isEmpty());
            EXPECT_DOUBLE_EQ(stored(v.Id)->PendingPaid, 0);
        }
        nav->pop();
        closeDialogs();
    }
}

// What the cashier met: fifty thousand typed as the prompt shows the due, recorded as such.
TEST_F(VisitAmountsTest, FiftyThousandTypedAsTheScreenWritesItLeavesTheRestDue) {
    MedVisit v = chargedVisit({charge(1, "Consultation", 1, 136500)});
    bill(v);
    AppSession::setOffline(true);
    VisitPage* page = openCharges(v.Id);
    const QString no = QString::number(page->visit().BillIid);
    tapKey("billPay");
    EXPECT_EQ(promptMessage(dialog("prompt")), "Amount received (due 136,500)");
    // The comma is read as a grouping mark: taken as a decimal point, this would be 50 and leave
    // 136,450 due instead of 86,500.
    ASSERT_TRUE(typed_amounts::answerTyped("50,000"));
    EXPECT_TRUE(waitFor([page] { return !page->billing()->acting(); }));
    EXPECT_EQ(textOf("billState"),
              "Invoice no. " + no + " · Amount 136,500 · Paid 50,000 · Due 86,500 · Not uploaded yet");
    EXPECT_DOUBLE_EQ(stored(v.Id)->PendingPaid, 50000);
    chargesShots("amount-paid");
}

TEST_F(VisitAmountsTest, ARowsPriceAndTheFreeLinesCostAreStoredAsReadOrRefusedBeforeStoring) {
    for (const TypedAmount& c : typed_amounts::cases()) {
        SCOPED_TRACE(typed_amounts::nameOf(c));
        typed_amounts::useLang(c.lang, &window);
        const MedVisit v = chargedVisit({charge(1, "Consultation", 1, 100)});
        VisitPage* page = openCharges(v.Id);
        tapKey("addCharge");
        QDialog* picker = dialog("feesPicker");
        ASSERT_TRUE(picker);
        // The free line asks for its description and then its cost in two prompts, so the answers
        // have to follow in that order.
        tapIn(picker, "chPickFree");
        // The cost is asked for as soon as the description is in.
        ASSERT_TRUE(typed_amounts::answerTyped(QStringLiteral("X-ray")));
        ASSERT_TRUE(typed_amounts::answerTyped(c.typed));
        if (!c.amount) {
            EXPECT_EQ(answerAlert(), typed_amounts::refusalOf("med.txCost"));
            EXPECT_EQ(typed_amounts::promptText(), c.typed) << "asked again with what was typed";
            // Cancelled, the free line comes at no cost.
            answerPrompt(std::nullopt);
        }
        ASSERT_TRUE(waitFor([page] { return page->form().chargeRows.size() == 2; }));
        // An amount that could not be read ends with the prompt cancelled, and the line is still
        // added with the price 0.
        EXPECT_EQ(page->form().chargeRows[1].price, format::fmtNum(c.amount.value_or(0)));
        // The new line may cause the rows to be drawn again, so the first row's price field is
        // awaited before typing into it.
        ASSERT_TRUE(waitFor([this] { return field("chPrice-0") != nullptr; }));
        typed_amounts::typeKeys(field("chPrice-0"), c.typed);
        tapKey("visitDraft");
        if (c.amount) {
            ASSERT_TRUE(closed());
            const std::optional<MedVisit> kept = stored(v.Id);
            ASSERT_EQ(kept->Charges.size(), 2);
            // Row 0 got its price through the field in the row and row 1 through the prompt. Both
            // have to read the same text as the same amount.
            EXPECT_DOUBLE_EQ(kept->Charges[0].Price, *c.amount);
            EXPECT_DOUBLE_EQ(kept->Charges[1].Price, *c.amount);
        } else {
            // The refusal adds the row's description in brackets, so that the user can tell which
            // of several prices is meant.
            EXPECT_EQ(answerAlert(), AmountText::refusal(L::t("med.txCost") + " (Consultation)"));
            // Pending events run first, so a page about to close would be gone before the check
            // that it is still on top.
            QCoreApplication::processEvents();
            EXPECT_EQ(nav->top(), page) << "the editor stays with the text as typed";
            EXPECT_EQ(field("chPrice-0")->text(), c.typed);
            const std::optional<MedVisit> kept = stored(v.Id);
            // The free line itself was in order, yet it is not stored either: one unreadable price
            // stops the whole save, and the old price of 100 stays.
            ASSERT_EQ(kept->Charges.size(), 1) << "nothing stored";
            EXPECT_DOUBLE_EQ(kept->Charges[0].Price, 100);
            // Only the refused round still has the editor open; after a successful save it has
            // closed itself.
            nav->pop();
        }
        closeDialogs();
        QCoreApplication::processEvents();
    }
}
