// The clinic-today dashboard: counts from the day's entries (cancelled ones nowhere, a clinical
// ticket with a doctor his, a walk-in by name once), the tiles' order, the cash trend's text and
// colour, the cards it shows, and a full page that takes no taps.
#include <gtest/gtest.h>

#include "nuv_ui/cards/stat_tile.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "ui/pages/admin/admin_fixture.h"
#include "ui/pages/quick/clinic_today_page.h"
#include "ui/pages/quick/clinic_today_view.h"
#include "ui/parts/equal_grid.h"
#include "ui/quick/clinic_today_figures.h"

namespace {

// Checks a clinic's figures for one day twice over: first as plain numbers worked out from a list
// of entries, then as tiles and cards on screen. The plain tests hand entries from ctEntry and the
// small clinic of ctClinic straight to figuresOf, and build no widget. The widget tests sign in
// through the admin fixture, fill a ClinicDay with cash and look the tiles up by object name. An
// entry given no patient id keeps the default one, and the figures then go by its name, which is
// how walk-ins are told apart.
MedAppt ctEntry(int status, const QString& doctor, const QString& dept = {}, const QString& patient = {},
                const QString& name = QStringLiteral("Walk-in")) {
    MedAppt a;
    a.Id = QStringLiteral("a%1%2%3").arg(status).arg(doctor, dept);
    if (!patient.isEmpty()) a.PatientId = patient;
    a.PatientName = name;
    a.Status = status;
    a.DoctorUser = doctor;
    a.DeptId = dept;
    return a;
}

// The user names and department ids here are the keys by which the figures are read back. The
// second doctor has no display name, so her count cannot hang on one. The last field is 0 for gen,
// the clinical department of these tests, and 1 for lab.
MedEssentials ctClinic() {
    MedEssentials med;
    med.doctors = {MedDoctorItem(QStringLiteral("sami"), QStringLiteral("Dr. Sami"), {}),
                   MedDoctorItem(QStringLiteral("lina"), QString(), {})};
    med.depts = {MedDeptItem{QStringLiteral("gen"), QStringLiteral("General clinic"), {}, 0},
                 MedDeptItem{QStringLiteral("lab"), QStringLiteral("Laboratory"), {}, 1}};
    return med;
}

}  // namespace

TEST(ClinicTodayFigures, CountsComeFromTheLiveEntries) {
    ClinicDay day;
    // The statuses as the figures count them: 0 is booked, 1 waiting, 2 with the doctor, 3 done
    // and 5 cancelled.
    day.appts = {
        ctEntry(1, "SAMI", {}, "p1"),  // another letter case is still his
        ctEntry(0, "sami", {}, "p2"),
        ctEntry(3, "sami", {}, "p1"),
        ctEntry(2, "lina", "gen", "p3"),    // a clinical ticket with a doctor: his, no referral
        ctEntry(1, {}, "lab", {}, "Omar"),  // referrals, by name twice: one patient
        ctEntry(3, {}, "lab", {}, "Omar"),
        ctEntry(0, {}, "gen", "p4"),   // a clinical ticket without a doctor is a referral
        ctEntry(5, "sami", {}, "p9"),  // cancelled: nowhere
        ctEntry(5, {}, "lab", "p9"),
    };
    const clinic_today::Figures f = clinic_today::figuresOf(day, ctClinic());
    // Seven live entries make five patients: p1 comes twice, p2, p3 and p4 once each, and the
    // walk-in twice under one name.
    EXPECT_EQ(f.patients, 5);
    // One waits for a doctor and one for the lab, so a referral with status 1 counts as waiting
    // too.
    EXPECT_EQ(f.waiting, 2);
    EXPECT_EQ(f.inDepts, 2);
    EXPECT_EQ(f.referrals.value("lab"), 2);
    // Two live tickets name gen, but the one with a doctor belongs to lina, which leaves 1.
    EXPECT_EQ(f.referrals.value("gen"), 1);
    const clinic_today::DoctorDay sami = f.doctors.value("sami");
    // The entry written as SAMI is part of this 3: it is gathered under the clinic's own spelling
    // of the user name.
    EXPECT_EQ(sami.total(), 3);
    EXPECT_EQ(sami.waiting, 1);
    EXPECT_EQ(sami.booked, 1);
    EXPECT_EQ(sami.done, 1);
    EXPECT_EQ(f.doctors.value("lina").withDoctor, 1);
    EXPECT_EQ(f.doctors.value("lina").total(), 1);
}

// A day whose list is not empty must still come out as zeros, for one doctor and one department as
// well as in the totals.
TEST(ClinicTodayFigures, OnlyCancelledEntriesCountNothing) {
    ClinicDay day;
    day.appts = {ctEntry(5, "sami", {}, "p1"), ctEntry(5, {}, "lab", "p2")};
    const clinic_today::Figures f = clinic_today::figuresOf(day, ctClinic());
    EXPECT_EQ(f.patients, 0);
    EXPECT_EQ(f.waiting, 0);
    EXPECT_EQ(f.inDepts, 0);
    EXPECT_EQ(f.doctors.value("sami").total(), 0);
    EXPECT_EQ(f.referrals.value("lab"), 0);
}

