// The main page's decisions from the session and today's entries, and the stored cash totals.
#include <gtest/gtest.h>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "data/local/app_session.h"
#include "net/net_state.h"
#include "support/async.h"
#include "ui/pages/main/cash_days.h"
#include "ui/pages/main/main_banner.h"
#include "ui/pages/main/main_rules.h"

namespace {

// Every time in these tests hangs on this one instant: the fixture makes it the clock's answer,
// entry() counts its minutes from it, and the cash copies are dated and aged against it. Moving it
// breaks the literal "10:30" and the 2026-03-10 dates further down.
const QDateTime mainRulesNow(QDate(2026, 3, 10), QTime(10, 0));

// A negative minutesFromNow puts the start in the past, so -14 gives 09:46. The name is derived
// from the id, which lets a test expect "P b" for entry "b". Doctor and department stay empty
// unless a test is about them.
MedAppt entry(const QString& id, int status, const QString& patient, int minutesFromNow = 0,
              const QString& doctor = {}, const QString& dept = {}) {
    MedAppt a;
    a.Id = id;
    // An empty patient leaves PatientId as MedAppt constructs it, which is how the tests make an
    // entry without a patient file.
    if (!patient.isEmpty()) a.PatientId = patient;
    a.PatientName = QStringLiteral("P ") + id;
    a.Status = status;
    // The cast comes before the multiplication, so the seconds are computed in 64 bits.
    a.StartAt = mainRulesNow.addSecs(qint64(minutesFromNow) * 60);
    a.DoctorUser = doctor;
    a.DeptId = dept;
    return a;
}

// Each test starts from a session with clinic state 2 and server build 16, and then edits its own
// copy in med. Rules that read AppSession see an edit only after apply(), while those handed med
// as an argument see it at once.
class MainRulesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Clock::setSource([] { return mainRulesNow; });
        // The language is set before a test body runs because the expected texts are themselves
        // built with L::t and L::f.
        testing_support::run(L::setLang(QStringLiteral("en")));
        AppSession::setSnapshot(
            Js(OJson::parse(R"({"ok": true, "user": {"name": "Omar", "userName": "omar"}})")));
        AppSession::setScope(QStringLiteral("clinic-a:omar"));
        med.ok = true;
        med.clinic.state = 2;
        med.serverBuild = 16;
        AppSession::setMed(med);
    }
    void TearDown() override {
        // The clock source, the session and its scope are reached through static calls and outlive
        // the fixture object, so they are reset here to keep one test's state out of the next.
        Clock::setSource({});
        AppSession::clear();
        AppSession::setScope({});
    }
    // Publishes the whole of med, replacing what the session held, so it must follow the last edit
    // and precede the rule being checked.
    void apply() { AppSession::setMed(med); }
    MedEssentials med;
};

TEST_F(MainRulesTest, EachPatientShowsTheMostAdvancedStatusOfTheDay) {
    struct Case {
        QList<int> statuses;
        int shown;
    };
    // The status numbers are not a ranking in themselves. The larger one wins in {0, 1} and {1,
    // 2}, but {3, 0} shows 0 and {3, 4} shows 3, so taking the maximum would fail both. {2, 0, 1}
    // shows 2, so the last entry does not simply win either.
    const QList<Case> cases{{{0, 1}, 1}, {{1, 2}, 2}, {{3, 0}, 0}, {{3, 4}, 3}, {{2, 0, 1}, 2}};
    for (const Case& c : cases) {
        QList<MedAppt> day;
        for (int i = 0; i < c.statuses.size(); ++i)
            day << entry(QString::number(i), c.statuses[i], QStringLiteral("p1"));
        day << entry(QStringLiteral("x"), 0, QString());
        const QHash<QString, int> of = main_rules::statusByPatient(day);
        // The default of -1 matters: without it a missing patient would read as 0, which is a real
        // status.
        EXPECT_EQ(of.value(QStringLiteral("p1"), -1), c.shown);
        EXPECT_EQ(of.size(), 1);  // an entry without a patient file counts for nobody
    }
}

