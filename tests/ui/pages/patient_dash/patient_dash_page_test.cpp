// The patient dashboard on the stand-in: its three states, the columns by width, the header's
// chips and marks, today's card and its actions, the cards and what they lead to.
#include <gtest/gtest.h>

#include <QScrollArea>

#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "data/store/med_store.h"
#include "nuv_ui/charts/range_bar.h"
#include "nuv_ui/charts/sparkline.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/chip_face.h"
#include "nuv_ui/controls/pill.h"
#include "support/clinic_records.h"
#include "sync/sync_service.h"
#include "ui/fields/date_names.h"
#include "ui/pages/main/main_screens.h"
#include "ui/pages/patient_dash/patient_dash_fixture.h"
#include "ui/pages/quick_visit/quick_visit_page.h"
#include "ui/pages/shifted_clock.h"
#include "ui/pages/visit/visit_page.h"
#include "ui/parts/allergy_strip.h"
#include "ui/parts/equal_grid.h"
#include "ui/quick/quick_mode.h"

namespace {

QString dashPillText(QWidget* w) {
    auto* pill = qobject_cast<ChipFace*>(w);
    return pill ? pill->text() : QStringLiteral("<none>");
}

}  // namespace

// The three outcomes run on one store, and the failure comes last because it drops a table that
// later reads would need. The pages are stacked without popping; textOf and has look into the top
// page, so an earlier dashboard below does not answer for the one just opened.
TEST_F(PatientDashTest, ShowsLoadingThenThePageOrNoMatchOrTheFailure) {
    storePatient();
    window.resize(1000, 900);
    // The store's one worker is kept busy, so the page's read is still on its way when it is made:
    // a read that comes back at once would otherwise be shown before the page is.
    QCoro::Task<qint64> holding = LocalStore::current()->scalarInt(
        QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 2000000) "
                       "SELECT count(*) FROM n"));
    // The page is built by hand here because openDash returns once loading has ended, and the
    // loading state must be checked before the event loop runs again.
    auto* made = new PatientDashPage(patient.Id);
    EXPECT_TRUE(made->loading());
    EXPECT_NE(made->findChild<QWidget*>("dashLoading"), nullptr);
    // Waiting for the count lets the store's worker finish and turn to the page's read. The
    // recursion starts at 1 and adds a row while x is below 2000000, so it counts exactly 2000000
    // rows.
    EXPECT_EQ(run(std::move(holding)), 2000000);
    auto* page = open(made);
    ASSERT_TRUE(waitFor([page] { return !page->loading(); }));
    EXPECT_EQ(textOf("dashName"), patient.Name);
    EXPECT_EQ(page->findChild<QWidget*>("dashLoading"), nullptr);

    // An id that no stored patient has ends the loading as well, with a text of its own and no
    // header, so "not found" is told apart from a failed read.
    openDash(1000, QStringLiteral("no-such-patient"));
    EXPECT_EQ(textOf("dashNoMatch"), L::t("med.noMatch"));
    EXPECT_FALSE(has("dashName"));

    // With the visit table gone the page's read fails. The error text must take the place of the
    // loading sign, or the user would wait on a page that has already given up.
    run(LocalStore::current()->exec("DROP TABLE MedVisit"));
    openDash(1000);
    EXPECT_TRUE(textOf("dashError").startsWith(L::t("error") + ": ")) << textOf("dashError").toStdString();
    EXPECT_FALSE(has("dashLoading"));
}

