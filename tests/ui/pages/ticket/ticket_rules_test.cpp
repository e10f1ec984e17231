// The ticket screen's rules: the moves of each status, the arrival time, whether charges may change,
// the bill state line and how a typed payment is read.
#include "ui/pages/ticket/ticket_rules.h"

#include <gtest/gtest.h>

#include "core/l10n/l10n.h"
#include "support/async.h"

namespace {

// The two departments differ in the last value, 1 for "lab" and 0 for "gen", and canCharge is
// expected to accept a ticket of the first and refuse one of the second. The rights stay at their
// default, so the default has to allow charging for the unchanged case to pass.
MedEssentials ticketRulesMed() {
    MedEssentials med;
    med.clinic.state = 2;
    med.depts = {MedDeptItem{"lab", "Laboratory", "", 1}, MedDeptItem{"gen", "General clinic", "", 0}};
    return med;
}

// Arrival, bill fields and charges keep their defaults, so a test sets only the part its rule
// looks at.
MedAppt ticketRulesTicket(const QString& dept, int status) {
    MedAppt a;
    a.Id = "t1";
    a.DeptId = dept;
    a.Status = status;
    return a;
}

class TicketRules : public ::testing::Test {
  protected:
    // The bill state line is compared with literal English text, so the language has to be set
    // before each body runs.
    void SetUp() override { testing_support::run(L::setLang("en")); }
};

}  // namespace

TEST_F(TicketRules, EachStatusOffersItsMoves) {
    // The lists are compared in order, so swapping two moves fails as well. Statuses 3, 4 and 5
    // are ends with no move out, and 4 is offered from nowhere.
    const QList<std::pair<int, QList<int>>> cases{{0, {1, 2, 5}}, {1, {2, 3, 5}}, {2, {3}},
                                                  {3, {}},        {4, {}},        {5, {}}};
    for (const auto& [status, targets] : cases)
        EXPECT_EQ(ticket_rules::moveTargets(status), targets) << status;
}

TEST_F(TicketRules, ArrivingSetsTheArrivalACallInOnlyWhenItHasNone) {
    // The current time is handed to movedTo, so the arrival can be compared exactly instead of
    // against a running clock.
    const QDateTime now(QDate(2026, 3, 10), QTime(10, 0));
    const QDateTime earlier(QDate(2026, 3, 10), QTime(9, 15));
    struct Case {
        int status;
        std::optional<QDateTime> arrived;
        int target;
        std::optional<QDateTime> expected;
    };
    // A move to 1 stamps the time even over an earlier arrival: 9:15 becomes 10:00. A move to 2
    // fills only a gap, so 9:15 stays. Moves to 3 and 5 leave the arrival as it was, even when
    // there is none.
    const QList<Case> cases{{0, std::nullopt, 1, now},         {0, std::nullopt, 2, now},
                            {1, earlier, 2, earlier},          {1, earlier, 1, now},
                            {1, earlier, 3, earlier},          {0, std::nullopt, 5, std::nullopt},
                            {2, std::nullopt, 3, std::nullopt}};
    for (const Case& c : cases) {
        MedAppt a = ticketRulesTicket("lab", c.status);
        a.ArrivedAt = c.arrived;
        const MedAppt moved = ticket_rules::movedTo(a, c.target, now);
        EXPECT_EQ(moved.Status, c.target);
        EXPECT_EQ(moved.ArrivedAt, c.expected) << c.status << " → " << c.target;
    }
}

