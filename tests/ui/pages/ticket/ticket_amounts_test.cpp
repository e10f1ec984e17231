// The ticket's payment and free line typed as each interface language writes amounts: the payment
// is recorded as read and the free line costs what was read, or the text is refused naming the
// field and asked again, with nothing queued.
#include <QTest>

#include "ui/money/typed_amounts.h"
#include "ui/pages/ticket/ticket_fixture.h"

using typed_amounts::TypedAmount;

class TicketAmountsTest : public TicketUiTest {};

TEST_F(TicketAmountsTest, ThePaymentAndTheFreeLineTakeTheAmountTheLanguageWritesOrSayWhy) {
    for (const TypedAmount& c : typed_amounts::cases()) {
        SCOPED_TRACE(typed_amounts::nameOf(c));
        typed_amounts::useLang(c.lang, &window);
        AppSession::setOffline(false);
        const MedAppt a = addTicket(1, "lab", {charge(2, "Blood count", 1, 136500)});
        TicketPage* page = openTicket(a.Id);

        // The free line, while the charges may still change.
        tapKey(QStringLiteral("tkAddCharge"));
        QDialog* picker = dialog("feesPicker");
        ASSERT_TRUE(picker);
        tapIn(picker, "chPickFree");
        ASSERT_TRUE(typed_amounts::answerTyped(QStringLiteral("X-ray")));
        ASSERT_TRUE(typed_amounts::answerTyped(c.typed));
        if (!c.amount) {
            EXPECT_EQ(answerAlert(), typed_amounts::refusalOf("med.txCost"));
            EXPECT_EQ(typed_amounts::promptText(), c.typed) << "asked again with what was typed";
            ASSERT_TRUE(typed_amounts::answerTyped(QStringLiteral("0")));
        }
        ASSERT_TRUE(waitFor([&] { return stored(a.Id)->Charges.size() == 2; }));
        EXPECT_DOUBLE_EQ(stored(a.Id)->Charges[1].Price, c.amount.value_or(0));

        tapKey(QStringLiteral("tkBill"));
        answerConfirm(true);
        ASSERT_TRUE(waitFor([page] { return page->appt() && page->appt()->BillIid > 0; }));
        AppSession::setOffline(true);
        const double due = page->appt()->due();
        tapKey(QStringLiteral("tkPay"));
        ASSERT_TRUE(typed_amounts::answerTyped(c.typed));
        if (c.amount) {
            ASSERT_TRUE(waitFor([&] { return stored(a.Id)->PendingPaid == *c.amount; }));
            EXPECT_DOUBLE_EQ(stored(a.Id)->due(), due - *c.amount);
        } else {
            EXPECT_EQ(answerAlert(), typed_amounts::refusalOf("qk.amount"));
            EXPECT_EQ(typed_amounts::promptText(), c.typed) << "asked again with what was typed";
            closeDialogs();
            QTest::qWait(20);
            EXPECT_DOUBLE_EQ(stored(a.Id)->PendingPaid, 0) << "nothing queued";
        }
        nav->pop();
        closeDialogs();
    }
}
