/*
 * Drives a PayerPanel in a signed-in session and checks who is shown as paying a visit's charges,
 * how the sum splits, and what a choice or an approval edit writes. The fixture owns the visit,
 * patient, charges and approval text; args hands the panel pointers to them, so tests read the
 * panel's writes from the fixture, and changes counts its reports to the host. make builds a panel
 * from that state, so a test sets its data first and calls make again after altering it. A payer
 * choice stays in the local store; an approval edit goes to the server first.
 */
#include <gtest/gtest.h>

#include "core/text/format.h"
#include "data/local/local_store.h"
#include "data/store/med_store.h"
#include "net/api_client.h"
#include "nuv_ui/controls/pill.h"
#include "session/session_fixture.h"
#include "ui/billing/billing_ui.h"
#include "ui/billing/payer_panel.h"

namespace {

namespace bu = billing_ui;

// A patient of two policies on two active companies, and a closed visit of two charges.
class PayerPanelTest : public SessionTest {
  protected:
    QWidget window;
    MedPatient patient;
    MedVisit visit;
    QList<MedCharge> charges;
    QString approval;
    int changes = 0;
    // A child of window, but deleted by make and TearDown, so at most one panel exists at a time.
    PayerPanel* panel = nullptr;

    void SetUp() override {
        SessionTest::SetUp();
        testing_support::run(L::setLang(QStringLiteral("en")));
        const SignInResult r = testing_support::run(SignIn::online(cred("omar", "pw-omar")));
        // A fatal failure here makes the test framework skip the test body, so no test runs
        // without a session.
        ASSERT_EQ(r.outcome, SignInOutcome::ok);
        settleAfterLogin();
        InsCompany alpha = bu::company("a", "Alpha", true, 20);
        alpha.discPct = 5;
        // Alpha has to stay first: the approval test sets its rules through insCompanies[0].
        bu::useCompanies({alpha, bu::company("b", "Beta", true, 10), bu::company("s", "Stopped", false)});
        patient.Id = QStringLiteral("p1");
        patient.Covers = {bu::cover("c1", "a"), bu::cover("c2", "b")};
        visit.Id = QStringLiteral("v1");
        visit.PatientId = patient.Id;
        visit.VisitDate = QDateTime(QDate(2026, 11, 12), QTime(10, 0));
        // The leading 1 and 2 are the service ids that a company's rules are matched against; the
        // prices add up to 150 + 100 = 250.
        charges = {MedCharge{1, QStringLiteral("Exam"), 1, 150, 0},
                   MedCharge{2, QStringLiteral("X-ray"), 1, 100, 0}};
        visit.Charges = charges;
        window.resize(600, 800);
        window.show();
    }
    void TearDown() override {
        // The panel points at visit, patient, charges and approval, which are destroyed before
        // window. Left to window, it would outlive the data it points at, so it goes here, while
        // that data and the session still stand.
        delete panel;
        SessionTest::TearDown();
    }

