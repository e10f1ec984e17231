#pragma once
// The prescription lines the visit editor adds: from the clinic's own medicines and compounds,
// from the drug catalogue or as a free name; the labels of the drug search and the line headings.
#include <QList>
#include <QString>
#include <QStringList>

#include "app_export.h"
#include "data/records/drug_item.h"
#include "data/records/med_clinic_parts.h"
#include "data/records/med_visit.h"

namespace visit_rx {

// The longest instructions a clinic material gives a line.
constexpr int kInstructionsMax = 300;

// "Drug Strength · Form" without blanks or a dot left dangling at either end.
NUV_APP_EXPORT QString heading(const MedRxLine& line);

struct NUV_APP_EXPORT Addition {
    MedRxLine line;
    QString checkedName;  // what the allergy check reads
    QStringList tags;     // the class tags the allergy check reads
};
NUV_APP_EXPORT Addition ofMaterial(const MedMaterial& m);
NUV_APP_EXPORT Addition ofDrug(const DrugItem& d);
// A line copied whole (a frequent or an earlier one) with the tags of the catalogue drug of its name.
NUV_APP_EXPORT Addition ofLine(const MedRxLine& line, const QList<DrugItem>& catalogue);

// The first `max` materials whose name or parts hold the query (letter case ignored), in order.
NUV_APP_EXPORT QList<MedMaterial> materialsFor(const QList<MedMaterial>& all, const QString& query,
                                               int max = 10);
// "★ ", "⚗ " for a compound, the name and (not for a compound) the strength.
NUV_APP_EXPORT QString materialLabel(const MedMaterial& m);
// A line of the same drug: Drug and Strength both equal (exact).
NUV_APP_EXPORT bool hasDrug(const QList<MedRxLine>& lines, const QString& drug, const QString& strength);
// A frequent line as a quick choice: the drug and its strength.
NUV_APP_EXPORT QString quickLabel(const MedRxLine& line);

}  // namespace visit_rx