// The two starts, 09:46 and 09:44, lie on either side of the grace period for a late booking. Once
// the late one drops out, the 10:30 booking takes its place.
TEST_F(MainRulesTest, ABookingStartedFourteenMinutesAgoIsStillNextButNotSixteen) {
    EXPECT_EQ(main_rules::nextBooked({entry("a", 0, "p", -14), entry("b", 0, "p", 30)}, mainRulesNow)->Id,
              "a");
    EXPECT_EQ(main_rules::nextBooked({entry("a", 0, "p", -16), entry("b", 0, "p", 30)}, mainRulesNow)->Id,
              "b");
    // Both entries lie ahead in time, yet statuses 1 and 3 give no result: only a booking still at
    // status 0 can be next.
    EXPECT_FALSE(main_rules::nextBooked({entry("a", 1, "p", 5), entry("b", 3, "p", 30)}, mainRulesNow));
    EXPECT_EQ(main_rules::nextLine(std::nullopt), L::t("med.tdNextNone"));
    // The line joins the label, the start time and the patient's name: 10:00 plus 30 minutes is
    // 10:30.
    EXPECT_EQ(main_rules::nextLine(entry("b", 0, "p", 30)), L::t("med.tdNext") + " · 10:30 · P b");
}

TEST_F(MainRulesTest, ADoctorOfAClinicWithTwoDoctorsSeesOnlyHisOwnEntriesWhateverTheCase) {
    med.doctor.isDoctor = true;
    // The three entries cover the doctor's own name in another letter case, a colleague's name and
    // no doctor at all.
    const QList<MedAppt> day{entry("a", 0, "p", 0, "OMAR"), entry("b", 0, "p", 0, "sami"),
                             entry("c", 0, "p", 0, "")};
    med.doctors = {
        MedDoctorItem("omar", "Omar", ""),
    };
    apply();
    // While the clinic lists a single doctor nothing is filtered out, so even the entries under
    // another name or none are his.
    EXPECT_EQ(main_rules::mine(day, AppSession::med(), "omar").size(), 3);
    med.doctors << MedDoctorItem("sami", "Sami", "");
    apply();
    // With a second doctor listed the filter starts to work. "OMAR" still matches "omar", but the
    // entry without a doctor is dropped along with the colleague's.
    const QList<MedAppt> own = main_rules::mine(day, AppSession::med(), "omar");
    ASSERT_EQ(own.size(), 1);
    EXPECT_EQ(own[0].Id, "a");
}

// The department exists in the clinic from the start, but staff see its tickets only once it is
// also in myDepts. Entry "b" has no department and stays hidden even then. No apply() is needed
// because med is passed in directly.
TEST_F(MainRulesTest, StaffSeeTheirDepartmentsTicketsAndNothingWithoutDepartments) {
    med.role = "staff";
    MedDeptItem lab;
    lab.id = "lab";
    lab.kind = 1;
    med.depts = {lab};
    const QList<MedAppt> day{entry("a", 1, "p", 0, "", "lab"), entry("b", 1, "p")};
    EXPECT_TRUE(main_rules::mine(day, med, "omar").isEmpty());
    med.myDepts = {"lab"};
    ASSERT_EQ(main_rules::mine(day, med, "omar").size(), 1);
    EXPECT_EQ(main_rules::mine(day, med, "omar")[0].Id, "a");
}

// A department on an entry takes it out of the doctor's own list. This holds for "a" although it
// names him as the doctor, and for "b" although its department is not among the clinic's. Only
// "c", with no department, remains.
TEST_F(MainRulesTest, ReferralsAreNobodysOwnEntries) {
    MedDeptItem lab;
    lab.id = "lab";
    lab.kind = 1;
    med.depts = {lab};
    const QList<MedAppt> day{entry("a", 1, "p", 0, "omar", "lab"), entry("b", 1, "p", 0, "", "unknown"),
                             entry("c", 1, "p")};
    const QList<MedAppt> own = main_rules::mine(day, med, "omar");
    ASSERT_EQ(own.size(), 1);
    EXPECT_EQ(own[0].Id, "c");
}

// Status 1 is looked for first, in list order, so "b" wins over both the earlier "a" at status 2
// and the later "c". Status 2 is the fallback and beats a mere booking at status 0. An entry
// without a patient is passed over even at status 1.
TEST_F(MainRulesTest, TheNextPatientIsTheFirstWaitingBeforeTheOneWithTheDoctor) {
    EXPECT_EQ(main_rules::myNext({entry("a", 2, "p1"), entry("b", 1, "p2"), entry("c", 1, "p3")})->Id, "b");
    EXPECT_EQ(main_rules::myNext({entry("a", 2, "p1"), entry("b", 0, "p2")})->Id, "a");
    EXPECT_FALSE(main_rules::myNext({entry("a", 1, ""), entry("b", 3, "p2")}));
}