    // The pointers stay live, so a later change to visit or patient still reaches the panel built
    // from these arguments. billDate is a copy taken now and does not follow a later change of
    // VisitDate.
    PayerPanelArgs args() {
        PayerPanelArgs a;
        a.bill = &visit;
        a.patient = &patient;
        a.charges = &charges;
        a.approval = &approval;
        a.billDate = visit.VisitDate.date();
        a.onChange = [this] { ++changes; };
        return a;
    }
    // Replaces the panel of an earlier call; on the first call the pointer is null and the delete
    // does nothing. Pointers to the old panel's children are dead afterwards. The event round lets
    // queued layout and drawing work finish before a test looks for children.
    void make(PayerPanelArgs a) {
        delete panel;
        panel = new PayerPanel(std::move(a), &window);
        panel->resize(560, 600);
        QApplication::processEvents();
    }
    QString text(const QString& key) {
        auto* t = bu::child<KitText>(panel, key);
        return t ? t->text() : QStringLiteral("<none>");
    }
};

// Insurance has to be switched on, and the server must be at build 15 or later unless the session
// is a demo: build 14 alone hides the panel, build 14 in the demo shows it, and build 20 with
// insurance off hides it.
TEST_F(PayerPanelTest, ThePanelShowsOnlyWithInsuranceInForce) {
    struct Case {
        const char* name;
        bool insOn;
        long long build;
        bool demo;
        bool shows;
    };
    const std::vector<Case> cases = {
        {"off", false, 20, false, false},
        {"build 14", true, 14, false, false},
        {"build 14 in the demo", true, 14, true, true},
        {"build 15", true, 15, false, true},
    };
    // A bill with a company on it gives the billed view something to show, so the result in the
    // loop depends on the session settings alone.
    visit.BillComp = QStringLiteral("a");
    for (const Case& c : cases) {
        MedEssentials med = AppSession::med();
        med.insOn = c.insOn;
        med.serverBuild = c.build;
        AppSession::setMed(med);
        AppSession::setDemo(c.demo);
        EXPECT_EQ(PayerPanel::shows(visit, &patient), c.shows) << c.name;
        PayerPanelArgs a = args();
        a.billed = true;
        make(a);
        // isVisibleTo asks whether the panel itself is hidden within window, whatever the state of
        // the window on the screen.
        EXPECT_EQ(panel->isVisibleTo(&window), c.shows) << c.name;
    }
    AppSession::setDemo(false);
    visit.BillComp.clear();
    bu::useCompanies({bu::company("a", "Alpha", true)});
    EXPECT_FALSE(PayerPanel::shows(visit, nullptr)) << "no patient, no payer chosen";
    MedPatient bare;
    EXPECT_FALSE(PayerPanel::shows(visit, &bare));
    // The id belongs to no policy of the patient, yet a payer recorded on the visit is enough to
    // show the panel. This also proves that insurance is in force here, so the two refusals above
    // come from the lack of a policy and a payer.
    visit.PayCover = QStringLiteral("gone");
    EXPECT_TRUE(PayerPanel::shows(visit, &bare));
}

// A policy counts on its last day and no longer on the day after: with the bill on 12 November, an
// end on the 12th passes and one on the 11th does not. A policy without an end date passes. A
// stopped policy, a stopped company and a company id the session does not know each rule it out.
// The result keeps the patient's order.
TEST_F(PayerPanelTest, UsablePoliciesAreActiveUnendedOnTheBillDateAndOfAnActiveCompany) {
    const QDate day(2026, 11, 12);
    patient.Covers = {
        bu::cover("endsThatDay", "a", day),   bu::cover("endedTheDayBefore", "a", day.addDays(-1)),
        bu::cover("stopped", "a", {}, false), bu::cover("stoppedCompany", "s"),
        bu::cover("unknownCompany", "zz"),    bu::cover("open", "b")};
    QStringList ids;
    for (const InsCover& c : PayerPanel::usable(&patient, day)) ids << c.id;
    EXPECT_EQ(ids, QStringList({"endsThatDay", "open"}));
    EXPECT_TRUE(PayerPanel::usable(nullptr, day).isEmpty());
}

TEST_F(PayerPanelTest, TheChangeLinkShowsOnlyWithTwoUsablePolicies) {
    visit.PayCover = QStringLiteral("c1");
    make(args());
    EXPECT_NE(bu::child(panel, QStringLiteral("payPolicy")), nullptr);
    EXPECT_NE(bu::child(panel, QStringLiteral("payChange")), nullptr);
    // 250 less the company's 5 % discount, of which the patient bears 20 %.
    EXPECT_EQ(text(QStringLiteral("payGross")), QStringLiteral("238"));
    // 250 less 5 % is 237.5; the company bears 80 % of it, 190, and the patient 20 %, 47.5. Shown
    // as whole numbers, 237.5 becomes 238 and 47.5 becomes 48.
    EXPECT_EQ(text(QStringLiteral("payCompShare")), QStringLiteral("190"));
    EXPECT_EQ(text(QStringLiteral("payPatShare")), QStringLiteral("48"));

    // With a single usable policy there is nothing to change to, so the policy row stays and the
    // link goes.
    patient.Covers = {bu::cover("c1", "a")};
    make(args());
    EXPECT_NE(bu::child(panel, QStringLiteral("payPolicy")), nullptr);
    EXPECT_EQ(bu::child(panel, QStringLiteral("payChange")), nullptr);

    PayerPanelArgs readOnly = args();
    readOnly.readOnly = true;
    // readOnly already holds a pointer to patient, so the panel sees these two policies, and the
    // missing link can only come from the read-only flag.
    patient.Covers = {bu::cover("c1", "a"), bu::cover("c2", "b")};
    make(readOnly);
    EXPECT_EQ(bu::child(panel, QStringLiteral("payChange")), nullptr);
}

TEST_F(PayerPanelTest, ThePanelNamesThePayerTheBillIsSentWith) {
    struct Case {
        const char* name;
        QString cover;
        bool manual;
        QString compShare;  // "<none>": cash
        QString patShare;
    };
    // An empty PayCover has two meanings that PayManual tells apart: cash when it was chosen by
    // hand, the first usable policy when nobody chose. Beta has no discount and a patient share of
    // 10 %, so c2 splits 250 into 225 and 25. Cash leaves the full 250 to the patient, without
    // Alpha's discount.
    const Case cases[] = {
        {"nobody chose: the default policy", "", false, "190", "48"},
        {"cash chosen by hand", "", true, "<none>", "250"},
        {"the second policy chosen by hand", "c2", true, "225", "25"},
        {"chosen by hand, its company since stopped: the default", "c3", true, "190", "48"},
    };
    patient.Covers << bu::cover("c3", "s");
    // saveVisit is given the visit alone, so the patient's policies must be in the store before it
    // can settle on a default payer.
    testing_support::run(MedStore::save(patient));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new id for each case makes the save below a first save; under one shared id the later
        // cases would be updates of a stored visit.
        visit.Id = QStringLiteral("v-new-%1").arg(++n);
        visit.PayCover = c.cover;
        visit.PayManual = c.manual;
        make(args());
        EXPECT_EQ(bu::child(panel, QStringLiteral("payPolicy")) != nullptr, c.compShare != "<none>");
        EXPECT_EQ(text(QStringLiteral("payCompShare")), c.compShare);
        EXPECT_EQ(text(QStringLiteral("payPatShare")), c.patShare);
        // The first save, whose payer the bill request then carries, names the same policy.
        const std::optional<InsCover> payer = MedStore::payerOf(visit, &patient, visit.VisitDate);
        // saveVisit writes the payer it settles on into the visit it is given, so it gets a copy
        // and visit keeps the case's own values.
        MedVisit saved = visit;
        testing_support::run(MedStore::saveVisit(saved));
        EXPECT_EQ(saved.PayCover, payer ? payer->id : QString());
    }
}