TEST_F(TicketRules, ChargesChangeOnlyOnAnOpenServiceTicketForAUserWhoBooks) {
    struct Case {
        const char* what;
        std::function<void(MedAppt&, MedEssentials&)> change;
        bool canCharge;
    };
    // Each row starts from a fresh ticket that may be charged and alters one thing, so a wrong
    // answer points at that one condition. Status 3 still allows charges while 4 and 5 do not, and
    // a department missing from the list counts as not chargeable.
    const QList<Case> cases{
        {"open service ticket", [](MedAppt&, MedEssentials&) {}, true},
        {"clinical department", [](MedAppt& a, MedEssentials&) { a.DeptId = "gen"; }, false},
        {"department no longer listed", [](MedAppt& a, MedEssentials&) { a.DeptId = "xray"; }, false},
        {"billed", [](MedAppt& a, MedEssentials&) { a.BillIid = 7; }, false},
        {"queued for billing", [](MedAppt& a, MedEssentials&) { a.BillQueued = true; }, false},
        {"no-show", [](MedAppt& a, MedEssentials&) { a.Status = 4; }, false},
        {"cancelled", [](MedAppt& a, MedEssentials&) { a.Status = 5; }, false},
        {"done", [](MedAppt& a, MedEssentials&) { a.Status = 3; }, true},
        {"no book right", [](MedAppt&, MedEssentials& m) { m.rights = 4; }, false},
    };
    for (const Case& c : cases) {
        MedAppt a = ticketRulesTicket("lab", 1);
        MedEssentials med = ticketRulesMed();
        c.change(a, med);
        EXPECT_EQ(ticket_rules::canCharge(a, med), c.canCharge) << c.what;
    }
}

TEST_F(TicketRules, TheBillStateReadsQueuedBilledAndUnconfirmedPayments) {
    MedAppt a = ticketRulesTicket("lab", 1);
    a.Charges = {MedCharge{2, "Blood count", 1, 100, 0}};
    EXPECT_EQ(ticket_rules::billState(a), "Not invoiced yet.");
    a.BillQueued = true;
    EXPECT_EQ(ticket_rules::billState(a), "Invoice waiting to upload (issued on sync).");
    a.BillQueued = false;
    a.BillIid = 12;
    a.BillTotal = 100;
    a.Paid = 20;
    EXPECT_EQ(ticket_rules::billState(a), "Invoice no. 12 · Amount 100 · Paid 20 · Due 80");
    // Money not yet uploaded counts as paid: 20 + 30 = 50, which leaves 50 due and adds the
    // closing note.
    a.PendingPaid = 30;
    EXPECT_EQ(ticket_rules::billState(a),
              "Invoice no. 12 · Amount 100 · Paid 50 · Due 50 · Not uploaded yet");
    // 20 + 90 = 110 is more than the 100 billed. The paid sum is shown in full, but the due stops
    // at 0 instead of going to -10.
    a.PendingPaid = 90;
    EXPECT_EQ(ticket_rules::billState(a),
              "Invoice no. 12 · Amount 100 · Paid 110 · Due 0 · Not uploaded yet");
}

// The prompt reads the text (the money reader's own tests and the screens' table cover that); what
// is left is the amount against what is due.
TEST_F(TicketRules, APaymentTakesTheAmountUpToHalfACentAboveTheDue) {
    using Kind = ticket_rules::PayAnswer::Kind;
    struct Case {
        double typed;
        Kind kind;
        double amount;
    };
    // The due is 100. 100.004 is within half a cent and is taken unrounded, while 100.01 is too
    // much and still carries the typed amount. Zero and negative amounts both answer nothing with
    // amount 0, so the -5 is not passed on.
    const QList<Case> cases{
        {100, Kind::take, 100},          {100.004, Kind::take, 100.004}, {40.5, Kind::take, 40.5},
        {100.01, Kind::tooMuch, 100.01}, {250, Kind::tooMuch, 250},      {0, Kind::nothing, 0},
        {-5, Kind::nothing, 0},
    };
    for (const Case& c : cases) {
        const ticket_rules::PayAnswer answer = ticket_rules::readPayment(c.typed, 100);
        EXPECT_EQ(answer.kind, c.kind) << c.typed;
        EXPECT_DOUBLE_EQ(answer.amount, c.amount) << c.typed;
    }
}
