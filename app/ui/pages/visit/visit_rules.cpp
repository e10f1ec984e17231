/*
 * Answers the visit editor's questions as plain functions of their arguments: what may be edited,
 * which status text to show, which earlier visit to compare with and how to lay out the buttons.
 * Nothing is stored between calls. Status 2, the cancelled state, blocks editing, colours the
 * status line as danger and bars a visit from being the earlier measured one.
 */
#include "ui/pages/visit/visit_rules.h"

#include <algorithm>

#include "core/l10n/l10n.h"
#include "core/text/format.h"

namespace visit_rules {

bool offersSendDept(const MedEssentials& med, const QString& patientId) {
    return med.hasRoles() && med.canTreat && med.canBook() && !med.depts.isEmpty() && !patientId.isEmpty();
}

bool viewOnly(int status, bool canTreat) {
    return status == 2 || !canTreat;
}

StatusLine statusLine(const MedVisit& visit, bool stored, bool canTreat) {
    QString status;
    if (visit.Status == 1) {
        status = L::t(QStringLiteral("med.vClosedHint"));
    } else if (visit.Status == 2) {
        status = L::t(QStringLiteral("med.vCancelled"));
        if (!visit.CancelReason.isEmpty()) status += QStringLiteral(": ") + visit.CancelReason;
    } else if (stored) {
        status = L::t(QStringLiteral("med.vDraft"));
    }
    // A cancelled visit gets no view-only note, as its status already says so. A closed visit seen
    // by a user who may not treat shows both parts with the dot between them; an unsaved one shows
    // the note alone.
    const QString access = !canTreat && visit.Status != 2 ? L::t(QStringLiteral("med.vViewOnly")) : QString();
    QString text = status;
    if (!status.isEmpty() && !access.isEmpty())
        text += QStringLiteral("  ·  ") + access;
    else if (status.isEmpty())
        text = access;
    return {text, visit.Status == 2};
}

std::optional<MedVisit> previousMeasured(const QList<MedVisit>& newestFirst, const QString& visitId) {
    // A missing measure and a zero both count as not measured.
    const auto above0 = [](const auto& v) { return v && *v > 0; };
    // The list is not sorted here, so the caller's newest-first order decides which visit is
    // found.
    for (const MedVisit& v : newestFirst) {
        if (v.Id == visitId || v.Status == 2) continue;
        if (above0(v.BpSys) || above0(v.Pulse) || above0(v.SpO2) || above0(v.TempC) || above0(v.WeightKg) ||
            above0(v.HeightCm))
            return v;
    }
    return std::nullopt;
}

bool mayClose(const MedVisit& visit) {
    // A complaint of blanks does not count.
    return !visit.Dx.isEmpty() || !visit.Complaint.trimmed().isEmpty();
}

QString dxSummary(const QList<MedDx>& dx) {
    QList<MedDx> ordered = dx;
    // The stable partition keeps the entered order within each group: A, B (primary), C becomes B,
    // A, C, and the summary takes B and A.
    std::stable_partition(ordered.begin(), ordered.end(), [](const MedDx& d) { return d.IsPrimary; });
    QStringList items;
    for (const MedDx& d : ordered.mid(0, 2)) items << format::joinDot({d.Code, d.Text});
    return format::joinDot(items);
}

QList<BarButton> barButtons(bool viewOnly, bool medical, bool stored) {
    QList<BarButton> out;
    if (!viewOnly) out << BarButton::draft << BarButton::close;
    if (medical) out << BarButton::print;
    if (!viewOnly && stored) out << BarButton::cancel;
    return out;
}

int barPerRow(int buttons, bool narrow) {
    // Never 0, even when there are no buttons.
    if (!narrow) return std::max(buttons, 1);
    return buttons <= 1 ? 1 : 2;
}

}  // namespace visit_rules