// One policy ended the day before the bill date and the other belongs to a stopped company, so
// none is usable. The button for choosing insurance is gone and the patient bears the undiscounted
// 250.
TEST_F(PayerPanelTest, WithNoUsablePolicyTheWarningReplacesTheChoice) {
    patient.Covers = {bu::cover("old", "a", QDate(2026, 11, 11)), bu::cover("st", "s")};
    make(args());
    EXPECT_EQ(text(QStringLiteral("payExpiredOnly")), L::t("ins.expiredOnly"));
    EXPECT_EQ(bu::child(panel, QStringLiteral("payIns")), nullptr);
    EXPECT_EQ(text(QStringLiteral("payPatShare")), QStringLiteral("250"));
}

TEST_F(PayerPanelTest, SwitchingBetweenCashAndInsuranceWritesLocallyAndQueuesNothing) {
    testing_support::run(MedStore::save(patient));
    testing_support::run(MedStore::saveVisit(visit));
    ASSERT_EQ(visit.PayCover, QStringLiteral("c1")) << "the store's default payer";
    // Counted after the two saves above, so whatever they queued is part of the baseline and only
    // the panel's own writes could move the number.
    const qint64 pendingBefore = testing_support::run(LocalStore::pendingCount(AppSession::scope()));
    server.clearLog();
    make(args());
    bu::press(panel, QStringLiteral("payCash"));
    // The choice is saved asynchronously; onChange marks the point from which the visit and the
    // store can be checked.
    ASSERT_TRUE(testing_support::waitUntil([&] { return changes == 1; }));
    EXPECT_TRUE(visit.PayCover.isEmpty());
    // Without this mark the empty PayCover would read as "nobody chose" and the default policy
    // would come back.
    EXPECT_TRUE(visit.PayManual);
    EXPECT_EQ(bu::child(panel, QStringLiteral("payPolicy")), nullptr);
    EXPECT_EQ(testing_support::run(MedStore::getVisit(visit.Id))->PayCover, QString());
    bu::press(panel, QStringLiteral("payIns"));
    ASSERT_TRUE(testing_support::waitUntil([&] { return changes == 2; }));
    EXPECT_EQ(visit.PayCover, QStringLiteral("c1")) << "the first usable policy";
    EXPECT_TRUE(visit.PayManual);
    EXPECT_NE(bu::child(panel, QStringLiteral("payPolicy")), nullptr);
    EXPECT_EQ(testing_support::run(MedStore::getVisit(visit.Id))->PayCover, QStringLiteral("c1"));
    EXPECT_EQ(testing_support::run(LocalStore::pendingCount(AppSession::scope())), pendingBefore);
    EXPECT_TRUE(server.requests().isEmpty()) << "nothing goes to the server";
}

