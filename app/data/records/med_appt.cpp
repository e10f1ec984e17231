#include "data/records/med_appt.h"

#include "data/records/column_table.h"

namespace {

const column_table::ColumnTable<MedAppt>& apptColumnTable() {
    using A = MedAppt;
    using column_table::nullAs;
    static const column_table::ColumnTable<MedAppt> columns{
        {QStringLiteral("Id"), &A::Id},
        {QStringLiteral("Scope"), &A::Scope},
        {QStringLiteral("PatientId"), &A::PatientId},
        {QStringLiteral("PatientName"), &A::PatientName},
        {QStringLiteral("Phone"), &A::Phone},
        {QStringLiteral("DoctorUser"), &A::DoctorUser},
        {QStringLiteral("DoctorName"), &A::DoctorName},
        {QStringLiteral("StartAt"), &A::StartAt},
        {QStringLiteral("DurationMin"), &A::DurationMin},
        {QStringLiteral("Kind"), &A::Kind},
        {QStringLiteral("Status"), &A::Status},
        {QStringLiteral("QueueDate"), &A::QueueDate},
        {QStringLiteral("QueueNo"), &A::QueueNo},
        {QStringLiteral("LocalQueueNo"), &A::LocalQueueNo},
        {QStringLiteral("ArrivedAt"), &A::ArrivedAt},
        {QStringLiteral("VisitId"), &A::VisitId},
        {QStringLiteral("Notes"), &A::Notes},
        {QStringLiteral("ServerStamp"), &A::ServerStamp},
        {QStringLiteral("Dirty"), &A::Dirty},
        {QStringLiteral("DeptId"), nullAs(&A::DeptId, QString())},
        {QStringLiteral("ForDoctor"), nullAs(&A::ForDoctor, QString())},
        {QStringLiteral("ChargesJson"), nullAs(&A::ChargesJson, QStringLiteral("[]"))},
        {QStringLiteral("BillIid"), nullAs(&A::BillIid, 0)},
        {QStringLiteral("BillTotal"), nullAs(&A::BillTotal, 0)},
        {QStringLiteral("Paid"), nullAs(&A::Paid, 0)},
        {QStringLiteral("PendingPaid"), nullAs(&A::PendingPaid, 0)},
        {QStringLiteral("BillQueued"), &A::BillQueued},
        {QStringLiteral("HasResult"), &A::HasResult},
    };
    return columns;
}

}  // namespace

MedAppt MedAppt::fromRow(const QVariantMap& row) {
    return billRecordOf(MedAppt(StartFromRow{}), apptColumnTable(), row);
}

MedAppt::Places MedAppt::placesIn(const QStringList& columns) {
    return {apptColumnTable().placesIn(columns), insPlacesIn(columns)};
}

MedAppt MedAppt::fromValues(const QVariantList& values, const Places& places) {
    return billRecordAt(MedAppt(StartFromRow{}), apptColumnTable(), values, places.own, places.bill);
}

OrderedRow MedAppt::toRow() const {
    return billRowOf(apptColumnTable(), *this);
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