// The widths lie on both sides of the two limits: 639 gives one column and 640 two, 999 still two
// and 1000 three. The stored visit and result put content into the cards, so the pictures show the
// columns filled.
TEST_F(PatientDashTest, TheWidthGivesOneTwoOrThreeColumnsAndTheNarrowHeader) {
    patient.Safety = {MedSafetyItem{1, "Penicillin", ""}, MedSafetyItem{1, "Latex", ""}};
    storePatient();
    storeVisit(3, [](MedVisit& v) {
        v.WeightKg = 70;
        v.HeightCm = 170;
        v.BpSys = 120;
        v.BpDia = 80;
        v.Complaint = "Headache";
        v.FollowUp = QDateTime(QDate::currentDate().addDays(10), QTime(0, 0));
    });
    storeResult("r1", QDateTime::currentDateTime().addDays(-2),
                R"({"v":[{"n":"K","u":"mmol/L","v":"4.1","f":"","lo":3.5,"hi":5.1}]})");
    struct Case {
        int width, columns;
        bool narrow;
    };
    // The narrow header belongs to the one-column layout: at 640 the wide header is already back
    // although the third column is still missing.
    for (const Case& c : QList<Case>{{639, 1, true}, {640, 2, false}, {999, 2, false}, {1000, 3, false}}) {
        SCOPED_TRACE(c.width);
        auto* page = openDash(c.width);
        EXPECT_EQ(page->columns(), c.columns);
        // The columns are also counted as widgets, so the number the page reports must match what
        // it built. The pattern is anchored at both ends and takes one digit, which keeps longer
        // names that begin alike out of the count.
        EXPECT_EQ(page->findChildren<QWidget*>(QRegularExpression("^dashColumn-\\d$")).size(), c.columns);
        // The narrow header has the round chat button; the wide one the phone and chat chips.
        EXPECT_EQ(has("dashWhatsAppBtn"), c.narrow);
        EXPECT_EQ(has("dashPhone"), !c.narrow);
        EXPECT_EQ(has("dashWhatsApp"), !c.narrow);
        // The narrow chip drops the label and keeps the blood type. U+2066 and U+2069 isolate "A+"
        // as a left-to-right run; without them the plus sign could move to the other side of the
        // letter in Arabic text.
        EXPECT_EQ(dashPillText(page->findChild<QWidget*>("dashBlood")),
                  c.narrow ? QString(QChar(0x2066)) + "A+" + QChar(0x2069)
                           : L::t("med.blood") + " " + QChar(0x2066) + "A+" + QChar(0x2069));
        // Two allergies in their stored order, joined by the Arabic comma.
        auto* allergies = page->findChild<AllergyStrip*>("dashAllergies");
        // The strip's text is read through the pointer below, so a missing strip has to end the
        // test here.
        ASSERT_NE(allergies, nullptr);
        EXPECT_EQ(allergies->text(), L::t("med.allergies") + ": Penicillin، Latex");
        // Width 999 has the same column count and header as 640, so another set of pictures would
        // add nothing.
        if (c.width != 999) pictureAll(QStringLiteral("dash-%1").arg(c.width));
        nav->pop();
    }
}

// The stored phone is not empty, it merely holds no digit, so a check for an empty text would
// still offer a number nobody can call. Both headers are opened because the chat control has a
// different widget in each: the round button at 639, the chip at 1000.
TEST_F(PatientDashTest, APhoneOfSymbolsOnlyGivesNoPhoneChipNorChat) {
    patient.Phone = " + ( ) - ";
    storePatient();
    for (int width : {639, 1000}) {
        SCOPED_TRACE(width);
        openDash(width);
        EXPECT_FALSE(has("dashPhone"));
        EXPECT_FALSE(has("dashWhatsApp"));
        EXPECT_FALSE(has("dashWhatsAppBtn"));
        nav->pop();
    }
}

// The mark and the banner exclude each other: state 0 shows neither, 1 the mark and 2 the banner.
TEST_F(PatientDashTest, TheRegistryStateGivesNothingAMarkOrABanner) {
    struct Case {
        int state;
        bool mark, banner;
    };
    for (const Case& c : QList<Case>{{0, false, false}, {1, true, false}, {2, false, true}}) {
        SCOPED_TRACE(c.state);
        // The same patient is saved again with the new state before the page opens, since the
        // dashboard reads the patient from the store by id.
        patient.RegistryState = c.state;
        storePatient();
        openDash();
        EXPECT_EQ(has("dashRegLinked"), c.mark);
        EXPECT_EQ(has("dashRegConflict"), c.banner);
        nav->pop();
    }
}

