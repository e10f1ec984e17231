#pragma once
// Taking money at the desk against a patient's open debts: who may take cash, the patient's open
// visits and referral tickets oldest first, the spread of one amount over them, and the pay sheet.
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QWidget>
#include <optional>

#include "app_export.h"
#include "data/records/med_appt.h"
#include "data/records/med_essentials.h"
#include "data/records/med_patient.h"
#include "data/records/med_visit.h"

// The debtors page's result after a payment.
struct NUV_APP_EXPORT QuickPaid {
    QString name;
    double amount = 0;
};
Q_DECLARE_METATYPE(QuickPaid)

// What a take left behind: the sum queued, and the debts whose bill it queued (id, is a visit).
struct NUV_APP_EXPORT QuickPayTaken {
    double sum = 0;
    QList<std::pair<QString, bool>> billed;
};

namespace quick_pay {

// A due above this still owes at least a cent.
constexpr double kOwedFrom = 0.004;

// An active clinic (state 2) and a user with all rights or the billing right.
NUV_APP_EXPORT bool quickCanPay(const MedEssentials& med);

// One open debt: a visit or a referral ticket, exactly one of the two.
struct NUV_APP_EXPORT Owe {
    std::optional<MedVisit> visit;
    std::optional<MedAppt> ticket;

    QString id() const;
    bool isVisit() const { return visit.has_value(); }
    // The amount still due, in cents.
    double due() const;
    // The charge texts joined with " + ", after the department's name for a ticket.
    QString what() const;
    QDateTime time() const;
    // The server issued the bill.
    bool billed() const;
    // A bill request waits in the outbox.
    bool queued() const;
};

// The patient's visits (not cancelled) and referral tickets (neither no-show nor cancelled) that
// still owe at least a cent, oldest first. Every visit of the patient is read, so that the sheet
// offers the same debts the debtors list counts. UI thread.
NUV_APP_EXPORT QCoro::Task<QList<Owe>> _owed(QString patientId);

// One part per due, in order: the amount (in cents) pays the first dues first; what is left over
// after the last due is not used.
NUV_APP_EXPORT QList<double> splitOldestFirst(const QList<double>& dues, double amount);

// Lists the patient's debts in the pay sheet over the context's window and completes with the sum
// taken, or none when the sheet was dismissed, the context closed or nothing is owed (told in an
// alert). UI thread.
NUV_APP_EXPORT QCoro::Task<std::optional<double>> quickPaySheet(QWidget* context, MedPatient patient);

}  // namespace quick_pay
