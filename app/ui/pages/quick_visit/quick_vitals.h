#pragma once
// QuickVitals: the quick visit's pressure, pulse, temperature, weight and complaint as typed, read
// from a visit and written back, with the earlier visit whose values are shown under the fields.
#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "data/records/med_visit.h"

struct NUV_APP_EXPORT QuickVitals {
    QString bpSys, bpDia, pulse, temp, weight, complaint;

    // What the fields show for a visit, in the full editor's number forms.
    static QuickVitals of(const MedVisit& visit);
    // Writes the fields into the visit by the full editor's number rules (blank, a lone "-" or "."
    // is no value; pressure and pulse round half away from zero). SpO2 and height stay as they are.
    void writeInto(MedVisit& visit) const;

    // The label of the first number field whose text is not blank and no number ("7x2"); none when
    // every one reads.
    std::optional<QString> unreadNumber() const;

    // The values shown as "Previous: …" under the fields; none where no line is shown.
    struct Previous {
        std::optional<QString> bp, pulse, temp, weight;
    };
    static Previous previousOf(const std::optional<MedVisit>& earlier);

    // Of the patient's visits, newest first: the first that is not `currentId`, not cancelled and
    // has a pressure, pulse, SpO2, temperature, weight or height above 0 (a diastolic alone is no
    // measurement).
    static std::optional<MedVisit> lastMeasured(const QList<MedVisit>& newestFirst, const QString& currentId);
};
