// The quick desk's reads: the usual doctor, the patients seen most recently, the booking range and
// what the booking page opens with in one go.
#include <gtest/gtest.h>

#include "core/env/clock.h"
#include "core/text/format.h"
#include "data/med_store_fixture.h"

using testing_support::run;

namespace {

class MedStoreQuick : public MedStoreTest {
  protected:
    static QString at(int day, int hour, int minute = 0) {
        return format::iso(QDateTime(QDate(2026, 3, day), QTime(hour, minute)));
    }
    void visit(const QString& id, const QString& patient, const QString& when, int status,
               const QString& doctor, const QString& scopeOf = slug) {
        insertRow(*db, "MedVisit",
                  {{"Id", id},
                   {"Scope", scopeOf},
                   {"PatientId", patient},
                   {"DoctorUser", doctor},
                   {"VisitDate", when},
                   {"CreatedAt", when},
                   {"UpdatedAt", when},
                   {"TemplateJson", "{}"},
                   {"DxJson", "[]"},
                   {"ChargesJson", "[]"},
                   {"Status", status}});
    }
    void appt(const QString& id, const QVariant& patient, const QString& when, int status,
              const QString& doctor, const QString& scopeOf = slug, const QString& dept = {}) {
        insertRow(*db, "MedAppt",
                  {{"Id", id},
                   {"Scope", scopeOf},
                   {"PatientId", patient},
                   {"PatientName", QStringLiteral("Name of ") + id},
                   {"DoctorUser", doctor},
                   {"DeptId", dept},
                   {"StartAt", when},
                   {"Status", status}});
    }
    QString patient(const QString& name) {
        MedPatient p;
        p.Id = MedStore::newId();
        p.Name = name;
        run(MedStore::save(p));
        return p.Id;
    }
    static QStringList names(const QList<MedPatient>& list) {
        QStringList out;
        for (const MedPatient& p : list) out << p.Name;
        return out;
    }
};

}  // namespace

TEST_F(MedStoreQuick, TheUsualDoctorIsTheNewestLiveVisitOrAppointmentWithADoctor) {
    visit("v1", "later-visit", at(2, 9), 1, "Sami");
    appt("a1", "later-visit", at(1, 9), 3, "huda");

    visit("v2", "later-appt", at(1, 9), 1, "sami");
    appt("a2", "later-appt", at(3, 9), 0, "Huda");

    visit("v3", "tie", at(4, 10), 0, "sami");
    appt("a3", "tie", at(4, 10), 0, "huda");

    visit("v4", "cancelled", at(5, 9), 2, "sami");  // a cancelled visit
    appt("a4", "cancelled", at(6, 9), 5, "huda");   // a cancelled appointment
    appt("a5", "cancelled", at(1, 9), 4, "nour");   // an older no-show still counts

    visit("v6", "no-doctor", at(7, 9), 1, "");
    appt("a6", "no-doctor", at(7, 9), 1, "");

    visit("v7", "only-cancelled", at(7, 9), 2, "sami");
    appt("a7", "only-cancelled", at(7, 9), 5, "huda");
    struct Case {
        const char* patient;
        const char* usual;
    };
    const Case cases[] = {
        {"later-visit", "sami"}, {"later-appt", "huda"}, {"tie", "sami"}, {"cancelled", "nour"},
        {"no-doctor", ""},       {"only-cancelled", ""}, {"nobody", ""},  {"", ""},
        {"tie' OR '1'='1", ""}};
    for (const Case& c : cases) EXPECT_EQ(run(MedStore::usualDoctor(c.patient)), c.usual) << c.patient;
}

