#pragma once
// A doctor's visit of a patient, with its diagnoses, prescription, charges and devices used.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

#include "app_export.h"
#include "core/text/js.h"
#include "data/records/ins_bill.h"
#include "data/records/med_charge.h"
#include "data/records/med_row.h"

struct NUV_APP_EXPORT MedDx {
    QString Code;  // ICD-10, empty for free text
    QString Text;
    bool IsPrimary = false;

    static MedDx fromJson(const OJson& map);
    OJson toJson() const;
};

struct NUV_APP_EXPORT MedRxLine {
    QString Drug, Form, Strength, Dose, Frequency, Duration, Instructions;

    static MedRxLine fromJson(const OJson& map);
    OJson toJson() const;
};

struct NUV_APP_EXPORT MedRx {
    QString Id;
    QString Notes;
    QString VerifyCode;  // given by the server when it accepts the visit
    QList<MedRxLine> Lines;

    MedRx() = default;
    MedRx(QString id, QString notes = {}, QString verifyCode = {}, QList<MedRxLine> lines = {})
        : Id(std::move(id)),
          Notes(std::move(notes)),
          VerifyCode(std::move(verifyCode)),
          Lines(std::move(lines)) {}

    // Raises JsTypeError when "Lines" is neither absent, null nor a list.
    static MedRx fromJson(const OJson& map);
    OJson toJson() const;
};

struct NUV_APP_EXPORT MedDeviceUse {
    QString DevId;
    QString Name;
    QString Result;
    std::optional<QDateTime> At;

    static MedDeviceUse fromJson(const OJson& map);
    OJson toJson() const;
};

class NUV_APP_EXPORT MedVisit : public InsBill {
  public:
    QString Id;
    QString Scope;
    QString PatientId;
    long long DoctorUid = 0;
    QString DoctorName;
    QString DoctorUser;
    QDateTime VisitDate = recordEpoch();
    QString Template = QStringLiteral("general");
    QString Complaint, History, Exam, Plan, Notes;
    std::optional<long long> BpSys, BpDia, Pulse, SpO2;
    std::optional<double> TempC, WeightKg, HeightCm;
    QString TemplateJson = QStringLiteral("{}");
    std::optional<QDateTime> FollowUp;
    int Status = 0;  // 0 draft, 1 closed, 2 cancelled
    QString CancelReason;
    long long Version = 0;
    QDateTime CreatedAt = recordEpoch();
    QDateTime UpdatedAt = recordEpoch();
    long long ServerStamp = 0;
    bool Dirty = false;
    QString DxJson = QStringLiteral("[]");
    QString RxJson;
    QString ChargesJson = QStringLiteral("[]");
    QString DevicesJson;
    long long BillIid = 0;
    double BillTotal = 0;
    double Paid = 0;
    double PendingPaid = 0;
    bool BillQueued = false;
    QList<MedDx> Dx;
    std::optional<MedRx> Rx;
    QList<MedCharge> Charges;
    QList<MedDeviceUse> Devices;
    QString Reason;  // in memory only: why a closed visit was amended or a visit cancelled

    // Raises RowError when a required column is missing, NULL or mistyped, or a required time does not parse.
    static MedVisit fromRow(const QVariantMap& row);
    // The nine bill columns, then the 38 visit columns.
    OrderedRow toRow() const;
    void pack();
    void unpack();
    OJson payload() const;

    double chargesTotal() const { return MedCharge::totalOf(Charges); }
    double due() const { return dueOf(BillIid, BillTotal, chargesTotal(), Paid, PendingPaid); }
    QString dxText() const;
    QString statusText() const;
};