TEST(ClinicTodayFigures, ACriticalResultTakesTheLastTileAndTheTrendReadsSigned) {
    struct Case {
        bool cash;
        int critical;
        QStringList keys;
    };
    // The critical tile pushes out whichever tile is last: ctInDepts without cash, ctWaiting with
    // it. Cash takes the second place and moves ctWaiting to the end, so a day with both cash and
    // a critical result has no waiting tile. The number of results does not matter beyond zero.
    const QList<Case> cases{
        {false, 0, {"ctPatients", "ctWaiting", "ctDue", "ctInDepts"}},
        {false, 1, {"ctPatients", "ctWaiting", "ctDue", "ctCritical"}},
        {true, 0, {"ctPatients", "ctCash", "ctDue", "ctWaiting"}},
        {true, 2, {"ctPatients", "ctCash", "ctDue", "ctCritical"}},
    };
    for (const Case& c : cases) {
        ClinicDay day;
        day.cashShown = c.cash;
        day.criticalResults = c.critical;
        EXPECT_EQ(clinic_today::tileKeys(day), c.keys) << c.cash << " " << c.critical;
    }
    // Zero takes the plus sign, in line with its colour in the view, which is that of a gain.
    EXPECT_EQ(clinic_today::trendText(0), "+0%");
    EXPECT_EQ(clinic_today::trendText(7), "+7%");
    EXPECT_EQ(clinic_today::trendText(-12), "-12%");
}

class ClinicTodayViewTest : public AdminUiTest {
  protected:
    void SetUp() override {
        AdminUiTest::SetUp();
        signIn();
    }
    // Trend and days are set side by side and not worked out from each other, so a case can pair
    // them freely. One entry waits for sami and one for the lab, which gives the counts of 1
    // checked later.
    ClinicDay cashDay(std::optional<int> trend, QList<double> days) {
        ClinicDay day;
        day.appts = {ctEntry(1, "sami", {}, "p1"), ctEntry(1, {}, "lab", "p2")};
        day.cashShown = true;
        day.cashToday = 1250;
        day.cashDays = std::move(days);
        day.cashTrend = trend;
        day.owedText = QStringLiteral("300");
        day.owingPatients = 2;
        return day;
    }
    // Runs the pending events before returning, so a test looks at the widget after the work that
    // opening it has queued.
    QWidget* show(QWidget* w) {
        open(w);
        QCoreApplication::processEvents();
        return w;
    }
};

TEST_F(ClinicTodayViewTest, TheTrendIsColouredBySignAndTheDaysCardNeedsTwoDays) {
    struct Case {
        std::optional<int> trend;
        QList<double> days;
        const char* text;
        bool danger;
        bool daysCard;
    };
    // An empty trend is not the same as a trend of 0: it has no text at all, while 0 shows as
    // "+0%" in the colour for good news.
    const QList<Case> cases{
        {0, {100, 200}, "+0%", false, true},
        {-12, {100, 200, 88}, "-12%", true, true},
        {std::nullopt, {100}, nullptr, false, false},
    };
    for (const Case& c : cases) {
        auto* view = new ClinicTodayView(cashDay(c.trend, c.days));
        show(view);
        auto* text = view->findChild<KitText*>("ctTrendText");
        if (c.text) {
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->text(), c.text);
            EXPECT_EQ(text->style().color, c.danger ? C::danger() : C::okText()) << c.text;
        } else {
            EXPECT_EQ(text, nullptr);
        }
        EXPECT_EQ(view->findChild<QWidget*>("ctDays") != nullptr, c.daysCard);
        EXPECT_NE(view->findChild<StatTile*>("ctCash"), nullptr);
        // This day has cash and sets no critical result, so the four tiles are patients, cash, due
        // and waiting.
        EXPECT_EQ(view->findChild<StatTile*>("ctInDepts"), nullptr);
        EXPECT_EQ(view->findChild<KitText*>("ctDoc-sami")->text(), "1");
        // The department's count is found by its display name, the doctor's above by his user
        // name.
        EXPECT_EQ(view->findChild<KitText*>("ctDeptCount-Laboratory")->text(), "1");
        // An empty optional compares unequal to a number, so the case without a trend is skipped
        // here and just the -12 one is pictured.
        if (c.trend == -12) picture(QStringLiteral("clinic-today"));
        nav->pop();
        QCoreApplication::processEvents();
    }
}

TEST_F(ClinicTodayViewTest, TheViewsTapsReachTheirActionsButThePageTakesNone) {
    int waiting = 0, cash = 0, owed = 0;
    ClinicTodayView::Actions actions;
    actions.onWaiting = [&] { ++waiting; };
    actions.onCash = [&] { ++cash; };
    actions.onOwed = [&] { ++owed; };
    show(new ClinicTodayView(cashDay(5, {1, 2}), actions));
    // The patients tile runs onWaiting; there is no separate action for it.
    tapKey("ctPatients");
    tapKey("ctCash");
    tapKey("ctDue");
    EXPECT_EQ(waiting, 1);
    EXPECT_EQ(cash, 1);
    EXPECT_EQ(owed, 1);
    nav->pop();
    QCoreApplication::processEvents();
    // The page is given no actions. Its day needs two cash values, or the ctDays card looked up
    // below would not be there.
    auto* page = show(new ClinicTodayPage(cashDay(5, {1, 2})));
    for (const char* key :
         {"ctPatients", "ctCash", "ctDue", "ctWaiting", "ctDays", "ctDoctors", "ctReferrals"}) {
        auto* tap = page->findChild<KitTap*>(key);
        // The tile must exist before its taps are judged, so a renamed key fails here instead of
        // passing as untappable.
        ASSERT_NE(tap, nullptr) << key;
        EXPECT_FALSE(tap->tappable()) << key;
    }
    picture(QStringLiteral("clinic-today-page"));
}
