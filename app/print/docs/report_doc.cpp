// The medical report: a one-page A5 summary of a visit for the patient.
#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/records/med_patient.h"
#include "data/records/med_visit.h"
#include "print/docs/doc_frame.h"
#include "print/docs/documents.h"
#include "print/docs/letterhead_head.h"
#include "print/docs/visit_doctor.h"

namespace documents {

namespace {

// The signature block is fixed near the bottom edge of the printed sheet and returns to the normal
// flow on a narrow screen, where it would cover the text. The "txt" rule keeps the doctor's line
// breaks and breaks overlong words.
const char* const reportStyle =
    "@page{size:A5;margin:0}"
    "body{font-family:'Segoe UI',Tahoma,'Noto Sans Arabic',sans-serif;color:#13231f;margin:0;"
    "padding:10mm 11mm;font-size:10.5pt}"
    ".head{display:flex;justify-content:space-between;gap:6mm;border-bottom:0.5mm solid "
    "#0d6b5e;padding-bottom:3mm}"
    ".head .end{text-align:end}"
    ".doc{font-size:13pt;font-weight:700;color:#0d6b5e}"
    ".muted{color:#4b5e59;font-size:9pt}"
    "h1{font-size:13pt;text-align:center;margin:4mm 0 3mm}"
    "h3{font-size:10.5pt;color:#0d6b5e;margin:3mm 0 1mm}"
    ".row{margin:0.8mm 0}"
    ".txt{white-space:pre-wrap;overflow-wrap:anywhere}"
    ".vitals{display:flex;flex-wrap:wrap;column-gap:5mm;margin:2mm 0 0.5mm}.vitals>span{margin-bottom:1.5mm}"
    ".foot{position:fixed;bottom:10mm;left:11mm;right:11mm;display:flex;justify-content:flex-end}"
    ".sign{border-top:0.3mm solid #13231f;width:45mm;text-align:center;padding-top:1mm;font-size:9pt}"
    "@media screen and (max-width:520px){body{padding:5mm}.foot{position:static;margin-top:10mm}}";

// An absent measurement becomes an empty string, which reportHtml takes as a sign to leave it out.
// A measured zero is still a value and is formatted.
QString reportOptNum(const std::optional<double>& v, int digits, bool fixed = false) {
    return v ? format::fmtNum(*v, digits, fixed) : QString();
}

QString reportOptWhole(const std::optional<long long>& v) {
    return v ? QString::number(*v) : QString();
}

}  // namespace

// Flattens the records into named plain text that reportHtml looks up by exact name, so a name
// changed here must be changed there too. Nothing is encoded at this point, and a missing value
// stays in the list as an empty string.
QList<std::pair<QString, QString>> reportValues(const MedPatient& patient, const MedVisit& visit) {
    const VisitDoctor doctor = visitDoctor(visit);
    // Widens a whole number so that pulse and oxygen saturation can share reportOptNum with the
    // decimal measurements; an empty value stays empty.
    const auto opt = [](const std::optional<long long>& v) {
        return v ? std::optional<double>(static_cast<double>(*v)) : std::nullopt;
    };
    // Blood pressure needs both readings: 120 and 80 give "120/80", while one alone gives an empty
    // string. A file number below 1 counts as none. The doctor's details are those visitDoctor
    // finds for this visit, not simply the session's user.
    return {
        {QStringLiteral("med.Clinic"), AppSession::med().clinic.name},
        {QStringLiteral("med.Doctor"), doctor.name},
        {QStringLiteral("med.Specialty"), doctor.specialty},
        {QStringLiteral("med.License"), doctor.license},
        {QStringLiteral("med.DoctorUser"), doctor.user},
        {QStringLiteral("pt.Name"), patient.Name},
        {QStringLiteral("pt.FileNo"), patient.FileNo >= 1 ? QString::number(patient.FileNo) : QString()},
        {QStringLiteral("pt.Age"), patient.ageText()},
        {QStringLiteral("pt.Gender"), genderText(patient.Gender)},
        {QStringLiteral("visit.Date"), format::ymd(visit.VisitDate)},
        {QStringLiteral("visit.Complaint"), visit.Complaint},
        {QStringLiteral("visit.Exam"), visit.Exam},
        {QStringLiteral("visit.Plan"), visit.Plan},
        {QStringLiteral("visit.DxAll"), visit.dxText()},
        {QStringLiteral("visit.FollowUp"), visit.FollowUp ? format::ymd(*visit.FollowUp) : QString()},
        {QStringLiteral("visit.Bp"),
         visit.BpSys && visit.BpDia
             ? QString::number(*visit.BpSys) + QStringLiteral("/") + QString::number(*visit.BpDia)
             : QString()},
        {QStringLiteral("visit.Pulse"), reportOptNum(opt(visit.Pulse), 2)},
        {QStringLiteral("visit.Temp"), reportOptNum(visit.TempC, 1, true)},
        {QStringLiteral("visit.SpO2"), reportOptNum(opt(visit.SpO2), 2)},
        {QStringLiteral("visit.Weight"), reportOptNum(visit.WeightKg, 1)},
        {QStringLiteral("visit.Height"), reportOptNum(visit.HeightCm, 1)},
        {QStringLiteral("doc.Title"), L::t(QStringLiteral("med.reportTitle"))},
    };
}

// Lays out the page from the named values, taking only the language, the labels and the letterhead
// from elsewhere. It encodes each value as it places it, so the list must hold plain text, or
// entities would show up in print.
QString reportHtml(const QList<std::pair<QString, QString>>& values) {
    // Returns the first match. An unknown name gives an empty string just as an empty value does,
    // so a mistyped name makes its part of the report vanish without an error.
    const auto v = [&](const char* key) {
        for (const auto& [name, value] : values)
            if (name == QLatin1String(key)) return value;
        return QString();
    };
    // An empty value drops the label too. `leftToRight` is for dates and numbers, which must keep
    // their order in an Arabic page; names and free text go through enc.
    const auto row = [](const QString& labelKey, const QString& value, bool leftToRight) {
        if (value.isEmpty()) return QString();
        return QStringLiteral("<div class=\"row\"><b>") + lbl(labelKey) + QStringLiteral(":</b> ") +
               (leftToRight ? ltr(value) : enc(value)) + QStringLiteral("</div>");
    };
    // The frame and the choice of head use this one answer, so they cannot disagree within a page.
    const bool lh = hasLetterhead();
    QString second = enc(v("med.Specialty"));
    // `second` is finished HTML, as the note of lhHead requires, so it must not be encoded again
    // below. The licence label appears only with a number to follow it.
    if (!v("med.License").isEmpty())
        second += QStringLiteral(" \u00B7 ") + lbl(QStringLiteral("med.rxLicense")) + QStringLiteral(" ") +
                  enc(v("med.License"));

    QString out = frameOpen(L::lang(), dirAttr(), QString::fromUtf8(reportStyle), lh);
    // The user name lets lhHead find the doctor's own head; the display name is the title it
    // prints when that head does not replace it.
    if (lh)
        out += lhHead(v("med.DoctorUser"), v("med.Doctor"), second, v("visit.Date"));
    else
        out += QStringLiteral("<div class=\"head\"><div><div class=\"doc\">") + enc(v("med.Doctor")) +
               QStringLiteral("</div><div class=\"muted\">") + second +
               QStringLiteral("</div></div><div class=\"end\"><b>") + enc(v("med.Clinic")) +
               QStringLiteral("</b><div class=\"muted\">") + ltr(v("visit.Date")) +
               QStringLiteral("</div></div></div>");
    out += QStringLiteral("<h1>") + enc(v("doc.Title")) + QStringLiteral("</h1>");
    out += row(QStringLiteral("med.rxPatient"), v("pt.Name"), false);
    // The entries are encoded before joining, so the separator stays between finished pieces and a
    // missing one leaves no gap: "Female" and file number "120" without an age give "Female ·
    // #120".
    QStringList facts;
    for (const char* key : {"pt.Age", "pt.Gender"})
        if (!v(key).isEmpty()) facts.append(enc(v(key)));
    if (!v("pt.FileNo").isEmpty()) facts.append(ltr(QStringLiteral("#") + v("pt.FileNo")));
    out += QStringLiteral("<div class=\"row\">") + facts.join(QStringLiteral(" \u00B7 ")) +
           QStringLiteral("</div>");

    // `key` is a name from the values list, `label` is ready HTML and `unit` is plain UTF-8 text
    // that is encoded together with the value.
    struct Vital {
        const char* key;
        QString label;
        const char* unit;
    };
    // The order here is the order on paper. Another measurement needs an entry here and one under
    // the same name in reportValues.
    const QList<Vital> vitals = {
        {"visit.Bp", lbl(QStringLiteral("med.vBp")), "mmHg"},
        {"visit.Pulse", lbl(QStringLiteral("med.vPulse")), "/min"},
        {"visit.Temp", lbl(QStringLiteral("med.vTemp")), "\u00B0C"},
        {"visit.SpO2", QStringLiteral("SpO\u2082"), "%"},
        {"visit.Weight", lbl(QStringLiteral("med.vWeight")), "kg"},
        {"visit.Height", lbl(QStringLiteral("med.vHeight")), "cm"},
    };
    // Collected apart from the page so that a visit without measurements gets no empty block with
    // its margins. Value and unit share one ltr call, which keeps "120/80 mmHg" together in Arabic
    // text.
    QString vitalsHtml;
    for (const Vital& vital : vitals)
        if (!v(vital.key).isEmpty())
            vitalsHtml += QStringLiteral("<span><b>") + vital.label + QStringLiteral("</b> ") +
                          ltr(v(vital.key) + QStringLiteral(" ") + QString::fromUtf8(vital.unit)) +
                          QStringLiteral("</span>");
    if (!vitalsHtml.isEmpty())
        out += QStringLiteral("<div class=\"vitals\">") + vitalsHtml + QStringLiteral("</div>");

    // Pairs of label and value names in print order; a section without text loses its heading as
    // well.
    const QList<std::pair<const char*, const char*>> blocks = {{"med.complaint", "visit.Complaint"},
                                                               {"med.exam", "visit.Exam"},
                                                               {"med.dx", "visit.DxAll"},
                                                               {"med.vPlan", "visit.Plan"}};
    for (const auto& [labelKey, valueKey] : blocks)
        if (!v(valueKey).isEmpty())
            out += QStringLiteral("<h3>") + lbl(QString::fromLatin1(labelKey)) +
                   QStringLiteral("</h3><div class=\"txt\">") + enc(v(valueKey)) + QStringLiteral("</div>");
    out += row(QStringLiteral("med.followUp"), v("visit.FollowUp"), true);
    // The signature line does not depend on the values and is printed on each report.
    out += QStringLiteral("<div class=\"foot\"><div class=\"sign\">") + lbl(QStringLiteral("med.rxSign")) +
           QStringLiteral("</div></div>");
    return out + frameClose();
}

}  // namespace documents