TEST_F(MainRulesTest, TheStatusChipFollowsItsTableInOrder) {
    using main_rules::ChipTone;
    struct Case {
        bool demo, pendingReg, refused, offline, verifying, syncing;
        long long pending;
        QString text;
        ChipTone tone;
        bool silent = false;  // the last request ran out of time without a reply
    };
    // Several rows set more than one flag on purpose, to fix which one wins: demo, then pending
    // registration, syncing, connecting, no answer, offline, and last the plain online or pending
    // state. The count is appended only when above zero, and the demo and connecting chips leave
    // it out even then.
    const QList<Case> cases{
        {true, false, false, false, false, true, 3, L::t("demo.chip"), ChipTone::band},
        {false, true, false, false, false, false, 3, L::t("reg.chip") + " · 3", ChipTone::amber},
        {false, true, true, false, false, false, 3, L::t("reg.chipLocal") + " · 3", ChipTone::rose},
        {false, true, false, false, false, false, 0, L::t("reg.chip"), ChipTone::amber},
        {false, false, false, true, true, true, 2, L::t("med.syncing") + " · 2", ChipTone::accent},
        {false, false, false, false, false, true, 0, L::t("med.syncing"), ChipTone::accent},
        {false, false, false, false, false, true, 3, L::t("med.syncing") + " · 3", ChipTone::accent, true},
        {false, false, false, true, true, false, 2, L::t("med.connecting"), ChipTone::accent},
        {false, false, false, true, false, false, 2, L::t("med.noAnswer") + " · 2", ChipTone::critical, true},
        {false, false, false, false, false, false, 0, L::t("med.noAnswer"), ChipTone::critical, true},
        {false, false, false, true, false, false, 0, L::t("med.offline"), ChipTone::critical},
        {false, false, false, true, false, false, 2, L::t("med.offline") + " · 2", ChipTone::critical},
        {false, false, false, false, false, false, 0, L::t("med.online"), ChipTone::good},
        {false, false, false, false, false, false, 4, L::f("med.pending", {4}), ChipTone::warning},
    };
    for (const Case& c : cases) {
        // All the flags are written for every row, so nothing carries over from the row before.
        AppSession::setDemo(c.demo);
        AppSession::setPendingReg(c.pendingReg);
        AppSession::setOffline(c.offline);
        AppSession::setVerifying(c.verifying);
        NetState::setSilent(c.silent);
        // A refusal is not a flag of its own: the rule derives it from doctor status 3, so it has
        // to go through med and apply().
        med.doctor.status = c.refused ? 3 : 1;
        apply();
        const main_rules::ChipState chip = main_rules::statusChip(c.pending, c.syncing);
        EXPECT_EQ(chip.text, c.text);
        EXPECT_EQ(chip.tone, c.tone) << c.text.toStdString();
    }
    // TearDown does not touch NetState, so the flag is put back here.
    NetState::setSilent(false);
}

// Both approvals are needed, and each is withheld in turn: first doctor status 1 with clinic state
// 2, then doctor status 2 with clinic state 1. Someone who is not a doctor is active without the
// doctor's approval.
TEST_F(MainRulesTest, TheAccountStateIsPendingUntilClinicAndDoctorAreApproved) {
    EXPECT_EQ(main_rules::acct(), main_rules::Acct::active);
    med.doctor.isDoctor = true;
    med.doctor.status = 1;
    apply();
    EXPECT_EQ(main_rules::acct(), main_rules::Acct::pending);
    med.doctor.status = 2;
    med.clinic.state = 1;
    apply();
    EXPECT_EQ(main_rules::acct(), main_rules::Acct::pending);
    // The clinic is still at state 1 here, so demo has to be decided before the pending check.
    AppSession::setDemo(true);
    EXPECT_EQ(main_rules::acct(), main_rules::Acct::demo);
}

// Width is necessary but not sufficient. At 1200 pixels rights of 4 switch the queue off, the
// staff role brings it back with those same rights, and a pending registration overrides both.
TEST_F(MainRulesTest, TheDeskQueueNeedsAThousandPixelsAndTheRightToBookOrStaff) {
    EXPECT_FALSE(main_rules::deskQueue(999));
    EXPECT_TRUE(main_rules::deskQueue(1000));
    med.rights = 4;
    apply();
    EXPECT_FALSE(main_rules::deskQueue(1200));
    med.role = "staff";
    apply();
    EXPECT_TRUE(main_rules::deskQueue(1200));
    AppSession::setPendingReg(true);
    EXPECT_FALSE(main_rules::deskQueue(1200));
}

