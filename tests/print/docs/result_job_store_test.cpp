// The result job reads the patient's earlier lab values from the store, so a sheet shows the previous
// value of each test.
#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "data/med_store_fixture.h"
#include "print/docs/print_jobs.h"

namespace {

using testing_support::run;

class ResultJobStore : public MedStoreTest {
  protected:
    void SetUp() override {
        // The clock reads the member at each call, so a test moves time by assigning to now. It is
        // set before the base fixture starts, so that setup already sees the fixed time.
        Clock::setSource([this] { return now; });
        MedStoreTest::SetUp();
    }
    void TearDown() override {
        MedStoreTest::TearDown();
        // The source captures this fixture and must be removed before the fixture is destroyed.
        // That happens after the base teardown, which may still ask for the time.
        Clock::setSource({});
    }
    // The ticket is stored as well as returned, and its start follows the clock. Tickets share one
    // patient, so a later one can find the values of an earlier one.
    MedAppt ticket(const QString& id) {
        MedAppt t;
        t.Id = id;
        t.Scope = QString::fromLatin1(slug);
        t.PatientId = QStringLiteral("p1");
        t.DeptId = QStringLiteral("lab");
        t.StartAt = now;
        run(db->upsert(QStringLiteral("MedAppt"), t.toRow().toMap()));
        return t;
    }
    static LabSheet hb(const char* value) {
        LabValue v;
        v.id = QStringLiteral("hb");
        v.ne = QStringLiteral("Hemoglobin");
        v.v = QString::fromLatin1(value);
        return LabSheet{{v}, {}};
    }
    QDateTime now = QDateTime(QDate(2024, 3, 1), QTime(9, 0));
};

TEST_F(ResultJobStore, ALabSheetShowsThePreviousValueFromAnEarlierTicket) {
    run(MedStore::addResult(ticket(QStringLiteral("t1")), {}, hb("10.2"), {}));
    now = QDateTime(QDate(2024, 5, 6), QTime(10, 10));
    const MedAppt later = ticket(QStringLiteral("t2"));
    const MedResult current = run(MedStore::addResult(later, {}, hb("9.1"), {}));
    MedPatient patient;
    patient.Id = QStringLiteral("p1");
    const PrintSource source = run(print_jobs::result(patient, later, current));
    EXPECT_TRUE(source.builtIn.contains(QStringLiteral("@page{size:A4;")));
    // The value comes with the date of the first ticket, 2024-03-01, although the clock has moved
    // on to May.
    EXPECT_TRUE(source.builtIn.contains(QStringLiteral(
        "<td><span dir=\"ltr\">10.2</span><div class=\"ar\"><span dir=\"ltr\">2024-03-01</span>")))
        << source.builtIn.toStdString();
}

TEST_F(ResultJobStore, ACorrectedResultOfTheSameTicketIsNoPreviousValue) {
    const MedAppt t = ticket(QStringLiteral("t1"));
    run(MedStore::addResult(t, {}, hb("10.2"), {}));
    now = now.addSecs(600);
    const MedResult corrected = run(MedStore::addResult(t, {}, hb("10.4"), {}));
    MedPatient patient;
    patient.Id = QStringLiteral("p1");
    const PrintSource source = run(print_jobs::result(patient, t, corrected));
    EXPECT_FALSE(source.builtIn.contains(QStringLiteral(">10.2<")));
    // With no earlier ticket the whole column is left out, heading included, not just the value.
    EXPECT_FALSE(source.builtIn.contains(L::t(QStringLiteral("lab.prevCol"))));
}

}  // namespace
