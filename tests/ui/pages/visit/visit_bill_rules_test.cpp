// The billing choices of the visit editor: the buttons by bill state, the invoice state line, the
// question before issuing and the amount a payment takes.
#include <gtest/gtest.h>

#include "core/l10n/l10n.h"
#include "support/async.h"
#include "ui/pages/visit/visit_bill_rules.h"

namespace {

using visit_bill_rules::BillButton;

// The single charge costs as much as the bill total, so a visit without an invoice still has an
// amount to be due. With paid and pending at 0, the whole total is open.
MedVisit billOf(long long iid, bool queued, double total, double paid, double pending = 0, int status = 0) {
    MedVisit v;
    v.BillIid = iid;
    v.BillQueued = queued;
    v.BillTotal = total;
    v.Paid = paid;
    v.PendingPaid = pending;
    v.Status = status;
    v.Charges = {MedCharge{0, "Exam", 1, total, 0}};
    return v;
}

class VisitBillRules : public testing::Test {
  protected:
    void SetUp() override { testing_support::run(L::setLang(QStringLiteral("en"))); }
    // The language outlives the fixture, so it is set to Arabic again for whatever test runs next.
    void TearDown() override { testing_support::run(L::setLang(QStringLiteral("ar"))); }
};

}  // namespace

TEST_F(VisitBillRules, ButtonsFollowTheBillStateAndTheRightToTakeCash) {
    struct Case {
        const char* name;
        MedVisit visit;
        bool canPay, demo;
        QList<BillButton> shown;
    };
    // The order counts as well, pay before print. Issuing is offered even when nothing is charged.
    // Pending money counts, so 40 paid and 60 pending of 100 removes the pay button. Printing
    // needs an invoice number and is left out in demo. Without the right to take cash, or on a
    // cancelled visit, there is no button at all.
    const Case cases[] = {
        {"not billed", billOf(0, false, 100, 0), true, false, {BillButton::issue}},
        {"not billed, nothing charged", billOf(0, false, 0, 0), true, false, {BillButton::issue}},
        {"queued, due", billOf(0, true, 100, 0), true, false, {BillButton::pay}},
        {"queued, paid", billOf(0, true, 100, 100), true, false, {}},
        {"billed, due", billOf(12, false, 100, 40), true, false, {BillButton::pay, BillButton::print}},
        {"billed, paid", billOf(12, false, 100, 100), true, false, {BillButton::print}},
        {"billed, paid while pending", billOf(12, false, 100, 40, 60), true, false, {BillButton::print}},
        {"billed, demo", billOf(12, false, 100, 40), true, true, {BillButton::pay}},
        {"no right to take cash", billOf(12, false, 100, 40), false, false, {}},
        {"no right, not billed", billOf(0, false, 100, 0), false, false, {}},
        {"cancelled", billOf(12, false, 100, 40, 0, 2), true, false, {}},
        {"closed", billOf(0, false, 100, 0, 0, 1), true, false, {BillButton::issue}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(visit_bill_rules::buttons(c.visit, c.canPay, c.demo), c.shown) << c.name;
}

TEST_F(VisitBillRules, ThePayerPanelAndTheClaimFormFollowTheRightsAndTheBill) {
    MedEssentials full;
    MedEssentials personal;
    personal.access = "personal";
    MedVisit insured = billOf(12, false, 100, 0);
    insured.BillComp = "c1";
    const MedVisit cash = billOf(12, false, 100, 0);
    // It has a company like the insured visit but no invoice number, so the number alone decides
    // that no claim form is offered.
    const MedVisit queued = [] {
        MedVisit v = billOf(0, true, 100, 0);
        v.BillComp = "c1";
        return v;
    }();
    EXPECT_TRUE(visit_bill_rules::offersClaimForm(insured, full, false));
    EXPECT_FALSE(visit_bill_rules::offersClaimForm(insured, full, true)) << "demo";
    EXPECT_FALSE(visit_bill_rules::offersClaimForm(insured, personal, false)) << "personal access";
    EXPECT_FALSE(visit_bill_rules::offersClaimForm(cash, full, false)) << "no company";
    EXPECT_FALSE(visit_bill_rules::offersClaimForm(queued, full, false)) << "no invoice yet";
    // This visit already has an invoice number, and the panel may still be changed. What makes it
    // read-only here is the missing right or a cancelled visit.
    EXPECT_FALSE(visit_bill_rules::payerReadOnly(cash, true));
    EXPECT_TRUE(visit_bill_rules::payerReadOnly(cash, false));
    EXPECT_TRUE(visit_bill_rules::payerReadOnly(billOf(0, false, 100, 0, 0, 2), true)) << "cancelled";
}

TEST_F(VisitBillRules, TheStateLineTellsTheInvoiceAndWhatIsNotUploaded) {
    struct Case {
        const char* name;
        MedVisit visit;
        QString line;
        bool settled;
    };
    // Paid on the line is the uploaded and the pending money together. A queued bill keeps its
    // waiting line and is not settled even with 100 of 100 paid, since it has no invoice number
    // yet. An overpaid one is settled, shows the 120 in full and has 0 due.
    const Case cases[] = {
        {"not billed", billOf(0, false, 100, 0), "Not invoiced yet.", false},
        {"queued", billOf(0, true, 100, 0), "Invoice waiting to upload (issued on sync).", false},
        {"queued and paid", billOf(0, true, 100, 0, 100), "Invoice waiting to upload (issued on sync).",
         false},
        {"billed", billOf(12, false, 100, 40), "Invoice no. 12 · Amount 100 · Paid 40 · Due 60", false},
        {"paid not uploaded", billOf(12, false, 100, 0, 40),
         "Invoice no. 12 · Amount 100 · Paid 40 · Due 60 · Not uploaded yet", false},
        {"paid in full", billOf(12, false, 1500, 1500), "Invoice no. 12 · Amount 1,500 · Paid 1,500 · Due 0",
         true},
        {"overpaid", billOf(12, false, 100, 120), "Invoice no. 12 · Amount 100 · Paid 120 · Due 0", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(visit_bill_rules::stateLine(c.visit), c.line) << c.name;
        EXPECT_EQ(visit_bill_rules::settled(c.visit), c.settled) << c.name;
    }
}

TEST_F(VisitBillRules, TheIssueQuestionNamesThePartsAndAMissingApproval) {
    // The gross is the sum of both parts, which is the amount the cash question names.
    const auto split = [](double insurer, double patient, bool approval) {
        SplitOut s;
        s.insurer = insurer;
        s.patient = patient;
        s.gross = insurer + patient;
        s.anyApproval = approval;
        return s;
    };
    const QString toCompany = L::f("ins.billAsk", {"800", "200"});
    struct Case {
        const char* name;
        bool policy;
        SplitOut split;
        QString approval;
        QString question;
    };
    // An approval of spaces counts as missing. When the company's part is 0, the question is the
    // one for cash over the whole 1,000, and no approval is mentioned even though the split asks
    // for one.
    const Case cases[] = {
        {"no policy", false, split(0, 1000, false), "", L::f("med.billAsk", {"1,000"})},
        {"policy", true, split(800, 200, false), "", toCompany},
        {"approval needed, none typed", true, split(800, 200, true), "  ",
         toCompany + "\n\n" + L::t("ins.noApproval")},
        {"approval needed and typed", true, split(800, 200, true), "A-1", toCompany},
        {"company part 0", true, split(0, 1000, true), "", L::f("med.billAsk", {"1,000"})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(visit_bill_rules::issueQuestion(c.policy, c.split, c.approval), c.question) << c.name;
}

TEST_F(VisitBillRules, APaymentTakesTheAmountUpToTheDue) {
    struct Case {
        double amount;
        bool tooMuch;
    };
    // This answers the upper limit only, so 0 and -5 are not too much. The limit leaves half a
    // cent of room: 100.004 passes against 100, and 100.01 does not.
    const Case cases[] = {{100, false}, {100.004, false}, {100.01, true},
                          {40, false},  {0, false},       {-5, false}};
    for (const Case& c : cases) EXPECT_EQ(visit_bill_rules::tooMuch(c.amount, 100), c.tooMuch) << c.amount;
    // Pending money is taken off too: 100 - 40 - 20 = 40.
    EXPECT_DOUBLE_EQ(visit_bill_rules::payableDue(billOf(12, false, 100, 40, 20)), 40);
    EXPECT_DOUBLE_EQ(visit_bill_rules::payableDue(billOf(12, false, 100, 120)), 0) << "never below 0";
}
