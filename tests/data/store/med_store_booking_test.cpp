/*
 * Checks which visits MedStore::liveVisitCount counts, using rows inserted straight into the table
 * so that clinic, patient and status can be set freely.
 */
#include <gtest/gtest.h>

#include "core/text/format.h"
#include "data/med_store_fixture.h"

using testing_support::run;

namespace {

class MedStoreBooking : public MedStoreTest {
  protected:
    void visit(const QString& id, const QString& scopeOf, const QString& patient, int status) {
        const QString at = format::iso(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
        insertRow(*db, "MedVisit",
                  {{"Id", id},
                   {"Scope", scopeOf},
                   {"PatientId", patient},
                   {"VisitDate", at},
                   {"CreatedAt", at},
                   {"UpdatedAt", at},
                   {"TemplateJson", "{}"},
                   {"DxJson", "[]"},
                   {"ChargesJson", "[]"},
                   {"Status", status}});
    }
};

}  // namespace

TEST_F(MedStoreBooking, LiveVisitCountIsThePatientsOwnUncancelledVisitsOfTheClinic) {
    visit("v1", slug, "p1", 1);
    visit("v2", slug, "p1", 0);
    visit("v3", slug, "p1", 2);        // cancelled
    visit("v4", "clinic-b", "p1", 1);  // the same id in another clinic on this device
    visit("v5", slug, "p2", 1);
    visit("v6", slug, "p3", 2);
    struct Case {
        const char* patient;
        int count;
    };
    // For p1 only v1 and v2 count, as v3 is cancelled and v4 belongs to another clinic. The last
    // id contains quotes and must be matched as plain text; joined into the SQL, it would make the
    // condition true for other patients' visits.
    const Case cases[] = {{"p1", 2}, {"p2", 1}, {"p3", 0}, {"nobody", 0}, {"", 0}, {"p1' OR '1'='1", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(run(MedStore::liveVisitCount(slug, c.patient)), c.count) << c.patient;
    EXPECT_EQ(run(MedStore::liveVisitCount("clinic-b", "p1")), 1);
}
