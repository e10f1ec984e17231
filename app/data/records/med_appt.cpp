#include "data/records/med_appt.h"

using namespace rowread;

MedAppt MedAppt::fromRow(const QVariantMap& row) {
    MedAppt a;
    a.Id = reqText(row, QStringLiteral("Id"));
    a.Scope = reqText(row, QStringLiteral("Scope"));
    a.PatientId = textOrNull(row, QStringLiteral("PatientId"));
    a.PatientName = reqText(row, QStringLiteral("PatientName"));
    a.Phone = reqText(row, QStringLiteral("Phone"));
    a.DoctorUser = reqText(row, QStringLiteral("DoctorUser"));
    a.DoctorName = reqText(row, QStringLiteral("DoctorName"));
    a.StartAt = reqTime(row, QStringLiteral("StartAt"));
    a.DurationMin = static_cast<int>(reqInt(row, QStringLiteral("DurationMin")));
    a.Kind = reqText(row, QStringLiteral("Kind"));
    a.Status = static_cast<int>(reqInt(row, QStringLiteral("Status")));
    a.QueueDate = timeOrNull(row, QStringLiteral("QueueDate"));
    a.QueueNo = reqInt(row, QStringLiteral("QueueNo"));
    a.LocalQueueNo = reqInt(row, QStringLiteral("LocalQueueNo"));
    a.ArrivedAt = timeOrNull(row, QStringLiteral("ArrivedAt"));
    a.VisitId = textOrNull(row, QStringLiteral("VisitId"));
    a.Notes = reqText(row, QStringLiteral("Notes"));
    a.ServerStamp = reqInt(row, QStringLiteral("ServerStamp"));
    a.Dirty = truth(row, QStringLiteral("Dirty"));
    a.DeptId = textOr(row, QStringLiteral("DeptId"));
    a.ForDoctor = textOr(row, QStringLiteral("ForDoctor"));
    a.ChargesJson = textOr(row, QStringLiteral("ChargesJson"), QStringLiteral("[]"));
    a.BillIid = intOrNull(row, QStringLiteral("BillIid")).value_or(0);
    a.BillTotal = realOrNull(row, QStringLiteral("BillTotal")).value_or(0);
    a.Paid = realOrNull(row, QStringLiteral("Paid")).value_or(0);
    a.PendingPaid = realOrNull(row, QStringLiteral("PendingPaid")).value_or(0);
    a.BillQueued = truth(row, QStringLiteral("BillQueued"));
    a.HasResult = truth(row, QStringLiteral("HasResult"));
    a.readIns(row);
    a.unpack();
    return a;
}

OrderedRow MedAppt::toRow() const {
    OrderedRow r = insRow();
    r.add(QStringLiteral("Id"), Id);
    r.add(QStringLiteral("Scope"), Scope);
    r.add(QStringLiteral("PatientId"), rowwrite::text(PatientId));
    r.add(QStringLiteral("PatientName"), PatientName);
    r.add(QStringLiteral("Phone"), Phone);
    r.add(QStringLiteral("DoctorUser"), DoctorUser);
    r.add(QStringLiteral("DoctorName"), DoctorName);
    r.add(QStringLiteral("StartAt"), rowwrite::time(StartAt));
    r.add(QStringLiteral("DurationMin"), DurationMin);
    r.add(QStringLiteral("Kind"), Kind);
    r.add(QStringLiteral("Status"), Status);
    r.add(QStringLiteral("QueueDate"), rowwrite::time(QueueDate));
    r.add(QStringLiteral("QueueNo"), QueueNo);
    r.add(QStringLiteral("LocalQueueNo"), LocalQueueNo);
    r.add(QStringLiteral("ArrivedAt"), rowwrite::time(ArrivedAt));
    r.add(QStringLiteral("VisitId"), rowwrite::text(VisitId));
    r.add(QStringLiteral("Notes"), Notes);
    r.add(QStringLiteral("ServerStamp"), ServerStamp);
    r.add(QStringLiteral("Dirty"), rowwrite::flag(Dirty));
    r.add(QStringLiteral("DeptId"), DeptId);
    r.add(QStringLiteral("ForDoctor"), ForDoctor);
    r.add(QStringLiteral("ChargesJson"), ChargesJson);
    r.add(QStringLiteral("BillIid"), BillIid);
    r.add(QStringLiteral("BillTotal"), BillTotal);
    r.add(QStringLiteral("Paid"), Paid);
    r.add(QStringLiteral("PendingPaid"), PendingPaid);
    r.add(QStringLiteral("BillQueued"), rowwrite::flag(BillQueued));
    r.add(QStringLiteral("HasResult"), rowwrite::flag(HasResult));
    return r;
}

QString MedAppt::pack() {
    ChargesJson = MedCharge::jsonOf(Charges);
    return ChargesJson;
}

void MedAppt::unpack() {
    const QString t = ChargesJson.trimmed();
    Charges = MedCharge::listOf(t.isEmpty() ? QStringLiteral("[]") : t);
}

QString MedAppt::queueText() const {
    if (QueueNo > 0) return QString::number(QueueNo);
    if (LocalQueueNo >= 1) return QStringLiteral("~") + QString::number(LocalQueueNo);
    return {};
}