TEST_F(MedStoreQuick, RecentPatientsAreTheLatestSeenOncePlacedByTheirNewestSighting) {
    const QString rana = patient("Rana"), sami = patient("Sami"), huda = patient("Huda"),
                  future = patient("Future"), gone = patient("Cancelled visit"),
                  other = patient("Other clinic");
    visit("v1", rana, at(1, 9), 1, "");
    visit("v2", rana, at(9, 9), 1, "");  // Rana's newest: placed first
    appt("a1", sami, at(8, 9), 5, "");   // a cancelled appointment counts
    visit("v3", huda, at(7, 9), 0, "");
    appt("a2", huda, at(2, 9), 3, "");
    appt("a3", future, at(28, 9), 0, "");  // after now
    visit("v4", gone, at(9, 10), 2, "");   // a cancelled visit does not count
    visit("v5", other, at(9, 11), 1, "", "clinic-b");
    appt("a4", QVariant(), at(9, 12), 1, "");  // a walk-in by name only
    const QDateTime now(QDate(2026, 3, 20), QTime(12, 0));
    EXPECT_EQ(names(run(MedStore::recentPatients(slug, now))), (QStringList{"Rana", "Sami", "Huda"}));
    EXPECT_EQ(names(run(MedStore::recentPatients(slug, now, 2))), (QStringList{"Rana", "Sami"}));
    // Appointments count up to the minute of now (Sami's at 09:00 on the 8th is still to come);
    // visits by their date whatever it is.
    EXPECT_EQ(names(run(MedStore::recentPatients(slug, QDateTime(QDate(2026, 3, 8), QTime(8, 59))))),
              (QStringList{"Rana", "Huda"}));
}

TEST_F(MedStoreQuick, ThirteenPatientsSeenListOnlyTheTwelveNewest) {
    QStringList expected;
    for (int i = 0; i < 13; ++i) {
        const QString id = patient(QStringLiteral("P%1").arg(i));
        visit(QStringLiteral("v%1").arg(i), id, at(1 + i, 9), 1, "");
        if (i > 0) expected.prepend(QStringLiteral("P%1").arg(i));
    }
    EXPECT_EQ(names(run(MedStore::recentPatients(slug, QDateTime(QDate(2026, 4, 1), QTime(0, 0))))),
              expected);
}

namespace {

// What the booking page opens with: a clinic that works 09:00 to 17:00 in 20-minute slots every day
// but Friday, at 10:35 on Tuesday 10 March 2026.
class MedStoreQuickStart : public MedStoreQuick {
  protected:
    void SetUp() override {
        MedStoreQuick::SetUp();
        Clock::setSource([this] { return now; });
    }
    void TearDown() override {
        Clock::setSource({});
        MedStoreQuick::TearDown();
    }
    QuickBookStart start(const QString& patientId, std::optional<WorkHours> given,
                         const QString& scopeOf = slug, int days = 14) {
        return run(MedStore::quickBookStart(scopeOf, patientId, given, "SY", now, days));
    }
    static QStringList entryLines(const QList<BookEntry>& entries) {
        QStringList out;
        for (const BookEntry& e : entries)
            out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                       .arg(e.Id, e.day)
                       .arg(e.minute)
                       .arg(e.PatientId.value_or("-"), e.DoctorUser, e.DeptId);
        out.sort();
        return out;
    }

    const WorkHours hours{"1111101", 540, 1020, 20, true};
    QDateTime now{QDate(2026, 3, 10), QTime(10, 35)};
};

}  // namespace

TEST_F(MedStoreQuickStart, DoneAppointmentsCountOnlyThePatientsFinishedOnesOfTheClinic) {
    appt("d1", "p1", at(1, 9), 3, "");
    appt("d2", "p1", at(2, 9), 1, "");
    appt("d3", "p1", at(3, 9), 3, "", "clinic-b");
    EXPECT_EQ(start("p1", hours).doneAppts, 1);
    EXPECT_EQ(start("", hours).doneAppts, 0);
    EXPECT_EQ(start("p1' OR '1'='1", hours).doneAppts, 0);
}