// The approval number may be edited in claim states 0 and 1 and no longer in 2 and 3; a read-only
// panel has no edit in state 0 either. The line for a moved amount appears only above zero, with
// the thousands grouped: 1500 reads "1,500".
TEST_F(PayerPanelTest, TheBilledViewShowsClaimStateRejectionAndTheApprovalEditWhileItMayChange) {
    visit.BillComp = QStringLiteral("a");
    visit.BillIns = 200;
    struct Case {
        int claim;
        double moved;
        bool readOnly;
        bool edit;
    };
    const std::vector<Case> cases = {{0, 0, false, true},
                                     {1, 1500, false, true},
                                     {2, 0, false, false},
                                     {3, 0, false, false},
                                     {0, 0, true, false}};
    for (const Case& c : cases) {
        visit.BillClaim = c.claim;
        visit.BillMoved = c.moved;
        PayerPanelArgs a = args();
        a.billed = true;
        a.readOnly = c.readOnly;
        make(a);
        EXPECT_EQ(bu::child(panel, QStringLiteral("payApprEdit")) != nullptr, c.edit) << c.claim;
        auto* state = bu::child<Pill>(panel, QStringLiteral("payClaimState"));
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->text(), L::t(QStringLiteral("ins.claim%1").arg(c.claim)));
        if (c.moved > 0)
            EXPECT_EQ(text(QStringLiteral("payMoved")), L::f("ins.moved", {"1,500"}));
        else
            EXPECT_EQ(bu::child(panel, QStringLiteral("payMoved")), nullptr);
    }
    // Without a company the issued bill is a cash bill, although BillIns still holds 200: the
    // company decides, not the amount.
    visit.BillComp.clear();
    PayerPanelArgs cash = args();
    cash.billed = true;
    make(cash);
    EXPECT_FALSE(panel->isVisibleTo(&window)) << "an issued cash bill shows no panel";
}