// The card depends on two things, what the user may do and whether an appointment of today is
// still open. Each case sets both, opens a fresh dashboard and then cancels its appointment, so
// that no case sees the one before.
TEST_F(PatientDashTest, TodaysCardOffersWhatTheUserMayDo) {
    storePatient();
    const QDateTime later(QDate::currentDate(), QTime(23, 0));
    struct Case {
        const char* name;
        bool canTreat;
        long long rights;
        int status;     // -1: no appointment
        bool referral;  // the appointment is a referral ticket
        bool newVisit, arrived;
        QString line;  // "": the appointment's time and kind
    };
    // Rights of -1 have all bits set, while 1 sets just the lowest, the book right. Arrival is
    // offered to reception for a booked appointment (0) and no longer for a waiting one (1).
    // Statuses 3, 4 and 5 and a referral read as no appointment today, yet a doctor may still
    // start a visit.
    const QList<Case> cases{
        {"a doctor who treats, booked", true, -1, 0, false, true, false, ""},
        {"a doctor who treats, waiting", true, -1, 1, false, true, false, ""},
        {"reception with the book right, booked", false, 1, 0, false, false, true, ""},
        {"reception with the book right, waiting", false, 1, 1, false, false, false, ""},
        {"a referral today is ignored", true, -1, 0, true, true, false, "dash.noToday"},
        {"done today", true, -1, 3, false, true, false, "dash.noToday"},
        {"no-show today", true, -1, 4, false, true, false, "dash.noToday"},
        {"cancelled today", true, -1, 5, false, true, false, "dash.noToday"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The user's abilities are changed before the page is opened, so the buttons it builds
        // belong to this case.
        essentials([&c](MedEssentials& m) {
            m.canTreat = c.canTreat;
            m.rights = c.rights;
        });
        // The referral has the same hour and status as a booking would have; its department is
        // what sets it apart.
        const MedAppt a = c.referral ? storeReferral(later, c.status) : storeAppt(later, c.status);
        openDash();
        EXPECT_EQ(has("dashNewVisit"), c.newVisit);
        EXPECT_EQ(has("dashArrived"), c.arrived);
        // An empty line in the case stands for the appointment itself, "23:00 · " and the exam
        // kind; otherwise it is the key of the text expected in its place.
        EXPECT_EQ(textOf("dashTodayLine"),
                  c.line.isEmpty() ? QStringLiteral("23:00 · ") + L::t("med.apK.exam") : L::t(c.line));
        nav->pop();
        // Status 5 takes the appointment off today's card, as the cancelled case shows. Left open,
        // it would still be offered in the next round beside that round's own appointment.
        MedAppt gone = a;
        gone.Status = 5;
        run(MedStore::saveAppt(gone));
    }
    // No appointment and no treating: no card at all.
    essentials([](MedEssentials& m) {
        // The appointments of all the cases are cancelled by now. The book right alone does not
        // keep the card, because there is no arrival to mark and no visit this user may start.
        m.canTreat = false;
        m.rights = 1;
    });
    openDash();
    EXPECT_FALSE(has("dashToday"));
}

// Booked, waiting and with the doctor (0, 1 and 2) all end at 2 once the visit is open. The test
// goes through the real navigation, so each round has two pages to close again, the visit and the
// dashboard.
TEST_F(PatientDashTest, NewVisitCallsTodaysAppointmentInFirstUnlessItIsWithTheDoctor) {
    storePatient();
    essentials([](MedEssentials& m) { m.canTreat = true; });
    main_screens::provideBuiltIns();  // the call-in opens the visit through the main page's action
    const QDateTime later(QDate::currentDate(), QTime(23, 0));
    for (int status : {0, 1, 2}) {
        SCOPED_TRACE(status);
        const MedAppt a = storeAppt(later, status);
        openDash();
        tapKey("dashNewVisit");
        ASSERT_TRUE(waitFor([this] { return qobject_cast<VisitPage*>(nav->top()) != nullptr; }));
        const std::optional<MedAppt> after = run(MedStore::getAppt(a.Id));
        ASSERT_TRUE(after.has_value());
        // The waiting appointment was stored without an arrival time, so finding none afterwards
        // shows that calling it in did not invent one. A stamp is expected for status 0 alone.
        EXPECT_EQ(after->Status, 2);
        // Called in, a booking with its arrival now; one already with the doctor is left as it was.
        EXPECT_EQ(after->ArrivedAt.has_value(), status == 0);
        // The first pop leaves the visit. The dashboard must be seen on top before the second pop,
        // or that one could hit the wrong page.
        nav->pop();
        ASSERT_TRUE(waitFor([this] { return qobject_cast<PatientDashPage*>(nav->top()) != nullptr; }));
        nav->pop();
        // The copy is taken from the row read back, so the call-in's own changes are kept. Status
        // 3 then ends the appointment, and the next round finds just its own on today's card.
        MedAppt done = *after;
        done.Status = 3;
        run(MedStore::saveAppt(done));
    }
}

// The user books but does not treat, the one combination among the cases of today's card that
// offers the arrival button on a booked appointment.
TEST_F(PatientDashTest, ArrivedMarksTodaysBookingWaitingAndShowsItsQueueNumber) {
    storePatient();
    essentials([](MedEssentials& m) {
        m.canTreat = false;
        m.rights = 1;
    });
    const MedAppt a = storeAppt(QDateTime(QDate::currentDate(), QTime(23, 0)), 0);
    auto* page = openDash();
    tapKey("dashArrived");
    // The store and the page are waited for one after the other: the row must change first, and
    // then the same open page must drop its button without being opened again.
    ASSERT_TRUE(waitFor([&] { return run(MedStore::getAppt(a.Id))->Status == 1; }));
    ASSERT_TRUE(waitFor([page] { return page->findChild<QWidget*>("dashArrived") == nullptr; }));
    // The queue number is given on arrival, so the row is read again and the expected pill is
    // built from it rather than from a fixed number.
    const MedAppt after = *run(MedStore::getAppt(a.Id));
    EXPECT_TRUE(after.ArrivedAt.has_value());
    EXPECT_EQ(dashPillText(find("dashTodayState")), L::f("dash.inQueueNo", {after.queueText()}));
}

// The change is saved straight into the store and the pull's notice is sent by hand, so the test
// covers how the page reacts to the notice without a server exchange.
TEST_F(PatientDashTest, WhatTheOtherDesksChangedShowsAsSoonAsItIsPulled) {
    storePatient();
    essentials([](MedEssentials& m) {
        m.canTreat = false;
        m.rights = 1;
    });
    MedAppt a = storeAppt(QDateTime(QDate::currentDate(), QTime(23, 0)), 0);
    openDash();
    ASSERT_TRUE(has("dashArrived")) << "booked, not yet arrived";
    // The front desk marks the arrival on another device; the pull brings it into the store.
    a.Status = 1;
    a.ArrivedAt = QDateTime::currentDateTime();
    a.QueueNo = 4;
    run(MedStore::saveAppt(a));
    // The notice carries counts and no rows: what the page shows next has to come from the store.
    // The row must therefore be saved before this is sent.
    SyncService::pulled()->send(PullCounts{0, 0, 0, 1, 0});
    // No page is opened in between, so the button can vanish only if the dashboard already on
    // screen reads its data again.
    ASSERT_TRUE(waitFor([this] { return !has("dashArrived"); }));
    const MedAppt after = *run(MedStore::getAppt(a.Id));
    EXPECT_EQ(dashPillText(find("dashTodayState")), L::f("dash.inQueueNo", {after.queueText()}));
    pictureAll("dash-arrived-elsewhere");
}

TEST_F(PatientDashTest, WhatAnExplicitSyncBroughtShowsOnceTheSyncEnds) {
    storePatient();
    essentials([](MedEssentials& m) {
        m.canTreat = false;
        m.rights = 1;
    });
    const MedAppt a = storeAppt(QDateTime(QDate::currentDate(), QTime(23, 0)), 0);
    run(SyncService::trySync());
    openDash();
    ASSERT_TRUE(has("dashArrived")) << "booked, not yet arrived";
    // The front desk marks the arrival on another device; this desk's next sync brings it.
    ASSERT_TRUE(standIn.records().update("clinic-a", testing_support::Family::Appts, a.Id, [](OJson& row) {
        // The row is edited in its stored JSON form, so the arrival goes in as ISO text and the
        // queue number as a plain number.
        row["Status"] = 1;
        row["ArrivedAt"] = QDateTime::currentDateTime().toString(Qt::ISODate).toStdString();
        row["QueueNo"] = 4;
    }));
    run(SyncService::trySync());
    // The store is checked before the page, so a failure tells whether the sync did not bring the
    // row or the page did not show it.
    ASSERT_EQ(run(MedStore::getAppt(a.Id))->Status, 1);
    EXPECT_TRUE(waitFor([this] { return !has("dashArrived"); }));
    EXPECT_EQ(dashPillText(find("dashTodayState")), L::f("dash.inQueueNo", {QStringLiteral("4")}));
}

// One visit and one result are made to go past the cards' limits: four diagnoses where three are
// shown, seven tests where six are, and a complaint of two lines.
TEST_F(PatientDashTest, TheClinicalCardsShowVitalsLabsAndTheLastVisit) {
    storePatient();
    storeVisit(3, [](MedVisit& v) {
        v.BpSys = 130;
        v.BpDia = 85;
        v.Complaint = "Cough\nsince Monday";
        // The first diagnosis has no code and the fourth is cut off, so three texts but two codes
        // are expected below, J20.9 and R05.
        v.Dx = {MedDx{"", "Fever"}, MedDx{"J20.9", "Acute bronchitis"}, MedDx{"R05", "Cough"},
                MedDx{"Z00", "Fourth"}};
        v.Rx = MedRx(MedStore::newId(), {}, {},
                     {MedRxLine{"Amoxicillin"}, MedRxLine{"Paracetamol"}, MedRxLine{"Salbutamol"}});
    });
    // Seven tests: the sixth and seventh are flagged, beyond those shown the seventh.
    QString values;
    // The loop writes the seven tests as JSON objects joined by commas. T6 and T7 are flagged "H",
    // and T7 has the value "< 9", which is no plain number, so its flag must count without a
    // number to compare.
    for (int i = 1; i <= 7; ++i) {
        if (i > 1) values += ",";
        values += QStringLiteral(R"({"n":"T%1","v":"%2","f":"%3","lo":1,"hi":5})")
                      .arg(i)
                      .arg(i == 7 ? "< 9" : "3")
                      .arg(i >= 6 ? "H" : "");
    }
    storeResult("r1", QDateTime::currentDateTime().addDays(-1), QStringLiteral(R"({"v":[)") + values + "]}");
    openDash(1000);
    // One blood pressure reading: the reading, no "from" line, no chart.
    QWidget* bp = find("dashVital-bp");
    ASSERT_NE(bp, nullptr);
    // The lookup starts at the blood pressure tile, because the value's object name is shared by
    // the tiles and a search from the page could find another one.
    EXPECT_EQ(textOf("dashVitalValue", bp), format::ltrRun("130/85"));
    EXPECT_EQ(bp->findChild<QWidget*>("dashVitalLine"), nullptr);
    EXPECT_EQ(bp->findChild<Sparkline*>(), nullptr);
    // Seven tests: six rows, "Show all", and both flagged ones counted.
    EXPECT_EQ(find("dashLab")->findChildren<QWidget*>(QRegularExpression("^dashLabRow-")).size(), 6);
    EXPECT_TRUE(has("dashLabShowAll"));
    // The count covers the whole result: T6 is flagged among the six rows shown and T7 behind
    // "Show all". Counting the visible rows would give 1.
    EXPECT_EQ(dashPillText(find("dashLabOff")), L::f("lab.offCount", {2}));
    EXPECT_EQ(find("dashLab")->findChildren<RangeBar*>().size(), 6);
    // The last visit: the first line of the complaint, three diagnoses, the drug count.
    QWidget* last = find("dashLastVisit");
    EXPECT_EQ(textOf("dashComplaint", last), "Cough");
    // The pieces are counted inside the last visit's card, so texts of the same name elsewhere on
    // the page could not raise the numbers.
    EXPECT_EQ(last->findChildren<KitText*>("dashDxText").size(), 3);
    EXPECT_EQ(last->findChildren<KitText*>("dashCodeText").size(), 2);
    EXPECT_EQ(textOf("dashRx", last), L::f("med.rxCount", {3}) + " · Amoxicillin · Paracetamol · Salbutamol");
    // A picture shows what the window shows, so the lab card is scrolled into view first.
    showPart("dashLab");
    pictureAll("dash-cards");
}

// The choice needs both conditions: the quick visit page opens for a draft in quick mode, while a
// closed visit or the full mode leads to the full visit page.
TEST_F(PatientDashTest, OpenTheVisitPicksTheVisitScreenAsEveryOtherScreenDoes) {
    storePatient();
    essentials([](MedEssentials& m) { m.canTreat = true; });
    run(QuickMode::load());
    struct Case {
        const char* name;
        bool quick;
        int status;
        bool quickVisit;
    };
    // Status 0 is a draft and 1 a closed visit. The second and third case each change one
    // condition of the first, so either one alone must be enough to lead to the full page.
    for (const Case& c :
         {Case{"quick mode, a draft", true, 0, true}, Case{"quick mode, closed", true, 1, false},
          Case{"full mode, a draft", false, 0, false}}) {
        SCOPED_TRACE(c.name);
        run(QuickMode::set(c.quick));
        const MedVisit v = storeVisit(1, [&c](MedVisit& v) {
            v.Status = c.status;
            v.Complaint = "Cough";
        });
        auto* dash = openDash(1000);
        showPart("dashOpenVisit");
        tapKey("dashOpenVisit");
        // The wait ends on any page other than the dashboard, so a wrong screen fails at the two
        // checks that follow rather than as a timeout.
        ASSERT_TRUE(waitFor([this, dash] { return nav->top() != dash; }));
        EXPECT_EQ(qobject_cast<QuickVisitPage*>(nav->top()) != nullptr, c.quickVisit);
        EXPECT_EQ(qobject_cast<VisitPage*>(nav->top()) != nullptr, !c.quickVisit);
        nav->pop();
        // Back on the dashboard, which reads its summary again.
        ASSERT_TRUE(waitFor([this, dash] { return nav->top() == dash && !dash->loading(); }));
        nav->pop();
        // The rounds all date their visit yesterday at 10:00. One left in place would tie with the
        // next as the last visit, and the button could open the wrong one, so it is saved again
        // with status 2.
        MedVisit gone = v;
        gone.Status = 2;
        run(MedStore::saveVisit(gone));
    }
    // Quick mode is a setting outside this page, so it is turned off again for whatever runs
    // afterwards.
    run(QuickMode::set(false));
}

// Two vitals share a row of the card: their names are read whole in every language.
TEST_F(PatientDashTest, VitalNamesAreNotCutWhenTwoTilesShareARow) {
    storePatient();
    // Blood pressure, weight, pulse and temperature give enough tiles for two to stand side by
    // side, which is where a long name runs out of room.
    storeVisit(3, [](MedVisit& v) {
        v.BpSys = 130;
        v.BpDia = 85;
        v.WeightKg = 72.5;
        v.Pulse = 80;
        v.TempC = 37.2;
    });
    openDash(1000);
    ASSERT_NE(find("dashVital-bp"), nullptr);
    ASSERT_NE(find("dashVital-weight"), nullptr);
    // The card is looked up anew inside each language instead of being kept from outside, so the
    // check does not rely on widgets surviving the change of language.
    inLanguages({"ar", "en", "fr"}, 40, [&](const QString& lang) {
        showPart("dashVitals");
        // cutTexts gives the texts that do not fit, so comparing with an empty list names the cut
        // ones when the check fails.
        EXPECT_EQ(cutTexts(find("dashVitals"), "dashVitalName"), QStringList()) << lang.toStdString();
        EXPECT_EQ(cutTexts(find("dashVitals"), "dashVitalValue"), QStringList()) << lang.toStdString();
        EXPECT_FALSE(pictures::save(window.grab().toImage(), "patient_dash", "dash-vitals", lang).isEmpty());
    });
}

// The patient has an allergy and the fixture's blood type, and the visit a complaint and a blood
// pressure. The absence of these parts below therefore comes from the access and not from missing
// data.
TEST_F(PatientDashTest, AUserOfPersonalAccessSeesTheDoctorAndTheBalanceOnly) {
    patient.Safety = {MedSafetyItem{1, "Penicillin", ""}};
    storePatient();
    storeVisit(3, [](MedVisit& v) {
        v.Complaint = "Cough";
        v.BpSys = 120;
        v.BpDia = 80;
        v.BillIid = 1;
        // An amount below one half would become "0" if it were rounded to whole units, and the
        // debt would seem to be gone.
        v.BillTotal = 0.4;
    });
    // The access is narrowed after the records are stored and before the page opens, so the page
    // meets full records with a limited user.
    essentials([](MedEssentials& m) { m.access = "personal"; });
    openDash(1000);
    EXPECT_EQ(textOf("dashLastPersonal"), "Omar Haddad · " + L::f("med.due", {"0.4"}));
    EXPECT_FALSE(has("dashComplaint"));
    EXPECT_FALSE(has("dashSafety"));
    EXPECT_FALSE(has("dashVitals"));
    EXPECT_FALSE(has("dashBlood"));
    EXPECT_FALSE(has("dashAllergies"));
    EXPECT_EQ(textOf("dashDueAmount"), "0.4");  // cents, never "0"
}

// Two unpaid visits tell the two amounts apart: the due card adds them up, while the personal line
// gives the last visit's own debt.
TEST_F(PatientDashTest, AmountsAreGroupedInThousandsAsOnEveryOtherScreen) {
    storePatient();
    storeVisit(3, [](MedVisit& v) {
        v.BillIid = 1;
        v.BillTotal = 136500;
    });
    // The older bill has a half in it, so the sum 136500 + 1250.5 = 137750.5 checks the grouping
    // and the decimal together.
    storeVisit(9, [](MedVisit& v) {
        v.BillIid = 2;
        v.BillTotal = 1250.5;
    });
    openDash(1000);
    EXPECT_EQ(textOf("dashDueAmount"), "137,750.5");
    auto* amount = nav->top()->findChild<KitText*>("dashDueAmount");
    ASSERT_TRUE(amount);
    EXPECT_GE(amount->width(), amount->sizeHint().width());  // shown whole, not cut short
    pictureAll("dash-due-grouped");
    nav->pop();

    essentials([](MedEssentials& m) { m.access = "personal"; });
    openDash(1000);
    // The visit of three days ago is the last one, so its 136,500 stands here without the 1,250.5
    // of the older visit.
    EXPECT_EQ(textOf("dashLastPersonal"), "Omar Haddad · " + L::f("med.due", {"136,500"}));
}

// The follow-up was due five days ago. A referral alone leaves it overdue, and a real booking
// turns the pill into that booking's date.
TEST_F(PatientDashTest, TheFollowUpPillTellsOverdueOrBooked) {
    storePatient();
    storeVisit(20,
               [](MedVisit& v) { v.FollowUp = QDateTime(QDate::currentDate().addDays(-5), QTime(0, 0)); });
    // The referral comes sooner than the booking stored later, so taking it for an appointment
    // would show both in the pill and in the next line.
    storeReferral(QDateTime(QDate::currentDate().addDays(2), QTime(10, 0)), 0);
    openDash();
    EXPECT_EQ(dashPillText(find("dashFollowPill")), L::t("dash.followOverdue"));
    EXPECT_EQ(textOf("dashNextLine"), L::t("dash.noNext"));
    nav->pop();

    const QDateTime nextWeek(QDate::currentDate().addDays(7), QTime(10, 30));
    // The referral in two days is still stored, so the line must skip it and name the booking in
    // seven days.
    storeAppt(nextWeek, 0, [](MedAppt& a) { a.DoctorName = "Omar Haddad"; });
    openDash();
    EXPECT_EQ(dashPillText(find("dashFollowPill")), L::f("dash.hasAppt", {dash::dayMonth(nextWeek.date())}));
    EXPECT_EQ(textOf("dashNextLine"), dash::dayMonth(nextWeek.date()) + " · 10:30 · Omar Haddad");
}

// The referrals of one to four days ago owe 10, 20, 30 and 40, which makes the 100 of the due
// card; the one of five days ago owes nothing. Four rows are shown, but the pill counts all five.
TEST_F(PatientDashTest, FiveReferralsShowFourRowsAndPaymentOpensTheOldestOwed) {
    storePatient();
    QStringList ids;  // newest first
    for (int d = 1; d <= 5; ++d)
        ids << storeReferral(QDateTime(QDate::currentDate().addDays(-d), QTime(9, 0)), 3, d == 5 ? 0 : 10 * d)
                   .Id;
    QString openedTicket;
    // A plain widget replaces the ticket screen and keeps the id it was asked for, so the test
    // sees which ticket the payment opens without building the real screen.
    main_screens::provide(main_screens::ticket, [&openedTicket](const QVariantMap& args) {
        openedTicket = args.value("id").toString();
        auto* w = new QWidget;
        w->setObjectName("ticketStandIn");
        return w;
    });
    openDash();
    EXPECT_EQ(find("dashReferrals")->findChildren<QWidget*>(QRegularExpression("^dashRef-")).size(), 4);
    EXPECT_EQ(dashPillText(find("dashRefCount")), "5");
    // Payment goes to a single ticket although the amount is the sum of four. ids[4] is older
    // still but was stored without a bill, so the fourth entry is the one to expect.
    EXPECT_EQ(textOf("dashDueAmount"), "100");
    tapKey("dashPay");
    ASSERT_TRUE(waitFor([this] { return nav->top()->objectName() == "ticketStandIn"; }));
    EXPECT_EQ(openedTicket, ids[3]);  // the oldest with something owed
    nav->pop();
    ASSERT_TRUE(waitFor([this] { return qobject_cast<PatientDashPage*>(nav->top()) != nullptr; }));
    nav->pop();

    // Without the payment right the amount stands alone.
    essentials([](MedEssentials& m) { m.rights = 1; });
    openDash();
    EXPECT_TRUE(has("dashDueAmount"));
    EXPECT_FALSE(has("dashPay"));
    // An empty function takes the replacement away. It must go before the test ends, because it
    // holds a reference to the local openedTicket.
    main_screens::provide(main_screens::ticket, {});
}

// The visits lie 10 to 70 days back, so the seventh id is the oldest and the one left off the
// timeline, while the count still includes it.
TEST_F(PatientDashTest, SevenVisitsShowSixOnTheTimelineAndTheCountSeven) {
    storePatient();
    QStringList ids;
    // The doctors alternate, odd rounds with one name and even rounds with the other, so
    // neighbouring entries in the pictures can be told apart.
    for (int d = 1; d <= 7; ++d)
        ids << storeVisit(d * 10, [d](MedVisit& v) {
                   v.DoctorName = d % 2 ? "Omar Haddad" : "Lina Saleh";
               }).Id;
    // The limit of six must hold in three columns as well as in one, so the same seven visits are
    // opened at both widths.
    for (int width : {1000, 639}) {
        SCOPED_TRACE(width);
        openDash(width);
        QWidget* card = find("dashVisits");
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->findChildren<QWidget*>(QRegularExpression("^dashTl-")).size(), 6);
        EXPECT_EQ(card->findChild<QWidget*>("dashTl-" + ids[6]), nullptr);
        EXPECT_EQ(dashPillText(card->findChild<QWidget*>("dashVisitCount")), "7");
        showPart("dashVisits");
        pictureAll(QStringLiteral("dash-timeline-%1").arg(width));
        nav->pop();
    }
}