TEST_F(MainRulesTest, ColumnsFollowTheContentWidth) {
    // Each row is width, tile columns, square columns. The values sit on both sides of the steps
    // at 560 and 900; the squares change only at the first and stay at four from there on.
    const QList<std::tuple<int, int, int>> widths{{400, 2, 3}, {559, 2, 3}, {560, 3, 4},
                                                  {580, 3, 4}, {899, 3, 4}, {900, 4, 4}};
    for (const auto& [width, tiles, squares] : widths) {
        EXPECT_EQ(main_rules::tileColumns(width), tiles) << width;
        EXPECT_EQ(main_rules::squareColumns(width), squares) << width;
    }
    // Each row is width, number of buttons, columns. At 1200 the count decides: five fit in one
    // row, seven go four and three, nine go five and four, and two still get three columns.
    // Narrower widths cut five buttons to three or two columns.
    const QList<std::tuple<int, int, int>> quick{{500, 5, 2},  {999, 5, 3},  {1200, 7, 4},
                                                 {1200, 2, 3}, {1200, 5, 5}, {1200, 9, 5}};
    for (const auto& [width, count, columns] : quick)
        EXPECT_EQ(main_rules::quickColumns(width, count), columns) << width << " " << count;
}

// The two conditions fail one at a time: build 10 with the rights untouched, then rights of 1 with
// the build raised to 11.
TEST_F(MainRulesTest, CashIsShownWithTheBillingRightFromServerBuildEleven) {
    EXPECT_TRUE(main_rules::cashOn());
    med.serverBuild = 10;
    apply();
    EXPECT_FALSE(main_rules::cashOn());
    med.serverBuild = 11;
    med.rights = 1;
    apply();
    EXPECT_FALSE(main_rules::cashOn());
}

TEST_F(MainRulesTest, StoredCashTotalsReadTodayAndTheirAge) {
    // The copy mixes in odd elements. The bare 7 is skipped, a day without a count still keeps its
    // total, and the repeated 2026-03-10 stays in the list twice with the later one taken as
    // today. That leaves four totals and today at index 3, so the earlier 90 counts as one of the
    // other days.
    OJson copy = OJson::parse(R"({"at": "2026-03-10T09:58:01", "days": [
        {"day": "2026-03-08", "total": 100, "count": 2}, 7,
        {"day": "2026-03-09", "total": 100},
        {"day": "2026-03-10", "total": 90, "count": 1},
        {"day": "2026-03-10", "total": 150, "count": 4}]})");
    const std::optional<CashDays> cash = CashDays::fromJson(copy);
    ASSERT_TRUE(cash);
    EXPECT_EQ(cash->days, (QList<double>{100, 100, 90, 150}));
    EXPECT_EQ(cash->todayIndex, 3);
    EXPECT_EQ(cash->todayTotal, 150);
    EXPECT_EQ(cash->todayCount, 4);
    EXPECT_FALSE(cash->stale());  // 1 minute 59 seconds
    // Exactly two minutes old already counts as stale, one second more than the copy above.
    copy["at"] = "2026-03-10T09:58:00";
    EXPECT_TRUE(CashDays::fromJson(copy)->stale());
    // Today 150 against the mean of the other days (100, 100, 90): round(55.2) = 55.
    EXPECT_EQ(cash->trendPct(), 55);

    // Each text fails for its own reason: the root is not an object, the time is absent, the time
    // cannot be parsed, and days is an object instead of an array.
    for (const char* bad : {R"([])", R"({"days": []})", R"({"at": "later", "days": []})",
                            R"({"at": "2026-03-10T09:00:00", "days": {}})"})
        EXPECT_FALSE(CashDays::fromJson(OJson::parse(bad))) << bad;
}

// Today is left out of the mean: (100 + 50 + 150) / 3 = 100, so 150 is 50 percent above it.
// Including today would give a mean of 112.5 and another result.
TEST_F(MainRulesTest, TheCashTrendComparesTodayWithTheMeanOfTheOtherDays) {
    CashDays c;
    c.days = {100, 50, 150, 150};
    c.todayIndex = 3;
    c.todayTotal = 150;
    EXPECT_EQ(c.trendPct(), 50);
    // The other days average zero, so there is nothing to divide by and no trend is given.
    c.days = {0, 0, 150};
    c.todayIndex = 2;
    EXPECT_FALSE(c.trendPct());
    // Today is the only day, which leaves no others to average.
    c.days = {150};
    c.todayIndex = 0;
    EXPECT_FALSE(c.trendPct());
    c.days = {100, 100};
    // An index of -1 means that today is not among the days. The last check shows fromJson
    // producing it from a copy that holds only the day before.
    c.todayIndex = -1;
    EXPECT_FALSE(c.trendPct());
    EXPECT_EQ(
        CashDays::fromJson(
            OJson::parse(R"({"at": "2026-03-10T09:00:00", "days": [{"day": "2026-03-09", "total": 5}]})"))
            ->todayIndex,
        -1);
}