TEST_F(PayerPanelTest, TheChangeLinkOffersTheUsablePoliciesWithTheChosenOneMarked) {
    testing_support::run(MedStore::saveVisit(visit));
    visit.PayCover = QStringLiteral("c1");  // as the host holds it after an earlier choice
    make(args());
    // The sheet lists the usable policies in the patient's order, so item 0 is c1, which carries
    // the tick, item 1 is c2, and there is no item 2.
    bu::press(panel, QStringLiteral("payPolicy"));
    QDialog* choice = bu::openDialog(QStringLiteral("actionSheet"));
    ASSERT_NE(choice, nullptr);
    auto* first = bu::child(choice, QStringLiteral("sheet-item-0"));
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->findChild<QWidget*>(QStringLiteral("sheet-tick")), nullptr);
    EXPECT_EQ(bu::child(choice, QStringLiteral("sheet-item-2")), nullptr);
    bu::press(choice, QStringLiteral("sheet-item-1"));
    ASSERT_TRUE(testing_support::waitUntil([&] { return changes == 1; }));
    EXPECT_EQ(visit.PayCover, QStringLiteral("c2"));
}

TEST_F(PayerPanelTest, ServicesNeedingApprovalAreNamedOverTheHostsApprovalEntry) {
    MedEssentials med = AppSession::med();
    InsRule exam, xray;
    exam.srv = 1;
    exam.appr = true;
    xray.srv = 2;
    xray.appr = true;
    // Each rule applies to the charge with the same service id, 1 for the exam and 2 for the
    // X-ray, so both names appear in the notice, joined by the Arabic comma even in English.
    med.insCompanies[0].rules = {exam, xray};
    AppSession::setMed(med);
    visit.PayCover = QStringLiteral("c1");
    approval = QStringLiteral("A-");
    make(args());
    EXPECT_EQ(text(QStringLiteral("payApprNeeded")), L::f("ins.apprNeeded", {QStringLiteral("Exam، X-ray")}));
    auto* entry = bu::child<Field>(panel, QStringLiteral("payApproval"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), QStringLiteral("A-"));
    entry->line()->insert(QStringLiteral("7"));
    // Typing writes through the pointer into the host's own text and reports once for the one
    // insertion.
    EXPECT_EQ(approval, QStringLiteral("A-7"));
    EXPECT_EQ(changes, 1);
    panel->redraw();
    // The same pointer means the field was kept and not rebuilt, so a redraw in the middle of
    // typing does not take the entry away.
    EXPECT_EQ(bu::child<Field>(panel, QStringLiteral("payApproval")), entry) << "the entry outlives a redraw";

    visit.PayCover.clear();
    // Needed along with the empty PayCover: without it the default policy c1 would apply and the
    // entry would still be there.
    visit.PayManual = true;
    make(args());
    EXPECT_EQ(bu::child(panel, QStringLiteral("payApproval")), nullptr)
        << "cash: no company, no approval entry";
}

// Adds a visit that is billed both on the server and locally, and a helper that answers the prompt
// for the approval number. Both helpers return void because the ASSERT macros need that.
class PayerApprovalTest : public PayerPanelTest {
  protected:
    // The visit billed on the server (as cash, which is enough for its approval number) and stored.
    void billedOnServer() {
        OJson saved = {
            {"Id", "v1"},
            {"PatientId", "p1"},
            {"BaseVersion", 0},
            {"VisitDate", "2026-11-12T10:00:00"},
            {"Template", "general"},
            {"Status", 1},
            {"Charges", OJson::array({{{"SrvId", 1}, {"Text", "Exam"}, {"Qty", 1}, {"Price", 150}}})}};
        // The server has to hold the visit before it can bill it.
        ASSERT_TRUE(testing_support::run(ApiClient::postJson("Med/VisitSave", saved)).b("ok"));
        ASSERT_TRUE(testing_support::run(ApiClient::visitBill("v1", "", "")).b("ok"));
        // Only the local copy names a company and carries the old number; with them the billed
        // panel shows its insurance side and the edit link. They are set before the save, so the
        // store starts with OLD as well.
        visit.BillComp = QStringLiteral("a");
        visit.BillIid = 9;
        visit.BillApproval = QStringLiteral("OLD");
        testing_support::run(MedStore::saveVisit(visit));
        PayerPanelArgs a = args();
        a.billed = true;
        make(a);
        // Comes last, so that the counts in the tests leave out the requests made for the setup.
        server.clearLog();
    }
    void answer(const QString& typed) {
        bu::press(panel, QStringLiteral("payApprEdit"));
        QDialog* ask = bu::openDialog(QStringLiteral("prompt"));
        ASSERT_NE(ask, nullptr);
        bu::type(ask, QStringLiteral("prompt-field"), typed);
        bu::press(ask, QStringLiteral("prompt-ok"));
    }
};

