#include "data/records/med_attachment.h"

using namespace rowread;

MedAttachment MedAttachment::fromRow(const QVariantMap& row) {
    MedAttachment a;
    a.Id = reqText(row, QStringLiteral("Id"));
    a.Scope = reqText(row, QStringLiteral("Scope"));
    a.PatientId = reqText(row, QStringLiteral("PatientId"));
    a.VisitId = textOrNull(row, QStringLiteral("VisitId"));
    a.ApptId = textOrNull(row, QStringLiteral("ApptId"));
    a.Kind = reqText(row, QStringLiteral("Kind"));
    a.Caption = reqText(row, QStringLiteral("Caption"));
    a.FileName = reqText(row, QStringLiteral("FileName"));
    a.Mime = reqText(row, QStringLiteral("Mime"));
    a.SizeBytes = reqInt(row, QStringLiteral("SizeBytes"));
    a.Sha256 = reqText(row, QStringLiteral("Sha256"));
    a.Removed = truth(row, QStringLiteral("Removed"));
    a.TakenAt = reqTime(row, QStringLiteral("TakenAt"));
    a.CreatedBy = reqText(row, QStringLiteral("CreatedBy"));
    a.ServerStamp = reqInt(row, QStringLiteral("ServerStamp"));
    a.Dirty = truth(row, QStringLiteral("Dirty"));
    return a;
}

OrderedRow MedAttachment::toRow() const {
    OrderedRow r;
    r.add(QStringLiteral("Id"), Id);
    r.add(QStringLiteral("Scope"), Scope);
    r.add(QStringLiteral("PatientId"), PatientId);
    r.add(QStringLiteral("VisitId"), rowwrite::text(VisitId));
    r.add(QStringLiteral("ApptId"), rowwrite::text(ApptId));
    r.add(QStringLiteral("Kind"), Kind);
    r.add(QStringLiteral("Caption"), Caption);
    r.add(QStringLiteral("FileName"), FileName);
    r.add(QStringLiteral("Mime"), Mime);
    r.add(QStringLiteral("SizeBytes"), SizeBytes);
    r.add(QStringLiteral("Sha256"), Sha256);
    r.add(QStringLiteral("Removed"), rowwrite::flag(Removed));
    r.add(QStringLiteral("TakenAt"), rowwrite::time(TakenAt));
    r.add(QStringLiteral("CreatedBy"), CreatedBy);
    r.add(QStringLiteral("ServerStamp"), ServerStamp);
    r.add(QStringLiteral("Dirty"), rowwrite::flag(Dirty));
    return r;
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
