/*
 * Runs the seven reads behind a patient's dashboard at once, waits for all of them, then builds
 * the summary from their results. Visits arrive newest first, and the later steps rely on that
 * order: the vitals walk them forwards to find the newest readings, the dues walk them backwards
 * to find the oldest debt. Both fill fields from lists already stored in the summary, so those
 * lists must be in place first. The remaining methods only derive values from the filled fields.
 */
#include "data/store/patient_summary.h"

#include "core/async/settled.h"
#include "core/text/format.h"
#include "data/records/ins_bill.h"
#include "data/records/lab.h"
#include "data/store/med_store.h"
#include "data/store/store_query.h"

namespace {

// A reading counts when present and above 0; points go to the front, so a walk from the newest
// visit leaves the series oldest first.
template <class N>
bool addVitalPoint(VitalSeries& series, const QDateTime& at, const std::optional<N>& value) {
    // The size limit drops older readings, not newer ones, because callers go from the newest
    // visit back. With eight weighed visits, the first six fill the series and the two oldest
    // return false.
    if (!value || !(*value > 0) || series.points.size() >= VitalSeries::maxPoints) return false;
    series.points.prepend({at, static_cast<double>(*value)});
    return true;
}

}  // namespace

QList<double> VitalSeries::values() const {
    QList<double> out;
    out.reserve(points.size());
    for (const auto& p : points) out.append(p.second);
    return out;
}

// Only the row limit is written into the SQL text, from a constant; the patient id and the time
// are bound as arguments.
QCoro::Task<QList<MedAppt>> PatientSummary::upcomingFor(QString patientId) {
    QCoro::Task<QList<MedAppt>> reading = storequery::read<MedAppt>(
        QStringLiteral("SELECT * FROM MedAppt WHERE PatientId = ? AND StartAt >= ? AND Status IN (0, 1, 2) "
                       "ORDER BY StartAt LIMIT ") +
            QString::number(maxUpcoming),
        {patientId, format::iso(format::today())});
    co_return co_await reading;
}

QCoro::Task<std::optional<PatientSummary>> PatientSummary::load(QString patientId) {
    // All seven start before the first is awaited; each keeps its end so that every read has
    // finished before a failure is passed on.
    QCoro::Task<Settled<std::optional<MedPatient>>> gettingPatient = settle(MedStore::get(patientId));
    QCoro::Task<Settled<QList<MedVisit>>> gettingVisits = settle(MedStore::visitsForPatient(patientId));
    QCoro::Task<Settled<QList<MedAppt>>> gettingTickets = settle(MedStore::ticketsForPatient(patientId));
    QCoro::Task<Settled<QSet<QString>>> gettingWithResult = settle(MedStore::ticketsWithResults(patientId));
    QCoro::Task<Settled<QList<LabEntry>>> gettingLabs = settle(MedStore::labHistory(patientId));
    QCoro::Task<Settled<QList<MedAttachment>>> gettingAttachments = settle(MedStore::attachments(patientId));
    QCoro::Task<Settled<QList<MedAppt>>> gettingUpcoming = settle(upcomingFor(patientId));

    Settled<std::optional<MedPatient>> patient = co_await gettingPatient;
    Settled<QList<MedVisit>> visits = co_await gettingVisits;
    Settled<QList<MedAppt>> tickets = co_await gettingTickets;
    Settled<QSet<QString>> withResult = co_await gettingWithResult;
    Settled<QList<LabEntry>> labs = co_await gettingLabs;
    Settled<QList<MedAttachment>> attachments = co_await gettingAttachments;
    Settled<QList<MedAppt>> upcoming = co_await gettingUpcoming;

    // The results are all taken before the patient is tested, so a failed read fails the load even
    // when the patient does not exist.
    std::optional<MedPatient> found = patient.take();
    QList<MedVisit> allVisits = visits.take();
    QList<MedAppt> allTickets = tickets.take();
    QSet<QString> results = withResult.take();
    const QList<LabEntry> history = labs.take();
    QList<MedAttachment> files = attachments.take();
    QList<MedAppt> soon = upcoming.take();
    if (!found) co_return std::nullopt;

    PatientSummary s;
    s.patient = std::move(*found);
    // Dropping status 2 here keeps those visits out of the vitals, the height, the dues and the
    // follow-up alike.
    for (MedVisit& v : allVisits) {
        if (v.Status != 2) s.visits.append(std::move(v));
    }
    s.addVitals();
    s.tickets = std::move(allTickets);
    // Needs both the visits and the tickets, so it comes after the two are assigned.
    s.addDues();
    s.withResult = std::move(results);
    s.attachments = std::move(files);
    s.upcoming = std::move(soon);
    s.labs = Lab::series(history);
    co_return s;
}

