// The signed consent, printed in the consent form's own language whatever the interface's.
#include "core/l10n/l10n.h"
#include "core/rules/med_text.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/records/med_patient.h"
#include "print/docs/doc_frame.h"
#include "print/docs/documents.h"
#include "print/docs/letterhead_head.h"

namespace documents {

namespace {

// Builds the signed consent as one HTML string in the language chosen by the input. That language
// is fixed first and then handed to the frame, the labels and the age, which is why the lookups
// here take a language and lbl(), tied to the interface, is not used. The facts grid and the
// consent text come next, then the signature boxes. Those boxes are gathered and counted before
// their grid is opened, because the count decides its number of columns.
const char* const consentStyle =
    "@page{size:A4;margin:0}"
    "body{font-family:'Segoe UI',Tahoma,'Noto Sans Arabic',sans-serif;color:#13231f;margin:0;"
    "padding:12mm 14mm;font-size:11pt}"
    ".page{min-height:273mm;display:flex;flex-direction:column}"
    ".head{display:flex;justify-content:space-between;gap:6mm;border-bottom:0.6mm solid "
    "#0d6b5e;padding-bottom:3mm}"
    ".doc{font-size:13pt;font-weight:700;color:#0d6b5e}"
    ".muted{color:#4b5e59;font-size:9pt}"
    "h1{font-size:16pt;text-align:center;margin:6mm 0 4mm}"
    ".facts{display:grid;grid-template-columns:1fr 1fr;border:0.25mm solid "
    "#dfe7e8;border-radius:2mm;font-size:10pt}"
    ".facts>div{padding:1.6mm 3mm;border-top:0.25mm solid #dfe7e8}"
    ".facts>div:nth-child(-n+2){border-top:0}"
    ".facts b{color:#4b5e59;margin-inline-end:2mm}"
    ".text{white-space:pre-wrap;line-height:2;font-size:11.5pt;margin-top:7mm}"
    ".sigs{display:grid;gap:10mm;margin-top:auto;padding-top:10mm}"
    ".sigs.c2{grid-template-columns:1fr 1fr}.sigs.c3{grid-template-columns:1fr 1fr 1fr}"
    ".sig .pad{height:26mm;border-bottom:0.35mm solid "
    "#8fa29d;display:flex;align-items:flex-end;justify-content:center}"
    ".sig .pad img{max-height:24mm;max-width:100%;object-fit:contain}"
    ".sig .nm{font-weight:700;font-size:10.5pt;margin-top:1.5mm}"
    ".sig .nt{color:#4b5e59;font-size:9pt}"
    ".foot{margin-top:9mm;padding-top:2mm;border-top:0.25mm solid #dfe7e8;color:#4b5e59;font-size:8.5pt}";

// The age in the consent's language (the interface's MedText::age would print it in the wrong one).
QString consentAge(const QString& lang, const QDate& birth) {
    // An unreadable birth date, or one after today, gives an empty age, which the caller leaves
    // out of the age and gender line.
    if (!birth.isValid()) return {};
    const int months = MedText::ageMonths(birth, format::today().date());
    if (months < 0) return {};
    // Below two years the age is told in months. 23 months prints as 23 months, 24 as 2 years, and
    // 35 still as 2 years because the division drops the remainder.
    if (months >= 24) return L::nIn(lang, QStringLiteral("med.ageYears"), months / 12, {months / 12});
    return L::nIn(lang, QStringLiteral("med.ageMonths"), months, {months});
}

// The value must already be HTML; only the label is encoded here. An empty value prints a dash.
QString consentFact(const QString& lang, const QString& key, const QString& valueHtml) {
    return QStringLiteral("<div><b>") + enc(L::tIn(lang, key)) + QStringLiteral("</b>") +
           (valueHtml.isEmpty() ? QStringLiteral("\u2014") : valueHtml) + QStringLiteral("</div>");
}

// The name line is plain text and is encoded here, while the note is inserted as HTML because it
// may hold a left-to-right span. Without a usable picture the signing line is still drawn, with
// nothing on it.
QString consentBox(const QString& signature, const QString& nameLine, const QString& noteHtml) {
    QString out = QStringLiteral("<div class=\"sig\"><div class=\"pad\">");
    if (isPngDataUrl(signature))
        out += QStringLiteral("<img alt=\"\" src=\"") + enc(signature) + QStringLiteral("\">");
    out += QStringLiteral("</div><div class=\"nm\">") + enc(nameLine) + QStringLiteral("</div>");
    if (!noteHtml.isEmpty())
        out += QStringLiteral("<div class=\"nt\">") + noteHtml + QStringLiteral("</div>");
    return out + QStringLiteral("</div>");
}

}  // namespace

QString consentHtml(const ConsentInput& in, const MedPatient& patient) {
    const bool english = in.language == 1;
    const QString lang = english ? QStringLiteral("en") : QStringLiteral("ar");
    // Returns plain text, unlike lbl(). Its results go into name lines that consentBox encodes, so
    // encoding them here would double the escapes.
    const auto t = [&](const char* key) { return L::tIn(lang, QString::fromLatin1(key)); };
    const bool lh = hasLetterhead();
    const QString date = format::ymd(in.time);
    // The head, the facts and the first signature note all draw on the one consent time, so they
    // can't disagree.
    const QString when = date + QStringLiteral(" \u00B7 ") + format::hm(in.time);

    // The direction comes from the consent's language and not from dirAttr(), which follows the
    // interface and could lay an Arabic consent out from left to right.
    QString out = frameOpen(lang, english ? QStringLiteral("ltr") : QStringLiteral("rtl"),
                            QString::fromUtf8(consentStyle), lh);
    out += QStringLiteral("<div class=\"page\">");
    if (lh) {
        out += lhHead(in.doctorUser, in.doctorName, {}, date);
    } else {
        out += QStringLiteral("<div class=\"head\"><div><div class=\"doc\">") +
               enc(AppSession::med().clinic.name) + QStringLiteral("</div>");
        if (!in.doctorName.isEmpty())
            out += QStringLiteral("<div class=\"muted\">") + enc(in.doctorName) + QStringLiteral("</div>");
        out += QStringLiteral("</div><div class=\"muted\">") + ltr(date) + QStringLiteral("</div></div>");
    }
    out += QStringLiteral("<h1>") + enc(in.title) + QStringLiteral("</h1>");

    QString gender;
    // Any value other than 1 or 2 leaves the gender empty, and it is then left out of the line
    // together with its separator.
    if (patient.Gender == 1) gender = english ? QStringLiteral("Male") : QStringLiteral("ذكر");
    if (patient.Gender == 2) gender = english ? QStringLiteral("Female") : QStringLiteral("أنثى");
    QStringList ageSex;
    const QString age = patient.BirthDate ? consentAge(lang, patient.BirthDate->date()) : QString();
    if (!age.isEmpty()) ageSex.append(age);
    if (!gender.isEmpty()) ageSex.append(gender);
    QString idNo;
    // The first identity with a non-blank number wins and the rest are ignored. Numbers of "  ", "
    // 123 " and "456" give 123.
    for (const auto& ident : patient.Idents)
        if (!ident.Number.trimmed().isEmpty()) {
            idNo = ident.Number.trimmed();
            break;
        }
    // The file and identity numbers are tested before ltr(), since an empty text wrapped in a span
    // would no longer count as empty and the dash would be lost.
    out += QStringLiteral("<div class=\"facts\">") +
           consentFact(lang, QStringLiteral("consent.name2"), enc(patient.Name)) +
           consentFact(lang, QStringLiteral("consent.fileNo"),
                       patient.FileNo >= 1 ? ltr(QString::number(patient.FileNo)) : QString()) +
           consentFact(lang, QStringLiteral("consent.ageSex"), enc(ageSex.join(QStringLiteral(" \u00B7 ")))) +
           consentFact(lang, QStringLiteral("consent.idNo"), idNo.isEmpty() ? QString() : ltr(idNo)) +
           consentFact(lang, QStringLiteral("consent.proc"), enc(in.procedure)) +
           consentFact(lang, QStringLiteral("consent.date"), ltr(when)) + QStringLiteral("</div>");
    // The style's pre-wrap keeps the line breaks of the text, so encoding is all it needs; markup
    // typed into it prints as plain characters.
    out += QStringLiteral("<div class=\"text\">") + enc(in.text) + QStringLiteral("</div>");

    QString first;
    const QString guardian = in.guardianName.trimmed();
    // With a guardian the first box names the guardian, and the relation in brackets if given;
    // otherwise it names the patient. The picture comes from `patientSignature` in both cases, so
    // only the label tells who signed.
    if (!guardian.isEmpty()) {
        first = t("consent.guardianLabel") + QStringLiteral(": ") + guardian;
        if (!in.guardianRelation.trimmed().isEmpty())
            first += QStringLiteral(" (") + in.guardianRelation.trimmed() + QStringLiteral(")");
    } else {
        first = t("consent.patientLabel") + QStringLiteral(": ") + in.patientName;
    }
    // The phrase is filled with an empty value to get its words alone, and trimming removes the
    // gap left at an end. The time is added afterwards as its own span, because encoding the whole
    // would turn the span's tags into visible text.
    const QString signedWord = L::fIn(lang, QStringLiteral("consent.signedAt"), {QString()}).trimmed();
    QString boxes = consentBox(in.patientSignature, first, enc(signedWord) + QStringLiteral(" ") + ltr(when));
    // Starts at 1 for the patient or guardian box, which is printed even when unsigned.
    int count = 1;
    // Either a name or a signature is enough to show the box. The same holds for the witness
    // below, who gets no note line.
    if (!in.doctorName.isEmpty() || !in.doctorSignature.isEmpty()) {
        ++count;
        boxes +=
            consentBox(in.doctorSignature, t("consent.doctorLabel") + QStringLiteral(": ") + in.doctorName,
                       in.doctorLicense.isEmpty()
                           ? QString()
                           : enc(L::fIn(lang, QStringLiteral("consent.license"), {in.doctorLicense})));
    }
    if (!in.witnessName.isEmpty() || !in.witnessSignature.isEmpty()) {
        ++count;
        boxes += consentBox(in.witnessSignature,
                            t("consent.witnessLabel") + QStringLiteral(": ") + in.witnessName, {});
    }
    // Three boxes share three columns. One or two use the two-column grid, so a single box fills
    // half the width instead of stretching across the sheet.
    out += QStringLiteral("<div class=\"sigs ") + (count == 3 ? QStringLiteral("c3") : QStringLiteral("c2")) +
           QStringLiteral("\">") + boxes + QStringLiteral("</div>");
    // The sheet can run onto a second page with a long text, and the count of pages is only known once
    // it is laid out; the footer names the device and claims no page count.
    out += QStringLiteral("<div class=\"foot\">") +
           enc(L::fIn(lang, QStringLiteral("consent.signedOn"), {in.deviceName})) +
           QStringLiteral("</div></div>");
    return out + frameClose();
}

}  // namespace documents
