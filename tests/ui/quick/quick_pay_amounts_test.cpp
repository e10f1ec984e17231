// Quick pay's amount typed as each interface language writes amounts: the button names the amount
// that will be taken, and the take records it, or says why the text is no amount and queues nothing.
#include <gtest/gtest.h>

#include "core/text/format.h"
#include "ui/money/typed_amounts.h"
#include "ui/quick/quick_pay_fixture.h"

using typed_amounts::TypedAmount;

class QuickPayAmountsTest : public QuickPayUiTest {
  protected:
    // A patient of their own owing one visit, so that each case starts from the same debt.
    MedVisit freshDebt(double amount) {
        patient.Id = MedStore::newId();
        run(MedStore::save(patient));
        return owingVisit(2, amount);
    }
    void dropOutbox() {
        for (const PendingOp& op : run(LocalStore::pending(AppSession::scope())))
            run(MedStore::dropPending(op));
    }
};

TEST_F(QuickPayAmountsTest, TheButtonAndTheTakeFollowTheAmountTheLanguageWritesOrTellWhy) {
    AppSession::setOffline(true);
    for (const TypedAmount& c : typed_amounts::cases()) {
        SCOPED_TRACE(typed_amounts::nameOf(c));
        typed_amounts::useLang(c.lang, &window);
        const MedVisit owed = freshDebt(51500);
        QuickPaySheet* sheet = openSheet();
        ASSERT_NE(sheet, nullptr);
        typed_amounts::typeKeys(sheet->findChild<Field*>(QStringLiteral("qkPayAmount")), c.typed);
        EXPECT_EQ(takeLabel(sheet), L::f("qk.payBtn", {format::n0(c.amount.value_or(0))}));
        take(sheet);
        if (c.amount) {
            ASSERT_TRUE(finished());
            EXPECT_EQ(outcome->taken, c.amount);
            EXPECT_EQ(money(),
                      QStringList({"bill " + owed.Id, "pay " + owed.Id + " " + QString::number(*c.amount)}));
            EXPECT_DOUBLE_EQ(run(MedStore::getVisit(owed.Id))->due(), 51500 - *c.amount);
        } else {
            if (c.typed == "abc")
                EXPECT_TRUE(typed_amounts::pictureDialog("alert", "quick", "pay-refused", c.lang));
            EXPECT_EQ(answerAlert(), typed_amounts::refusalOf("qk.amount"));
            EXPECT_TRUE(money().isEmpty()) << "nothing queued";
            EXPECT_FALSE(outcome->done) << "the sheet stays with the text as typed";
            closeDialogs();
            ASSERT_TRUE(finished());
        }
        dropOutbox();
    }
}

// What the cashier met: fifteen hundred typed as the screen writes it.
TEST_F(QuickPayAmountsTest, FifteenHundredTypedAsTheScreenWritesItTakesFifteenHundred) {
    AppSession::setOffline(true);
    const MedVisit owed = freshDebt(51500);
    QuickPaySheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    typed_amounts::typeKeys(sheet->findChild<Field*>(QStringLiteral("qkPayAmount")), "1,500");
    EXPECT_EQ(takeLabel(sheet), "Take 1,500");
    picture(QStringLiteral("quick-pay-typed"));
    take(sheet);
    ASSERT_TRUE(finished());
    EXPECT_EQ(outcome->taken, 1500);
    EXPECT_DOUBLE_EQ(run(MedStore::getVisit(owed.Id))->due(), 50000);
}
