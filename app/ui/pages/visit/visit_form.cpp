/*
 * Turns a visit record into the texts the editor's inputs hold, and back. Absent numbers become
 * empty text on the way in, and writeInto reads them back through intOrNull and dblOrNull. Neither
 * of these reports text that is no number; unreadNumber checks for that separately and must be
 * asked before writeInto if such text is to be refused. The two display lines, vitalsLine and
 * bmiText, work from the typed texts, not from a stored visit.
 */
#include "ui/pages/visit/visit_form.h"

#include <QRegularExpression>
#include <cmath>
#include <utility>

#include "core/l10n/l10n.h"
#include "core/text/figure_text.h"
#include "core/text/format.h"
#include "core/text/num_text.h"
#include "data/records/med_templates.h"

namespace {

QString wholeText(const std::optional<long long>& v) {
    return v ? QString::number(*v) : QString();
}

QString decimalText(const std::optional<double>& v) {
    return v ? format::fmtNum(*v) : QString();
}

}  // namespace

VisitForm VisitForm::of(const MedVisit& visit) {
    VisitForm f;
    const QDateTime at = visit.VisitDate.toLocalTime();
    f.date = at.date();
    // Seconds are dropped: a visit at 14:35:48 shows 14:35 and is written back as 14:35:00.
    f.time = QTime(at.time().hour(), at.time().minute());
    f.bpSys = wholeText(visit.BpSys);
    f.bpDia = wholeText(visit.BpDia);
    f.pulse = wholeText(visit.Pulse);
    f.spo2 = wholeText(visit.SpO2);
    f.temp = decimalText(visit.TempC);
    f.weight = decimalText(visit.WeightKg);
    f.height = decimalText(visit.HeightCm);
    f.complaint = visit.Complaint;
    f.history = visit.History;
    f.exam = visit.Exam;
    f.plan = visit.Plan;
    f.notes = visit.Notes;
    f.followOn = visit.FollowUp.has_value();
    // The date gets a value even without a follow-up, so switching the follow-up on starts a week
    // ahead. Only followOn decides in writeInto whether the date is stored.
    f.followDate =
        visit.FollowUp ? visit.FollowUp->toLocalTime().date() : format::addDays(format::today(), 7).date();
    f.rxNotes = visit.Rx ? visit.Rx->Notes : QString();
    if (visit.Rx) f.rxRows = visit.Rx->Lines;
    f.deviceRows = visit.Devices;
    for (const MedCharge& c : visit.Charges) f.chargeRows.append(ChargeRow::of(c));
    return f;
}

void VisitForm::writeInto(MedVisit& visit) const {
    if (!visit_charges::billFixed(visit)) visit.Charges = visit_charges::read(chargeRows);
    visit.Devices.clear();
    // Each row is copied, so the trimming reaches the visit while the form keeps the text as
    // typed.
    for (MedDeviceUse use : deviceRows) {
        use.Result = use.Result.trimmed();
        visit.Devices.append(use);
    }
    visit.VisitDate = QDateTime(date, QTime(time.hour(), time.minute()));
    visit.BpSys = intOrNull(bpSys);
    visit.BpDia = intOrNull(bpDia);
    visit.Pulse = intOrNull(pulse);
    visit.SpO2 = intOrNull(spo2);
    visit.TempC = dblOrNull(temp);
    visit.WeightKg = dblOrNull(weight);
    visit.HeightCm = dblOrNull(height);
    visit.Complaint = complaint.trimmed();
    visit.History = history.trimmed();
    visit.Exam = exam.trimmed();
    visit.Plan = plan.trimmed();
    visit.Notes = notes.trimmed();
    visit.FollowUp = followOn ? std::optional<QDateTime>(QDateTime(followDate, QTime(0, 0))) : std::nullopt;
    QList<MedRxLine> lines;
    for (MedRxLine line : rxRows) {
        line.Dose = line.Dose.trimmed();
        line.Frequency = line.Frequency.trimmed();
        line.Duration = line.Duration.trimmed();
        line.Instructions = line.Instructions.trimmed();
        lines.append(line);
    }
    // Without a drug row the whole prescription goes, and typed rxNotes are not stored either.
    if (lines.isEmpty()) {
        visit.Rx.reset();
        return;
    }
    // An existing prescription object is reused, so whatever it holds besides lines and notes
    // stays.
    if (!visit.Rx) visit.Rx = MedRx();
    visit.Rx->Lines = lines;
    visit.Rx->Notes = rxNotes.trimmed();
}

std::optional<double> VisitForm::dblOrNull(const QString& text) {
    const QString n = NumText::normalize(text);
    // A lone sign or separator is no value at all, not a measured 0.
    static const QRegularExpression digit(QStringLiteral("[0-9]"));
    // The test knows only the digits 0 to 9, so it runs on the normalized text and not on the
    // typed one.
    if (!n.contains(digit)) return std::nullopt;
    return NumText::parse(n);
}

std::optional<long long> VisitForm::intOrNull(const QString& text) {
    const auto v = dblOrNull(text);
    if (!v) return std::nullopt;
    // For example 72.4 gives 72 and 72.5 gives 73.
    return static_cast<long long>(std::round(*v));
}

std::optional<QString> VisitForm::unreadNumber() const {
    // The order of this table decides which field is named when several do not read. Both pressure
    // fields give the same label.
    const std::pair<const QString*, QString> fields[] = {
        {&bpSys, L::t(QStringLiteral("med.bp"))},
        {&bpDia, L::t(QStringLiteral("med.bp"))},
        {&pulse, L::t(QStringLiteral("med.pulse"))},
        {&temp, L::t(QStringLiteral("med.temp"))},
        {&spo2, QStringLiteral("SpO₂ %")},
        {&weight, L::t(QStringLiteral("med.weight"))},
        {&height, L::t(QStringLiteral("med.height"))},
    };
    for (const auto& [text, label] : fields)
        if (!NumText::isNumberOrBlank(*text)) return label;
    // Quantities are looked at only after all vital signs have read.
    for (const ChargeRow& row : chargeRows)
        if (!NumText::isNumberOrBlank(row.qty)) return L::t(QStringLiteral("med.chQty"));
    return std::nullopt;
}

QString VisitForm::vitalsLine() const {
    QStringList parts;
    const QString sys = bpSys.trimmed(), dia = bpDia.trimmed();
    // One typed half is enough to show the pressure; the other is passed on as empty text.
    if (!sys.isEmpty() || !dia.isEmpty())
        parts << L::t(QStringLiteral("med.bp")) + QLatin1Char(' ') + figure_text::pressure(sys, dia);
    if (!pulse.trimmed().isEmpty())
        parts << L::t(QStringLiteral("med.pulse")) + QLatin1Char(' ') + pulse.trimmed();
    if (!temp.trimmed().isEmpty())
        parts << L::t(QStringLiteral("med.temp")) + QLatin1Char(' ') + temp.trimmed();
    if (!spo2.trimmed().isEmpty()) parts << QStringLiteral("SpO₂ ") + spo2.trimmed() + QLatin1Char('%');
    return format::joinDot(parts);
}

QString VisitForm::bmiText() const {
    const double bmi = MedTemplates::bmi(NumText::parse(weight), NumText::parse(height));
    // A result of exactly 0 counts as no index and shows the dash.
    return bmi == 0 ? QStringLiteral("—") : format::fmtNum(bmi, 1, true);
}