// The first positive height met is the newest and is kept. A visit counts in vitalVisits only if
// it added a point, so one whose series were all full already is not counted.
void PatientSummary::addVitals() {
    QSet<QString> gave;
    for (const MedVisit& v : visits) {
        if (!heightCm && v.HeightCm && *v.HeightCm > 0) heightCm = v.HeightCm;
        const QDateTime at = v.VisitDate;
        bool added = false;
        // Pressure is taken only as a pair, so both series keep the same length and times: 120
        // over 0 adds to neither.
        if (v.BpSys && v.BpDia && *v.BpSys > 0 && *v.BpDia > 0) {
            added |= addVitalPoint(bpSys, at, v.BpSys);
            added |= addVitalPoint(bpDia, at, v.BpDia);
        }
        added |= addVitalPoint(weight, at, v.WeightKg);
        added |= addVitalPoint(pulse, at, v.Pulse);
        added |= addVitalPoint(spo2, at, v.SpO2);
        added |= addVitalPoint(temp, at, v.TempC);
        if (added) gave.insert(v.Id);
    }
    vitalVisits = static_cast<int>(gave.size());
}

// Going from the oldest visit, the first that owes something becomes oldestDue; tickets add to the
// sum only. Amounts of zero or less are skipped, so a credit never lowers another debt. Rounding
// after each addition stops binary error building up, as in 0.1 + 0.2.
void PatientSummary::addDues() {
    for (auto v = visits.crbegin(); v != visits.crend(); ++v) {
        const double owed = v->due();
        if (owed <= 0) continue;
        due = InsBill::roundCents(due + owed);
        if (!oldestDue) oldestDue = *v;
    }
    // Tickets as the clinic's dues take them: a no-show or a cancelled ticket is owed nothing.
    for (auto t = tickets.crbegin(); t != tickets.crend(); ++t) {
        if (t->Status == 4 || t->Status == 5) continue;
        const double owed = t->due();
        if (owed > 0) due = InsBill::roundCents(due + owed);
    }
}

// Empty both without visits and when the newest visit has no follow-up; older visits are not
// searched.
std::optional<QDateTime> PatientSummary::followUp() const {
    const MedVisit* newest = last();
    if (!newest) return std::nullopt;
    return newest->FollowUp;
}

// Height and weight may come from different visits. For example, 170 cm and 68 kg give 68 / (1.7 *
// 1.7), about 23.5.
double PatientSummary::bmi() const {
    if (!heightCm || !(*heightCm > 0) || weight.isEmpty()) return 0;
    const double metres = *heightCm / 100;
    return weight.last() / (metres * metres);
}

std::optional<QDateTime> PatientSummary::vitalsAt() const {
    std::optional<QDateTime> latest;
    // bpDia is left out because it gains its points together with bpSys. Empty series are skipped
    // since lastAt needs a point.
    for (const VitalSeries* s : {&bpSys, &weight, &pulse, &spo2, &temp}) {
        if (s->isEmpty()) continue;
        if (!latest || s->lastAt() > *latest) latest = s->lastAt();
    }
    return latest;
}
