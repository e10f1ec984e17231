// What the patient file counts as still owed, how it reads, and the order of the device uses.
#include <gtest/gtest.h>

#include "ui/pages/patient/patient_device_uses.h"
#include "ui/pages/patient/patient_dues.h"

namespace {

// Builds small visits and tickets by hand and checks the amount still owed, its text and the order
// of the device uses. The two builders set one bill mark for every record, so the cases differ
// only in status, billed and paid amounts.
MedVisit patientDuesVisit(int status, double billed, double paid = 0) {
    MedVisit v;
    v.Status = status;
    v.BillIid = 1;
    v.BillTotal = billed;
    v.Paid = paid;
    return v;
}

MedAppt patientDuesTicket(int status, double billed) {
    MedAppt t;
    t.Status = status;
    t.BillIid = 1;
    t.BillTotal = billed;
    return t;
}

}  // namespace

TEST(PatientDues, CancelledVisitsNoShowsCancelledTicketsAndOverpaymentsAddNothing) {
    // Only 12.5 of the first visit counts here: status 2 drops the 40, and 10 billed with 15 paid
    // gives 0, not -5. Ticket status 3 adds 7.5, which makes 20.
    const QList<MedVisit> visits{patientDuesVisit(1, 12.5), patientDuesVisit(2, 40),
                                 patientDuesVisit(1, 10, 15)};
    const QList<MedAppt> tickets{patientDuesTicket(3, 7.5), patientDuesTicket(4, 9), patientDuesTicket(5, 9)};
    EXPECT_DOUBLE_EQ(patient_dues::total(visits, tickets), 20);
    EXPECT_TRUE(patient_dues::owes(tickets[0]));
    EXPECT_FALSE(patient_dues::owes(tickets[1]));
    EXPECT_FALSE(patient_dues::owes(tickets[2]));
    EXPECT_FALSE(patient_dues::owes(patientDuesTicket(1, 0)));
}

// Text is rounded to two decimals, then loses its trailing zeros, so 999.999 becomes 1,000.
TEST(PatientDues, AmountsKeepTheirCents) {
    const QList<std::pair<double, QString>> cases{{0.4, "0.4"},
                                                  {0.05, "0.05"},
                                                  {12.5, "12.5"},
                                                  {20, "20"},
                                                  {136500, "136,500"},
                                                  {1234.5, "1,234.5"},
                                                  {1000000.07, "1,000,000.07"},
                                                  {999.999, "1,000"}};
    for (const auto& [amount, shown] : cases) EXPECT_EQ(patient_dues::text(amount), shown) << amount;
    // Compared as doubles within a few units in the last place, since 0.1 + 0.2 is not exactly
    // 0.3.
    EXPECT_DOUBLE_EQ(patient_dues::total({patientDuesVisit(0, 0.1), patientDuesVisit(0, 0.2)}, {}), 0.3);
}

TEST(PatientDeviceUses, NewestFirstByTheUseOrItsVisitAndNoneOfACancelledVisit) {
    auto visit = [](const QString& id, int status, const QDateTime& on, QList<MedDeviceUse> uses) {
        MedVisit v;
        v.Id = id;
        v.Status = status;
        v.VisitDate = on;
        v.Devices = std::move(uses);
        return v;
    };
    const QDateTime day(QDate(2026, 12, 10), QTime(9, 0));
    auto use = [](const QString& name, std::optional<QDateTime> at) {
        MedDeviceUse u;
        u.Name = name;
        u.At = at;
        return u;
    };
    // Scale has no time and takes its visit's 9:00, so ECG at 10:00 the same day precedes it.
    // Doppler takes 11 December and leads. Status 2 hides the use of the 13th, which would
    // otherwise come first.
    const QList<MedVisit> visits{
        visit("v1", 1, day, {use("ECG", day.addSecs(3600)), use("Scale", std::nullopt)}),
        visit("v2", 2, day.addDays(3), {use("Cancelled", std::nullopt)}),
        visit("v3", 0, day.addDays(1), {use("Doppler", std::nullopt)}),
    };
    QStringList names;
    for (const PatientDeviceUse& p : patient_device_uses::of(visits)) names << p.use.Name;
    EXPECT_EQ(names, (QStringList{"Doppler", "ECG", "Scale"}));
}