// From the slot of now (10:20) to midnight fourteen days on.
TEST_F(MedStoreQuickStart, TheBookingRangeHoldsTheLiveAppointmentsFromTheStartToTheEnd) {
    appt("r1", "p1", at(10, 10, 20), 0, "sami");
    appt("r2", QVariant(), at(10, 10, 19), 0, "sami");  // before the start
    appt("r3", "p1", at(24, 0), 0, "sami");             // the end itself is out
    appt("r4", "p1", at(12, 9, 40), 5, "sami");         // cancelled
    appt("r5", QVariant(), at(23, 23, 59), 4, "", slug, "lab");
    appt("r6", "p1", at(12, 9, 40), 0, "sami", "clinic-b");
    const QuickBookStart got = start("p1", hours);
    ASSERT_EQ(got.rangeStart, QDateTime(QDate(2026, 3, 10), QTime(10, 20)));
    QStringList seen;
    for (const BookEntry& e : got.entries)
        seen << QStringLiteral("%1 %2 %3 %4 %5")
                    .arg(e.Id, e.day)
                    .arg(e.minute)
                    .arg(e.PatientId.value_or("-"), e.DeptId);
    seen.sort();
    EXPECT_EQ(seen, (QStringList{"r1 2026-03-10 620 p1 ", "r5 2026-03-23 1439 - lab"}));
}

TEST_F(MedStoreQuickStart, OneJobReadsTheFilesHistoryTheHoursAndTheRangeOfEveryDoctor) {
    visit("v1", "p1", at(2, 9), 1, "Sami");
    visit("v2", "p1", at(3, 9), 2, "huda");  // cancelled: neither counted nor the usual doctor
    visit("v3", "p1", at(4, 9), 0, "sami", "clinic-b");
    appt("d1", "p1", at(1, 9), 3, "sami");
    appt("d2", "p1", at(5, 9), 3, "sami");
    appt("d3", "p1", at(6, 9), 3, "sami", "clinic-b");
    appt("r1", "p1", at(10, 10, 20), 0, "sami");
    appt("r2", "p2", at(11, 9), 0, "huda");                     // another doctor's: the range holds it too
    appt("r3", QVariant(), at(12, 9, 40), 1, "", slug, "lab");  // a department's ticket
    appt("r4", "p2", at(13, 9), 0, "Huda");                     // a Friday, which the clinic does not work
    appt("r5", "p2", at(10, 10, 19), 0, "huda");                // before the start
    appt("r6", "p2", at(24, 0), 0, "huda");                     // the end itself is out
    appt("r7", "p2", at(11, 9), 5, "huda");                     // cancelled
    appt("r8", "p2", at(11, 9), 0, "huda", "clinic-b");         // another clinic's
    const int before = db->queries();
    const QuickBookStart got = start("p1", hours);
    EXPECT_EQ(db->queries() - before, 1);
    EXPECT_EQ(got.usualDoctor, "sami");  // the appointment of the 10th is the newest
    EXPECT_EQ(got.liveVisits, 1);
    EXPECT_EQ(got.doneAppts, 2);
    EXPECT_EQ(got.hours.toJson(), hours.toJson());
    EXPECT_EQ(got.rangeStart, QDateTime(QDate(2026, 3, 10), QTime(10, 20)));
    EXPECT_EQ(entryLines(got.entries),
              (QStringList{"r1 2026-03-10 620 p1 sami ", "r2 2026-03-11 540 p2 huda ",
                           "r3 2026-03-12 580 -  lab", "r4 2026-03-13 540 p2 Huda "}));
    // The same answers as the reads of their own.
    EXPECT_EQ(got.usualDoctor, run(MedStore::usualDoctor("p1")));
    EXPECT_EQ(got.liveVisits, run(MedStore::liveVisitCount(slug, "p1")));
}

