#pragma once
// A file attached to a patient, a visit or a ticket; the bytes lie in the attachment vault.
#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <optional>

#include "app_export.h"
#include "data/records/med_row.h"

class NUV_APP_EXPORT MedAttachment {
  public:
    QString Id;  // also the name of the encrypted file in the vault
    QString Scope;
    QString PatientId;
    std::optional<QString> VisitId;
    std::optional<QString> ApptId;
    QString Kind =
        QStringLiteral("photo");  // "lab", "xray", "report", "consent", "referral", "photo", "other"
    QString Caption;
    QString FileName;
    QString Mime = QStringLiteral("image/jpeg");
    long long SizeBytes = 0;
    QString Sha256;  // lower-case hexadecimal of the plain bytes
    bool Removed = false;
    QDateTime TakenAt = recordEpoch();
    QString CreatedBy;
    // The consent form a signed consent was made from; none for every other attachment.
    std::optional<QString> FormId;
    long long ServerStamp = 0;
    bool Dirty = false;

    // Raises RowError when a required column is missing, NULL or mistyped, or TakenAt does not parse.
    static MedAttachment fromRow(const QVariantMap& row);
    OrderedRow toRow() const;

    bool isPdf() const { return Mime == QLatin1String("application/pdf"); }
    // Code point of the kind's glyph in the icon font.
    int icon() const;
};