// The spaces around "  A-9 " are gone in the request already, and the same trimmed number then
// appears in the visit, in the store and on the redrawn panel. onChange comes after all of that,
// so waiting for it is enough.
TEST_F(PayerApprovalTest, AnApprovalEditIsSentTrimmedAndStoredOnlyAfterTheServerAccepts) {
    billedOnServer();
    answer(QStringLiteral("  A-9 "));
    ASSERT_TRUE(testing_support::waitUntil([&] { return changes == 1; }));
    ASSERT_EQ(server.count("Med/InsBillEdit"), 1);
    EXPECT_EQ(server.requests("Med/InsBillEdit")[0].field("approvalNo"), QStringLiteral("A-9"));
    EXPECT_EQ(server.requests("Med/InsBillEdit")[0].field("visitId"), QStringLiteral("v1"));
    EXPECT_EQ(visit.BillApproval, QStringLiteral("A-9"));
    EXPECT_EQ(testing_support::run(MedStore::getVisit("v1"))->BillApproval, QStringLiteral("A-9"));
    EXPECT_EQ(text(QStringLiteral("payApprovalNo")), L::t("ins.approval") + ": " + format::ltrRun("A-9"));
}

TEST_F(PayerApprovalTest, ARefusalOrALostConnectionIsToldAndKeepsTheOldNumber) {
    billedOnServer();
    struct Case {
        const char* name;
        ClinicFault fault;
        QString told;
    };
    // A refusal with a message shows the server's words, one without a message the general error,
    // and a dropped connection the text about needing to be online.
    const std::vector<Case> cases = {
        {"refused with a message", ClinicFault{ClinicFault::Kind::Refuse, QStringLiteral("Sent already")},
         QStringLiteral("Sent already")},
        {"refused without one", ClinicFault{ClinicFault::Kind::Refuse, {}, false}, L::t("error")},
        {"dropped", ClinicFault{ClinicFault::Kind::Drop}, L::t("ins.online")},
    };
    for (const Case& c : cases) {
        // Every try fails: the client may try a lost request again.
        server.inject("Med/InsBillEdit", c.fault);
        answer(QStringLiteral("NEW"));
        EXPECT_EQ(bu::takeAlert(), c.told) << c.name;
        // Faults stay in force until cleared, so each case has to remove its own before the next
        // one is injected.
        server.clearFaults();
        EXPECT_EQ(visit.BillApproval, QStringLiteral("OLD")) << c.name;
        EXPECT_EQ(testing_support::run(MedStore::getVisit("v1"))->BillApproval, QStringLiteral("OLD"))
            << c.name;
    }
    // Checked after the loop, so it covers the three failures together: a failed edit is never
    // reported to the host as a change.
    EXPECT_EQ(changes, 0);
}

// The alert answers the press on the edit link itself: no prompt opens first and no request is
// sent.
TEST_F(PayerApprovalTest, OfflineTheEditIsRefusedWithoutAsking) {
    billedOnServer();
    AppSession::setOffline(true);
    bu::press(panel, QStringLiteral("payApprEdit"));
    EXPECT_EQ(bu::takeAlert(), L::t("ins.online"));
    EXPECT_EQ(server.count("Med/InsBillEdit"), 0);
}

}  // namespace