TEST_F(MedStoreQuickStart, WithoutAFileOrAppointmentsTheAnswersAreEmpty) {
    appt("o1", "p1", at(11, 9), 0, "sami", "clinic-b");
    visit("v1", "", at(2, 9), 1, "sami");  // a visit without a file is nobody's history
    for (const QString& patient : {QString(), QStringLiteral("nobody"), QStringLiteral("p1' OR '1'='1")}) {
        const QuickBookStart got = start(patient, hours);
        EXPECT_EQ(got.usualDoctor, "") << patient.toStdString();
        EXPECT_EQ(got.liveVisits, 0) << patient.toStdString();
        EXPECT_EQ(got.doneAppts, 0) << patient.toStdString();
        EXPECT_TRUE(got.entries.isEmpty()) << patient.toStdString();
        EXPECT_EQ(got.rangeStart, QDateTime(QDate(2026, 3, 10), QTime(10, 20))) << patient.toStdString();
    }
    // No days: the range ends at today's midnight, before it starts.
    appt("t1", "p1", at(10, 11), 0, "sami");
    EXPECT_TRUE(start("p1", hours, slug, 0).entries.isEmpty());
    EXPECT_EQ(start("p1", hours, slug, 1).entries.size(), 1);
}

TEST_F(MedStoreQuickStart, TheRangeStartsAtTheSlotOfNow) {
    const WorkHours noSlots{"1111111", 540, 1020, 0, true};
    struct Case {
        QTime now;
        WorkHours hours;
        QTime start;
    };
    const Case cases[] = {
        {QTime(7, 10), hours, QTime(9, 0)},     // before opening: the opening time
        {QTime(9, 0), hours, QTime(9, 0)},      // the opening itself
        {QTime(10, 35), hours, QTime(10, 20)},  // inside a slot: its start
        {QTime(10, 40), hours, QTime(10, 40)},  // at a slot's start
        {QTime(18, 5), hours, QTime(18, 0)},    // after closing: the slot the minute would be in
        {QTime(10, 35), noSlots, QTime(0, 0)},  // no slot length: midnight
    };
    for (const Case& c : cases) {
        now = QDateTime(QDate(2026, 3, 10), c.now);
        EXPECT_EQ(start({}, c.hours).rangeStart, QDateTime(QDate(2026, 3, 10), c.start))
            << c.now.toString().toStdString();
    }
}

TEST_F(MedStoreQuickStart, WithoutGivenHoursTheEstimateIsMadeInTheSameJobAndKept) {
    // Ten 30-minute visits from 08:00 the day before, in a clinic of its own: the estimate lives
    // for the process.
    const QString clinic = QStringLiteral("qb-estimate");
    for (int i = 0; i < 10; ++i)
        appt(QStringLiteral("e%1").arg(i), "p1", at(9, 8 + i / 2, (i % 2) * 30), 0, "sami", clinic);
    appt("e-today", "p1", at(10, 10, 0), 0, "sami", clinic);
    ASSERT_FALSE(WorkHours::forClinicNow(std::nullopt, clinic, "SY"));
    const int before = db->queries();
    const QuickBookStart got = start({}, std::nullopt, clinic);
    EXPECT_EQ(db->queries() - before, 1);
    EXPECT_FALSE(got.hours.explicit_);
    EXPECT_EQ(std::tuple(got.hours.from, got.hours.to, got.hours.slot), std::tuple(480, 780, 30));
    EXPECT_EQ(got.rangeStart, QDateTime(QDate(2026, 3, 10), QTime(10, 30)));
    const std::optional<WorkHours> kept = WorkHours::forClinicNow(std::nullopt, clinic, "SY");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->toJson(), got.hours.toJson());
    // Kept: a booking made meanwhile does not move it.
    for (int i = 0; i < 10; ++i)
        appt(QStringLiteral("f%1").arg(i), "p1", at(8, 8 + i * 15 / 60, i * 15 % 60), 0, "huda", clinic);
    EXPECT_EQ(start({}, std::nullopt, clinic).hours.slot, 30);
}
