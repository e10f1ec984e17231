#pragma once
// A patient of a clinic with identity documents, safety items and insurance policies.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "app_export.h"
#include "core/text/js.h"
#include "data/records/insurance.h"
#include "data/records/med_row.h"

struct NUV_APP_EXPORT MedPatientIdent {
    QString Id;
    QString PatientId;
    QString Country;
    int IdType =
        0;  // 1 national number, 2 passport, 3 residence permit, 4 family book, 5 refugee card, 9 other
    QString Number;

    static MedPatientIdent fromRow(const QVariantMap& row);
};

struct NUV_APP_EXPORT MedSafetyItem {
    int Kind = 0;  // 1 allergy, 2 chronic condition, 3 regular medicine
    QString Text;
    QString Code;

    // Raises JsTypeError when "Kind" is present and not a number.
    static MedSafetyItem fromJson(const OJson& map);
    OJson toJson() const;
};

class NUV_APP_EXPORT MedPatient {
  public:
    MedPatient() = default;

    QString Id;
    QString Scope;
    long long FileNo = 0;
    QString Name;
    QString NameEn;
    QString FatherName;
    QString MotherName;
    int Gender = 0;  // 0 not set, 1 male, 2 female
    std::optional<QDateTime> BirthDate;
    QString Phone;
    QString Phone2;
    QString Country = QStringLiteral("SY");
    QString City;
    QString Region;
    QString Address;
    QString BloodType;
    std::optional<QString> GuardianId;
    QString GuardianRelation;
    bool IsDeceased = false;
    QString Notes;
    int RegistryState = 0;  // 0 not matched, 1 linked, 2 differs from the registry
    QDateTime CreatedAt = recordEpoch();
    QDateTime UpdatedAt = recordEpoch();
    long long ServerStamp = 0;
    bool Dirty = false;
    QString SafetyJson = QStringLiteral("[]");
    QString CoversJson = QStringLiteral("[]");
    QList<MedPatientIdent> Idents;
    QList<MedSafetyItem> Safety;
    QList<InsCover> Covers;

    // Raises RowError when a required column is missing, NULL or mistyped, or a time does not parse.
    static MedPatient fromRow(const QVariantMap& row);
    // The 27 stored columns; the lists are not encoded here.
    OrderedRow toRow() const;
    // What `fromRow(row).toRow().toMap().values()` gives, in that order (by column name), each value
    // as the engine stores it (integers as 64-bit numbers, times as their stored text), with the
    // same checks and failures as fromRow; neither the record nor its times are made.
    static QVariantList storedValues(const QVariantMap& row);
    // The same reads of a row held by position: one value per column of `columns`, in that order, an
    // invalid one for a missing column.
    static MedPatient fromValues(const QVariantList& values);
    static QVariantList storedValuesOf(const QVariantList& values);
    // The stored columns in the order `values` gives them.
    static const QStringList& columns();
    // What `toRow` writes, without the names.
    QVariantList values() const;
    OJson payload(bool includeCovers) const;
    // Lists rebuilt from the stored texts, not from the in-memory lists.
    MedPatient copy() const;

    // A damaged item is skipped; blank or bad text gives no items.
    static QList<MedSafetyItem> readSafety(const QString& text);
    static QString safetyJsonOf(const QList<MedSafetyItem>& items);

    std::optional<InsCover> coverById(const QString& id) const;
    std::optional<InsCover> defaultCover(
        const QDateTime& on, const std::function<std::optional<InsCompany>(const QString&)>& company) const;

    QString identsText() const;
    QString ageText() const;
    QStringList allergies() const;
    bool hasAllergies() const;

  private:
    struct TimesFromRow {};
    // A patient whose creation and change times are about to be read from its row: they start null
    // instead of at the record epoch, as every local time made costs a look-up of the zone.
    explicit MedPatient(TimesFromRow) : CreatedAt(), UpdatedAt() {}
};
