#pragma once
// An appointment of the clinic's book or, with a department set, a department ticket.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>
#include <vector>

#include "app_export.h"
#include "data/records/ins_bill.h"
#include "data/records/med_charge.h"
#include "data/records/med_row.h"

class NUV_APP_EXPORT MedAppt : public InsBill {
  public:
    MedAppt() = default;

    QString Id;
    QString Scope;
    std::optional<QString> PatientId;  // none for a booking by name and phone
    QString PatientName;
    QString Phone;
    QString DoctorUser;
    QString DoctorName;
    QDateTime StartAt = recordEpoch();
    int DurationMin = 15;
    QString Kind = QStringLiteral("exam");  // "exam", "followup", "procedure", "other"
    int Status = 0;  // 0 booked, 1 waiting, 2 with the doctor, 3 done, 4 no-show, 5 cancelled
    std::optional<QDateTime> QueueDate;
    long long QueueNo = 0;       // the server's number
    long long LocalQueueNo = 0;  // provisional, until the server's number arrives
    std::optional<QDateTime> ArrivedAt;
    std::optional<QString> VisitId;
    QString Notes;
    long long ServerStamp = 0;
    bool Dirty = false;
    QString DeptId;     // set for a department ticket
    QString ForDoctor;  // the referring doctor of a ticket
    QString ChargesJson = QStringLiteral("[]");
    QList<MedCharge> Charges;
    long long BillIid = 0;
    double BillTotal = 0;
    double Paid = 0;
    double PendingPaid = 0;
    bool BillQueued = false;
    bool HasResult = false;

    // Raises RowError when a required column is missing, NULL or mistyped, or StartAt does not parse.
    static MedAppt fromRow(const QVariantMap& row);
    // Where the columns `fromValues` reads sit among a result's columns: found once per result.
    struct Places {
        std::vector<qsizetype> own;
        std::vector<qsizetype> bill;
    };
    static Places placesIn(const QStringList& columns);
    // `fromRow` of a row held by position, with the places of its result's columns; its failures.
    static MedAppt fromValues(const QVariantList& values, const Places& places);
    // The nine bill columns, then the 28 appointment columns.
    OrderedRow toRow() const;
    QString pack();
    void unpack();

    bool isTicket() const { return !DeptId.isEmpty(); }
    QString queueText() const;
    double chargesTotal() const { return MedCharge::totalOf(Charges); }
    double due() const { return dueOf(BillIid, BillTotal, chargesTotal(), Paid, PendingPaid); }

  private:
    struct StartFromRow {};
    // An appointment whose start is about to be read from its row (a required column): it starts
    // null instead of at the record epoch, as every local time made costs a look-up of the zone.
    explicit MedAppt(StartFromRow) : StartAt() {}
};
