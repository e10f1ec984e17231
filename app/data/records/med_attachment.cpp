#include "data/records/med_attachment.h"

#include "data/records/column_table.h"

namespace {

const column_table::ColumnTable<MedAttachment>& attachmentColumnTable() {
    using A = MedAttachment;
    static const column_table::ColumnTable<MedAttachment> columns{
        {QStringLiteral("Id"), &A::Id},
        {QStringLiteral("Scope"), &A::Scope},
        {QStringLiteral("PatientId"), &A::PatientId},
        {QStringLiteral("VisitId"), &A::VisitId},
        {QStringLiteral("ApptId"), &A::ApptId},
        {QStringLiteral("Kind"), &A::Kind},
        {QStringLiteral("Caption"), &A::Caption},
        {QStringLiteral("FileName"), &A::FileName},
        {QStringLiteral("Mime"), &A::Mime},
        {QStringLiteral("SizeBytes"), &A::SizeBytes},
        {QStringLiteral("Sha256"), &A::Sha256},
        {QStringLiteral("Removed"), &A::Removed},
        {QStringLiteral("TakenAt"), &A::TakenAt},
        {QStringLiteral("CreatedBy"), &A::CreatedBy},
        {QStringLiteral("FormId"), &A::FormId},
        {QStringLiteral("ServerStamp"), &A::ServerStamp},
        {QStringLiteral("Dirty"), &A::Dirty},
    };
    return columns;
}

}  // namespace

MedAttachment MedAttachment::fromRow(const QVariantMap& row) {
    return attachmentColumnTable().record(row);
}

OrderedRow MedAttachment::toRow() const {
    return attachmentColumnTable().row(*this);
}

int MedAttachment::icon() const {
    if (Kind == QLatin1String("lab")) return 59979;
    if (Kind == QLatin1String("xray")) return 58356;
    if (Kind == QLatin1String("report")) return 59507;
    if (Kind == QLatin1String("consent")) return 59206;
    if (Kind == QLatin1String("referral")) return 59205;
    if (Kind == QLatin1String("photo")) return 58386;
    return 57894;
}
