#pragma once
// The result a department wrote for a ticket: report text, lab sheet and materials used.
#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <optional>

#include "app_export.h"
#include "core/text/js.h"
#include "data/records/lab_sheet.h"
#include "data/records/med_row.h"

class NUV_APP_EXPORT MedResult {
  public:
    QString Id;
    QString Scope;
    QString ApptId;
    QString PatientId;
    QString DeptId;
    QString Text;
    QString CreatedBy;
    QString CreatedByName;
    QString Lab;   // the lab sheet as JSON text; empty when none
    QString Used;  // UsedItem::encode text; empty when none
    QDateTime CreatedAt = recordEpoch();
    long long ServerStamp = 0;
    bool Dirty = false;

    // Raises RowError when a required column is missing, NULL or mistyped, or CreatedAt does not parse.
    static MedResult fromRow(const QVariantMap& row);
    OrderedRow toRow() const;
    // Raises std::runtime_error when a non-empty Lab or Used is not valid JSON.
    OJson payload() const;
    // The lab sheet held in Lab; none when Lab is blank or not a sheet.
    std::optional<LabSheet> sheet() const { return LabSheet::parse(Lab); }
};