TEST_F(MainRulesTest, TheBannerExplainsWhyTheAccountDoesNotWorkInFull) {
    // A case without a text expects no banner at all, and its actions and refused values are then
    // not compared.
    struct Case {
        const char* name;
        std::function<void()> set;
        std::optional<QString> text;
        QStringList actions;
        bool refused;
    };
    // Edits med only; the loop publishes it afterwards. A note ends up behind its own label in the
    // banner, and the cases that leave it empty expect no such line.
    const auto doctor = [this](int status, QString note = {}) {
        med.doctor.isDoctor = true;
        med.doctor.status = status;
        med.doctor.note = note;
    };
    const QList<Case> cases{
        {"approved doctor", [&] { doctor(2); }, std::nullopt, {}, false},
        {"not a doctor", [] {}, std::nullopt, {}, false},
        {"staff with departments",
         [this] {
             med.role = "staff";
             med.myDepts = {"lab"};
         },
         std::nullopt,
         {},
         false},
        {"staff without departments", [this] { med.role = "staff"; }, L::t("tk.staffNoDepts"), {}, false},
        {"demo", [] { AppSession::setDemo(true); }, L::t("demo.banner"), {"register", "exitDemo"}, false},
        {"refused registration",
         [&] {
             // The pending flag decides which refusal is shown. With it, doctor status 3 gives the
             // registration text and "editReg"; without it, the same status in the last case gives
             // the application text and "apply".
             AppSession::setPendingReg(true);
             doctor(3, "Blurred licence");
         },
         L::t("reg.bnRejected") + "\n" + L::t("reg.rejectedWhy") + " Blurred licence",
         {"editReg"},
         true},
        {"pending doctor registration",
         [&] {
             // The doctor's data separates this from the next case: the flag is the same, but
             // without a doctor the text speaks of the clinic's registration.
             AppSession::setPendingReg(true);
             doctor(1);
         },
         L::t("reg.bnPending"),
         {"checkReg", "editReg"},
         false},
        {"pending clinic registration",
         [] { AppSession::setPendingReg(true); },
         L::t("reg.bnPendingClinic"),
         {"checkReg", "editReg"},
         false},
        {"onboarding, not a doctor",
         [this] { med.clinic.state = 1; },
         L::t("med.bnOnboarding") + "\n" + L::t("med.bnNoApply"),
         {"apply"},
         false},
        {"doctor under review",
         [&] { doctor(1, "Send the back side"); },
         "… " + L::t("med.applyPending") + "\n" + L::t("med.applyNote") + " Send the back side",
         {"apply"},
         false},
        {"doctor refused", [&] { doctor(3); }, "× " + L::t("med.applyRejected"), {"apply"}, true},
    };
    for (const Case& c : cases) {
        // Starting from a fresh object drops the role, departments and note of the previous case.
        // The two session flags live outside med and are cleared separately, and apply() comes
        // after set() because most setters only change med.
        med = MedEssentials();
        med.ok = true;
        med.clinic.state = 2;
        AppSession::setDemo(false);
        AppSession::setPendingReg(false);
        c.set();
        apply();
        const std::optional<Banner> banner = main_banner::now();
        // Stops at a mismatch, so below this point a banner implies that the case has a text to
        // dereference.
        ASSERT_EQ(bool(banner), bool(c.text)) << c.name;
        if (!banner) continue;
        EXPECT_EQ(banner->text, *c.text) << c.name;
        EXPECT_EQ(banner->actions, c.actions) << c.name;
        EXPECT_EQ(banner->refused, c.refused) << c.name;
    }
}

// "editReg" changes its label and its filling with doctor status 3, even for someone not marked as
// a doctor. "apply" changes its label with isDoctor alone, since the status stays at 1 between its
// two checks.
TEST_F(MainRulesTest, BannerButtonsAreLabelledByActionAndState) {
    med.doctor.status = 3;
    apply();
    EXPECT_EQ(main_banner::buttonKey("editReg"), "reg.fixResend");
    EXPECT_TRUE(main_banner::buttonFilled("editReg"));
    med.doctor.status = 1;
    apply();
    EXPECT_EQ(main_banner::buttonKey("editReg"), "reg.details");
    EXPECT_FALSE(main_banner::buttonFilled("editReg"));
    EXPECT_EQ(main_banner::buttonKey("apply"), "med.bnApply");
    med.doctor.isDoctor = true;
    apply();
    EXPECT_EQ(main_banner::buttonKey("apply"), "med.bnEditApply");
    EXPECT_TRUE(main_banner::buttonFilled("checkReg"));
    EXPECT_FALSE(main_banner::buttonFilled("exitDemo"));
}

}  // namespace
