#pragma once
// The demo's sample records: six patients with policies, nine visits, today's five bookings, seven
// department tickets and five results, built for the moment of seeding and written in one
// transaction without outbox entries (Dirty 0, ServerStamp 0).
#include <QCoro/QCoroTask>
#include <QList>

#include "app_export.h"
#include "data/db/clinic_db.h"
#include "session/demo/demo_builders.h"

struct NUV_APP_EXPORT DemoRecords {
    QList<MedPatient> patients;  // by file number, 1 to 6
    QList<MedVisit> visits;
    QList<MedAppt> appts;
    QList<MedAppt> tickets;
    QList<MedResult> results;
};

class NUV_APP_EXPORT DemoSeed {
  public:
    static DemoRecords build(const DemoBuilders& make);
    // One transaction: every patient with its identity documents, the visits, the bookings and
    // tickets, the results. A failure rolls it all back and reaches the caller.
    static QCoro::Task<> write(ClinicDb& db, DemoRecords records);
};
