// The debtors page and the payment flow: the search, the debtor's line, and a payment from the
// list ending in the confirmation of the amount taken.
#include <gtest/gtest.h>

#include "ui/pages/quick/quick_pay_page.h"
#include "ui/parts/toast_bar.h"
#include "ui/quick/quick_pay_fixture.h"
#include "ui/quick/quick_pay_flow.h"

namespace {

// The search cases differ only in id, name, phone and file number, so the amount and count are
// fixed filler.
MedDebtor qppDebtor(const QString& id, const QString& name, const QString& phone, long long fileNo) {
    MedDebtor d(id);
    d.name = name;
    d.phone = phone;
    d.fileNo = fileNo;
    d.amount = 10;
    d.count = 1;
    return d;
}

using QuickPayPageTest = QuickPayUiTest;

}  // namespace

TEST(QuickPayPageSearch, AFileNumberMatchesWholeNamesAndPhonesByAnyPart) {
    const QList<MedDebtor> all{
        qppDebtor("a", "Rana Khalil", "0933 000", 120),
        qppDebtor("b", "Adam Saleh", "0944", 12),
        qppDebtor("c", "Sara 12", "", 5),
        qppDebtor("d", "Mona", "551200", 0),
        qppDebtor("e", "RAMI", "", 0),
    };
    struct Case {
        QString query;
        QStringList ids;
    };
    // "12" finds b by its whole file number, c by its name and d inside the phone 551200, but not
    // a, whose file number 120 only begins with it. "  ra " is trimmed and matched without regard
    // to case. "0" leaves out e although its file number is 0: a zero is not a number to find.
    const QList<Case> cases{
        {"12", {"b", "c", "d"}}, {"  ra ", {"a", "c", "e"}}, {"", {"a", "b", "c", "d", "e"}},
        {"120", {"a", "d"}},     {"0", {"a", "b", "d"}},
    };
    for (const Case& c : cases) {
        QStringList ids;
        for (const MedDebtor& d : QuickPayPage::_shown(all, c.query)) ids << d.patientId;
        EXPECT_EQ(ids, c.ids) << c.query.toStdString();
    }
}

TEST_F(QuickPayPageTest, APaymentFromTheListEndsInTheConfirmation) {
    owingVisit(6, 30);
    owingTicket(2, 50);
    settleSync();
    AppSession::setOffline(true);
    bool flowDone = false;
    // The lambda captures nothing. A coroutine keeps its parameters in its own frame, while
    // captures would stay in the lambda object and have to outlive every suspension.
    auto flow = [](bool* done, QWidget* context) -> QCoro::Task<> {
        QCoro::Task<> paying = quick_flows::quickPay(context);
        co_await paying;
        *done = true;
    };
    QCoro::Task<> running = flow(&flowDone, nav->top());
    ASSERT_TRUE(waitFor([this] { return qobject_cast<QuickPayPage*>(nav->top()) != nullptr; }));
    auto* page = qobject_cast<QuickPayPage*>(nav->top());
    // The page can be on top before its debtors are read; until then the optional is empty and its
    // size can't be asked.
    ASSERT_TRUE(waitFor([page] { return page->debtors().has_value(); }));
    ASSERT_EQ(page->debtors()->size(), 1);
    // The visit and the ticket are folded into one line for the patient, which counts both.
    EXPECT_TRUE(textOf("qkDebtorLine-" + patient.Id).endsWith("unpaid: 2"))
        << textOf("qkDebtorLine-" + patient.Id).toStdString();
    picture(QStringLiteral("quick-pay-page"));
    tapKey("qkDebtor-" + patient.Id);
    QDialog* d = dialog(QStringLiteral("qkPaySheet"));
    ASSERT_NE(d, nullptr);
    auto* sheet = d->findChild<QuickPaySheet*>();
    typeAmount(sheet, "45");
    take(sheet);
    ASSERT_TRUE(waitFor([&] { return flowDone; }));
    EXPECT_FALSE(qobject_cast<QuickPayPage*>(nav->top()));
    auto* done = window.findChild<ToastBar*>("quickDone");
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->title(), "45 taken from Rana Khalil");
    // Of the 45, the older visit gets its full 30 and the ticket the remaining 15 of its 50. Each
    // has a bill and a payment, which makes four entries.
    EXPECT_EQ(money().size(), 4);
}

TEST_F(QuickPayPageTest, NothingOwedShowsItsLineAndLeavingTakesNothing) {
    bool flowDone = false;
    auto flow = [](bool* done, QWidget* context) -> QCoro::Task<> {
        QCoro::Task<> paying = quick_flows::quickPay(context);
        co_await paying;
        *done = true;
    };
    QCoro::Task<> running = flow(&flowDone, nav->top());
    ASSERT_TRUE(waitFor([this] { return qobject_cast<QuickPayPage*>(nav->top()) != nullptr; }));
    EXPECT_TRUE(find("qkPayNone"));
    // Leaving the page is what lets the awaited flow return here; no debtor was tapped, so no
    // toast may follow.
    nav->pop();
    ASSERT_TRUE(waitFor([&] { return flowDone; }));
    EXPECT_EQ(window.findChild<ToastBar*>("quickDone"), nullptr);
}
