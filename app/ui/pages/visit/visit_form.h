#pragma once
// VisitForm: what the visit editor's inputs hold, filled from a visit and written back into it.
#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>

#include "app_export.h"
#include "data/records/med_visit.h"
#include "ui/pages/visit/visit_charges.h"

struct NUV_APP_EXPORT VisitForm {
    QDate date;
    QTime time;
    QString bpSys, bpDia, pulse, temp, spo2, weight, height;
    QString complaint, history, exam, plan, notes, rxNotes;
    bool followOn = false;
    QDate followDate;
    // The rows the sections edit, in stored order.
    QList<MedRxLine> rxRows;
    QList<MedDeviceUse> deviceRows;
    QList<ChargeRow> chargeRows;

    // The form of a visit: today and now until a visit is filled in, follow-up today + 7 days.
    static VisitForm of(const MedVisit& visit);
    // Writes the inputs into the visit; the diagnoses and the template are left to their sections,
    // and charges a bill was made of stay as they are.
    void writeInto(MedVisit& visit) const;

    // A typed whole number: none for blank text or text with no digit in it (a lone "-" or "."),
    // else the number rounded half away from zero.
    static std::optional<long long> intOrNull(const QString& text);
    static std::optional<double> dblOrNull(const QString& text);

    // The label of the first vital sign or charge quantity whose text is not blank and no number
    // ("7x2"), as the editor shows it; none when every one reads.
    std::optional<QString> unreadNumber() const;

    // "BP 120/80 · Pulse 72 · Temperature 37 · SpO₂ 98%" of the parts typed.
    QString vitalsLine() const;
    // The body-mass index of the weight and height typed, one decimal, or "—".
    QString bmiText() const;
};
