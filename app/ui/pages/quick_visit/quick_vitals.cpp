/*
 * Carries the quick visit's figures between a stored visit and the text in its fields, and finds
 * the earlier readings shown beside them. Reading and writing both go through VisitForm's
 * conversions, so the same rules hold in both directions. The comparison takes two steps:
 * lastMeasured picks a visit, then previousOf turns it into text.
 */
#include "ui/pages/quick_visit/quick_vitals.h"

#include <utility>

#include "core/l10n/l10n.h"
#include "core/text/figure_text.h"
#include "core/text/format.h"
#include "core/text/num_text.h"
#include "ui/pages/visit/visit_form.h"

namespace {

// No value, zero and a negative figure all count as not measured.
bool quickVitalAbove0(const std::optional<long long>& v) {
    return v && *v > 0;
}

bool quickVitalAbove0(const std::optional<double>& v) {
    return v && *v > 0;
}

}  // namespace

QuickVitals QuickVitals::of(const MedVisit& visit) {
    const VisitForm form = VisitForm::of(visit);
    return {form.bpSys, form.bpDia, form.pulse, form.temp, form.weight, form.complaint};
}

void QuickVitals::writeInto(MedVisit& visit) const {
    visit.BpSys = VisitForm::intOrNull(bpSys);
    visit.BpDia = VisitForm::intOrNull(bpDia);
    visit.Pulse = VisitForm::intOrNull(pulse);
    visit.TempC = VisitForm::dblOrNull(temp);
    visit.WeightKg = VisitForm::dblOrNull(weight);
    visit.Complaint = complaint.trimmed();
}

std::optional<QString> QuickVitals::unreadNumber() const {
    const std::pair<const QString*, const char*> fields[] = {
        {&bpSys, "med.bp"},  {&bpDia, "med.bp"},      {&pulse, "med.pulse"},
        {&temp, "med.temp"}, {&weight, "med.weight"},
    };
    // The array's order decides which field is named first; both halves of the pressure share one
    // label.
    for (const auto& [text, label] : fields)
        if (!NumText::isNumberOrBlank(*text)) return L::t(QString::fromLatin1(label));
    return std::nullopt;
}

QuickVitals::Previous QuickVitals::previousOf(const std::optional<MedVisit>& earlier) {
    Previous p;
    if (!earlier) return p;
    // The systolic alone decides: 0 over 80 shows no pressure, while 120 without a diastolic is
    // still handed on.
    if (quickVitalAbove0(earlier->BpSys)) p.bp = figure_text::pressure(earlier->BpSys, earlier->BpDia);
    if (quickVitalAbove0(earlier->Pulse)) p.pulse = QString::number(*earlier->Pulse);
    if (quickVitalAbove0(earlier->TempC)) p.temp = format::fmtNum(*earlier->TempC, 1);
    if (quickVitalAbove0(earlier->WeightKg)) p.weight = format::fmtNum(*earlier->WeightKg, 1);
    return p;
}

std::optional<MedVisit> QuickVitals::lastMeasured(const QList<MedVisit>& newestFirst,
                                                  const QString& currentId) {
    for (const MedVisit& v : newestFirst) {
        // The open visit is skipped so that it is never compared with itself.
        if (v.Id == currentId || v.Status == 2) continue;
        if (quickVitalAbove0(v.BpSys) || quickVitalAbove0(v.Pulse) || quickVitalAbove0(v.SpO2) ||
            quickVitalAbove0(v.TempC) || quickVitalAbove0(v.WeightKg) || quickVitalAbove0(v.HeightCm))
            return v;
    }
    return std::nullopt;
}