// The tiles depend on the role and the access. The expected lists are compared in full and in
// order, so a tile too many or in another place fails as well as a missing one.
TEST_F(PatientDashTest, QuickModeOffersTheTilesTheUserMayUseInRowsOfAtLeastThree) {
    main_screens::provideBuiltIns();  // the booking tile waits for the quick flows
    storePatient();
    // The visit and its prescription are the same for the three cases, so a difference in the
    // tiles cannot come from the records.
    storeVisit(3, [](MedVisit& v) { v.Rx = MedRx(MedStore::newId(), {}, {}, {MedRxLine{"Amoxicillin"}}); });
    run(QuickMode::load());
    run(QuickMode::set(true));
    struct Case {
        const char* name;
        QString role, access;
        QStringList tiles;
    };
    // Booking is offered to everyone who may book, now that the quick flows are built in.
    const QList<Case> cases{
        {"a doctor", "admin", "full", {"qa-visit", "qa-book", "qa-rx", "qa-edit"}},
        {"department staff", "staff", "full", {"qa-book", "qa-edit"}},
        {"personal access", "admin", "personal", {"qa-book", "qa-edit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // canTreat stays true throughout. The staff role or the personal access alone must then be
        // enough to take away the visit and prescription tiles.
        essentials([&c](MedEssentials& m) {
            m.canTreat = true;
            m.role = c.role;
            m.access = c.access;
        });
        openDash(1000);
        auto* grid = find<EqualGrid>("quickActions");
        ASSERT_NE(grid, nullptr);
        QStringList shown;
        // Looking at direct children keeps parts inside a tile out of the list, even if their
        // names begin in the same way.
        for (QWidget* w :
             grid->findChildren<QWidget*>(QRegularExpression("^qa-"), Qt::FindDirectChildrenOnly))
            shown << w->objectName();
        EXPECT_EQ(shown, c.tiles);
        // One row of at least three cells: fewer tiles take a third of the width each.
        EXPECT_EQ(grid->perRow(), std::max<int>(3, c.tiles.size()));
        // Four tiles make a row of four, and two tiles still count on three cells, so in both
        // cases the grid has a single row.
        EXPECT_EQ(grid->rows(), 1);
        if (c.tiles.size() == 4) pictureAll("dash-quick");
        nav->pop();
    }
    run(QuickMode::set(false));
}

// The application's clock is set ten days back, so a part that asked the machine for the date
// would miss both appointments: today's would be ten days old and the next one seven.
TEST_F(PatientDashTest, TodaysCardTheNextLineAndTheArrivalFollowTheApplicationClock) {
    const ShiftedClock clock(-10);
    const QDate today = ShiftedClock::today();
    storePatient();
    essentials([](MedEssentials& m) {
        m.canTreat = false;
        m.rights = 1;
    });
    // Ten days before the machine's calendar: both are in its past, neither is on its today.
    const MedAppt todays = storeAppt(QDateTime(today, QTime(23, 0)), 0);
    // Three days ahead by the shifted clock is still a week in the machine's past, so the next
    // line can show it only by asking the application's clock.
    storeAppt(QDateTime(today.addDays(3), QTime(10, 30)), 0,
              [](MedAppt& a) { a.DoctorName = "Omar Haddad"; });
    auto* page = openDash();
    EXPECT_EQ(textOf("dashTodayLine"), QStringLiteral("23:00 · ") + L::t("med.apK.exam"));
    EXPECT_EQ(textOf("dashNextLine"), dash::dayMonth(today.addDays(3)) + " · 10:30 · Omar Haddad");
    tapKey("dashArrived");
    ASSERT_TRUE(waitFor([&] { return run(MedStore::getAppt(todays.Id))->Status == 1; }));
    ASSERT_TRUE(waitFor([page] { return page->findChild<QWidget*>("dashArrived") == nullptr; }));
    // The arrival time is written by the page, so its date shows which clock the stamp was taken
    // from; the machine's would be ten days later.
    const std::optional<QDateTime> arrived = run(MedStore::getAppt(todays.Id))->ArrivedAt;
    ASSERT_TRUE(arrived.has_value());
    EXPECT_EQ(arrived->date(), today);
}

// 6470 days are about 17.7 years and 6670 about 18.3, so the two calendars fall on either side of
// eighteen. The shifted clock has to be in place before the page works out the age.
TEST_F(PatientDashTest, TheWeightsBmiClassCountsTheAgeToTheApplicationClocksDay) {
    // Born 6470 days before the machine's day: a minor by its calendar, an adult by the clock's.
    const ShiftedClock clock(200);
    patient.BirthDate = QDateTime(QDate::currentDate().addDays(-6470), QTime(0, 0));
    storePatient();
    // A negative number of days puts the visit 199 days after the machine's day, which is
    // yesterday for the clock set 200 days ahead.
    storeVisit(-199, [](MedVisit& v) {
        v.WeightKg = 30;
        v.HeightCm = 100;  // the BMI is then the weight itself
    });
    openDash(1000);
    // 30 kg at 1 m gives 30 / (1 × 1) = 30.0, and the class beside it is the one expected for an
    // adult.
    EXPECT_EQ(textOf("dashBmi", find("dashVital-weight")), "↑ BMI 30.0 · obesity");
}
