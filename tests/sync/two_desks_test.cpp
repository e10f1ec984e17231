// Two desks of one clinic against one clinic server stand-in, each with a data folder of its own (as
// two machines have): an edit made on one desk from a copy that the other desk changed since is
// refused by the server, kept on the desk that made it with the server's reason, and never taken
// over by a pull; an edit made after the other desk's accepted one goes through.
#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "core/env/app_paths.h"
#include "sync/sync_fixture.h"

using testing_support::run;

namespace {

class TwoDesks : public SyncTest {
  protected:
    struct Desk {
        QString user;
        QString password;
        QTemporaryDir home;
        QString scope() const { return "clinic-a:" + user; }
    };

    // The desk's program starts: its own data folder and database, its own sign-in; nothing of the
    // other desk's run stays in memory.
    void become(Desk& d) {
        // The other desk's database is closed before the data folder changes under it.
        db.reset();
        run(LocalStore::close());
        qputenv("LOCALAPPDATA", d.home.path().toUtf8());
        AppPaths::forget();
        becomeDevice(d.user, d.password, d.scope());
        run(SyncService::refreshPending());
    }
    QList<PendingOp> waiting(const Desk& d) { return run(LocalStore::pending(d.scope())); }
    DbRow local(const QString& table, const QString& id) {
        const QList<DbRow> r = rows("SELECT * FROM " + table + " WHERE Id = ?", {id});
        return r.isEmpty() ? DbRow() : r.first();
    }
    QStringList allergies(const QString& patientId) {
        const std::optional<MedPatient> p = run(MedStore::get(patientId));
        QStringList out;
        if (p)
            for (const MedSafetyItem& s : p->Safety) out << s.Text;
        return out;
    }
    static QStringList serverAllergies(const OJson& row) {
        QStringList out;
        for (const OJson& s : row.value("Safety", OJson::array())) out << Js(s).s("Text");
        return out;
    }
    // The desk adds an allergy to its copy of the patient.
    void addAllergy(const QString& patientId, const QString& allergy) {
        std::optional<MedPatient> p = run(MedStore::get(patientId));
        ASSERT_TRUE(p);
        p->Safety.append(MedSafetyItem{1, allergy, ""});
        run(MedStore::save(*p));
    }
    void editPlan(const QString& visitId, const QString& plan) {
        std::optional<MedVisit> v = run(MedStore::getVisit(visitId));
        ASSERT_TRUE(v);
        v->Plan = plan;
        run(MedStore::saveVisit(*v));
    }
    // What an explicit sync says when the server refused one entry and took none.
    static SyncService::Outcome oneRefused() { return {false, L::nf("svc.syncPartial", 1, {0, 1})}; }

    // The refused entry waits on the desk with the server's reason, which names the patient.
    void expectKeptWithReason(const Desk& d, const QString& kind, const QString& descr, int attempts) {
        const QList<PendingOp> left = waiting(d);
        ASSERT_EQ(left.size(), 1);
        EXPECT_EQ(left[0].kind, kind);
        EXPECT_EQ(left[0].descr, descr);
        EXPECT_EQ(left[0].attempts, attempts);
        ASSERT_TRUE(left[0].lastError);
        EXPECT_TRUE(left[0].lastError->contains("«Huda Ali»")) << left[0].lastError->toStdString();
        EXPECT_TRUE(left[0].lastError->contains("جهاز آخر")) << left[0].lastError->toStdString();
        EXPECT_EQ(SyncService::pendingCount(), 1);
    }

