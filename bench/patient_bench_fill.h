/*
 * Builds the one-patient data set in the local store and returns the id that a page needs to open
 * it. The patient and the visits are saved through MedStore, each save awaited before the next,
 * while lab results and attachments are gathered as SQL steps and go straight to ClinicDb in one
 * batch. The patient is saved first because every later row carries its id. Row ids are fixed, r0
 * to r99 and a0 to a99, so a second fill would repeat them.
 */
#pragma once
// A patient with 200 visits (every tenth cancelled), 100 attachments and 50 lab series of two
// results each, stored in an offline session of clinic-a, for the benchmarks of the screens that
// show one patient.
#include <QCoro/QCoroTask>
#include <QDateTime>

#include "clinic_bench_session.h"
#include "data/local/local_store.h"
#include "data/records/med_essentials.h"
#include "data/store/med_store.h"

namespace patient_bench {

inline constexpr int visits = 200;
inline constexpr int labs = 50;
inline constexpr int attachments = 100;

// The patient's id; call once per process.
inline QString fill() {
    clinic_bench::openClinic(true, [](MedEssentials& med) { med.canTreat = true; });
    MedPatient p;
    p.Name = QStringLiteral("Rana Khalil");
    MedPatientIdent d;
    d.Country = QStringLiteral("SY");
    d.IdType = 1;
    d.Number = QStringLiteral("01012345678");
    p.Idents << d;
    QCoro::waitFor(MedStore::save(p));
    const QDateTime first(QDate(2024, 1, 1), QTime(9, 0));
    for (int i = 0; i < visits; ++i) {
        MedVisit v;
        v.PatientId = p.Id;
        v.Status = i % 10 == 0 ? 2 : 1;
        // One visit every third day: the last, i = 199, falls 597 days after the first, on 20
        // August 2025.
        v.VisitDate = first.addDays(i * 3);
        v.DoctorName = QStringLiteral("Omar Haddad");
        v.BillIid = 1;
        v.BillTotal = 12.5;
        QCoro::waitFor(MedStore::saveVisit(v));
    }
    const std::shared_ptr<ClinicDb> db = QCoro::waitFor(LocalStore::db());
    QList<SqlStep> steps;
    for (int i = 0; i < labs * 2; ++i) {
        // Results i and i + 50 share a test name and lie 50 days apart: T0 gets 5 with flag H from
        // i = 0, then 6 with an empty flag from i = 50.
        const int test = i % labs;
        const QString lab = QStringLiteral(R"({"v":[{"n":"T%1","u":"mg/dL","v":"%2","f":"%3"}]})")
                                .arg(test)
                                .arg(5 + i % 7)
                                .arg(i % 3 == 0 ? QStringLiteral("H") : QString());
        steps.append(
            {QStringLiteral("INSERT INTO MedResult (Id, Scope, ApptId, PatientId, DeptId, Text, Lab, "
                            "Used, CreatedBy, CreatedByName, CreatedAt, ServerStamp, Dirty) VALUES (?, "
                            "'clinic-a', ?, ?, '', '', ?, '', 'omar', '', ?, 0, 0)"),
             QVariantList{QStringLiteral("r%1").arg(i), QStringLiteral("t%1").arg(i), p.Id, lab,
                          first.addDays(i).toString(Qt::ISODate)}});
    }
    for (int i = 0; i < attachments; ++i) {
        // Only the row is written; no image file is made to go with its name and size.
        steps.append(
            {QStringLiteral("INSERT INTO MedAttachment (Id, Scope, PatientId, VisitId, Kind, Caption, "
                            "FileName, Mime, SizeBytes, Sha256, Removed, TakenAt, CreatedBy, "
                            "ServerStamp, Dirty) VALUES (?, 'clinic-a', ?, NULL, 'photo', ?, ?, "
                            "'image/jpeg', 180000, '', 0, ?, 'omar', 0, 0)"),
             QVariantList{QStringLiteral("a%1").arg(i), p.Id, QStringLiteral("Photo %1").arg(i),
                          QStringLiteral("photo-%1.jpg").arg(i),
                          first.addDays(i * 2).toString(Qt::ISODate)}});
    }
    QCoro::waitFor(db->runBatch(steps));
    return p.Id;
}

}  // namespace patient_bench