    Desk one{"omar", "pw-omar"};
    Desk two{"lina", "pw-lina"};
};

TEST_F(TwoDesks, AnAllergyAddedOnEachDeskWhileTheServerWasAwayIsKeptOnTheSecondWithTheServersRefusal) {
    become(one);
    const MedPatient patient = savedPatient("Huda Ali");
    ASSERT_TRUE(run(SyncService::trySync()).first);
    become(two);
    ASSERT_TRUE(run(SyncService::trySync()).first);
    ASSERT_EQ(local("MedPatient", patient.Id).value("Name").toString(), "Huda Ali");

    // The server does not answer while each desk adds an allergy to the same file.
    server.inject("MedAccount/Ping", {ClinicFault::Kind::Drop});
    become(one);
    addAllergy(patient.Id, "Latex");
    EXPECT_FALSE(run(SyncService::trySync()).first);
    become(two);
    addAllergy(patient.Id, "Aspirin");
    EXPECT_FALSE(run(SyncService::trySync()).first);
    server.clearFaults();

    // It answers again: the first desk's edit is taken, the second's was made from an older copy.
    become(one);
    EXPECT_EQ(run(SyncService::trySync()), SyncService::Outcome(true, L::n("svc.syncSent", 1)));
    become(two);
    EXPECT_EQ(run(SyncService::trySync()), oneRefused());
    expectKeptWithReason(two, "patient", "Huda Ali", 1);
    EXPECT_EQ(serverAllergies(records.row("clinic-a", Family::Patients, patient.Id).value()),
              QStringList{"Latex"});
    // The second desk keeps its edit: its row stays changed, so no pull takes the server's over it,
    // and the next sync tries it again and is told again.
    EXPECT_EQ(allergies(patient.Id), QStringList{"Aspirin"});
    run(SyncService::pullCore(two.scope()));
    EXPECT_EQ(allergies(patient.Id), QStringList{"Aspirin"});
    EXPECT_EQ(local("MedPatient", patient.Id).value("Dirty").toInt(), 1);
    EXPECT_EQ(run(SyncService::trySync()), oneRefused());
    expectKeptWithReason(two, "patient", "Huda Ali", 2);

    become(one);
    ASSERT_TRUE(run(SyncService::trySync()).first);
    EXPECT_EQ(allergies(patient.Id), QStringList{"Latex"});
    EXPECT_TRUE(waiting(one).isEmpty());
}

TEST_F(TwoDesks, AVisitEditedOnBothDesksIsTakenFromTheFirstAndRefusedToTheSecond) {
    become(one);
    const MedPatient patient = savedPatient("Huda Ali");
    const MedVisit visit = savedVisit(patient.Id);
    ASSERT_TRUE(run(SyncService::trySync()).first);
    become(two);
    ASSERT_TRUE(run(SyncService::trySync()).first);
    editPlan(visit.Id, "Chest X-ray");
    become(one);
    editPlan(visit.Id, "Rest and fluids");
    ASSERT_TRUE(run(SyncService::trySync()).first);

    become(two);
    EXPECT_EQ(run(SyncService::trySync()), oneRefused());
    const QString descr = waiting(two).value(0).descr;
    expectKeptWithReason(two, "visit", descr, 1);
    EXPECT_TRUE(descr.startsWith("2026-03-04")) << descr.toStdString();
    EXPECT_EQ(local("MedVisit", visit.Id).value("Plan").toString(), "Chest X-ray");
    EXPECT_EQ(local("MedVisit", visit.Id).value("Dirty").toInt(), 1);
    const OJson there = records.row("clinic-a", Family::Visits, visit.Id).value();
    EXPECT_EQ(Js(there).s("Plan"), "Rest and fluids");
    EXPECT_EQ(Js(there).i("Version"), 2);
}

TEST_F(TwoDesks, AnEditMadeAfterTheOtherDesksAcceptedOneGoesThroughAndBothDesksEndAlike) {
    become(one);
    const MedPatient patient = savedPatient("Huda Ali");
    const MedVisit visit = savedVisit(patient.Id);
    ASSERT_TRUE(run(SyncService::trySync()).first);
    become(two);
    ASSERT_TRUE(run(SyncService::trySync()).first);
    addAllergy(patient.Id, "Latex");
    editPlan(visit.Id, "Chest X-ray");
    ASSERT_EQ(run(SyncService::trySync()), SyncService::Outcome(true, L::n("svc.syncSent", 2)));

    // The first desk pulls the second desk's edits, then edits the same records.
    become(one);
    ASSERT_TRUE(run(SyncService::trySync()).first);
    EXPECT_EQ(allergies(patient.Id), QStringList{"Latex"});
    addAllergy(patient.Id, "Aspirin");
    editPlan(visit.Id, "Chest X-ray, then rest");
    EXPECT_EQ(run(SyncService::trySync()), SyncService::Outcome(true, L::n("svc.syncSent", 2)));

    become(two);
    ASSERT_TRUE(run(SyncService::trySync()).first);
    for (Desk* desk : {&one, &two}) {
        become(*desk);
        SCOPED_TRACE(desk->user.toStdString());
        EXPECT_EQ(allergies(patient.Id), (QStringList{"Latex", "Aspirin"}));
        EXPECT_EQ(local("MedVisit", visit.Id).value("Plan").toString(), "Chest X-ray, then rest");
        EXPECT_EQ(local("MedVisit", visit.Id).value("Version").toInt(), 3);
        EXPECT_EQ(local("MedPatient", patient.Id).value("Dirty").toInt(), 0);
        EXPECT_TRUE(waiting(*desk).isEmpty());
    }
}

}  // namespace
