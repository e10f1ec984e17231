// The prescription: the doctor's A5 sheet of a visit.
#include "core/l10n/l10n.h"
#include "core/l10n/rx_phrases.h"
#include "core/rules/med_text.h"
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

// The page margin is 0, so the body's padding makes the white border. The drug list is fixed to
// left-to-right with physical left padding, so it looks the same in a right-to-left interface,
// while ".end" uses a logical alignment that follows the page direction. The foot has a fixed
// position, which keeps it 10 mm above the sheet's bottom edge however short the list is.
const char* const rxStyle =
    "@page{size:A5;margin:0}"
    "body{font-family:'Segoe UI',Tahoma,'Noto Sans Arabic',sans-serif;color:#13231f;margin:0;"
    "padding:10mm 11mm;font-size:10.5pt}"
    ".head{display:flex;justify-content:space-between;gap:6mm;border-bottom:0.5mm solid "
    "#0d6b5e;padding-bottom:3mm}"
    ".head .end{text-align:end}"
    ".doc{font-size:13pt;font-weight:700;color:#0d6b5e}"
    ".muted{color:#4b5e59;font-size:9pt}"
    ".facts{display:flex;flex-wrap:wrap;column-gap:6mm;margin-top:3mm}"
    ".allergy{color:#a1302b;font-weight:700;margin-top:1.5mm}"
    ".dx{margin-top:1.5mm}"
    ".rx{font-family:Georgia,serif;font-size:20pt;font-weight:700;color:#0d6b5e;margin-top:3mm}"
    ".rx small{font-size:14pt}"
    "ol.lines{direction:ltr;text-align:left;margin:1mm 0 0;padding-left:6mm}"
    "ol.lines li{margin-bottom:3mm}"
    ".lines .sub{color:#4b5e59;font-weight:400}"
    ".lines .ins,.notes{color:#4b5e59;font-size:9.5pt}"
    ".fu{margin-top:3mm}"
    ".foot{position:fixed;bottom:10mm;left:11mm;right:11mm;display:flex;justify-content:space-between;"
    "align-items:flex-end}"
    ".sign{width:45mm;border-top:0.3mm solid #13231f;text-align:center;padding-top:1mm;font-size:9pt}"
    ".qr{text-align:center}.qr img{width:20mm;height:20mm;display:block}"
    ".code{font-family:Consolas,monospace;font-size:8pt;text-align:center}";

}  // namespace

// Appends the sheet from top to bottom, leaving out the whole block of a fact that is absent.
// Visit and patient text is encoded as it is added, but qrBase64 goes into the image address
// unchanged, so the caller must pass the bare base64 of a PNG.
QString rxHtml(const MedPatient& patient, const MedVisit& visit, const QString& qrBase64,
               const MedLetterhead* letterhead) {
    const VisitDoctor doctor = visitDoctor(visit);
    // Only a null pointer falls back to the session's letterhead. An empty letterhead that is
    // passed in still wins and leads to the plain head below.
    const MedLetterhead& head = letterhead ? *letterhead : AppSession::med().letterhead;
    const bool lh = !head.isEmpty();
    // From here on `second` is HTML: its parts are encoded now, so the head must not encode it
    // again. A specialty "Surgery" with license 123 gives "Surgery", a middle dot, the label and
    // 123.
    QString second = enc(doctor.specialty);
    if (!doctor.license.isEmpty())
        second += QStringLiteral(" \u00B7 ") + lbl(QStringLiteral("med.rxLicense")) + QStringLiteral(" ") +
                  enc(doctor.license);
    const QString date = format::ymd(visit.VisitDate);

    QString out = frameOpen(L::lang(), dirAttr(), QString::fromUtf8(rxStyle), lh);
    if (lh) {
        out += lhHead(head, doctor.user, doctor.name, second, date);
    } else {
        out += QStringLiteral("<div class=\"head\"><div><div class=\"doc\">") + enc(doctor.name) +
               QStringLiteral("</div><div class=\"muted\">") + second +
               QStringLiteral("</div></div><div class=\"end\"><b>") + enc(AppSession::med().clinic.name) +
               QStringLiteral("</b><div class=\"muted\">") + ltr(date) + QStringLiteral("</div></div></div>");
    }

    out += QStringLiteral("<div class=\"facts\"><span><b>") + lbl(QStringLiteral("med.rxPatient")) +
           QStringLiteral(":</b> ") + enc(patient.Name) + QStringLiteral("</span>");
    const QString age = patient.ageText();
    if (!age.isEmpty()) out += QStringLiteral("<span>") + enc(age) + QStringLiteral("</span>");
    // Any gender other than 1 or 2 gives an empty word, and then no span is added.
    if (!genderText(patient.Gender).isEmpty())
        out += QStringLiteral("<span>") + enc(genderText(patient.Gender)) + QStringLiteral("</span>");
    // Numbers below 1 count as no file number. The span is left-to-right so that "#" stays in
    // front of the digits.
    if (patient.FileNo >= 1)
        out += QStringLiteral("<span dir=\"ltr\">#") + QString::number(patient.FileNo) +
               QStringLiteral("</span>");
    // Tests whether a weight is present, not whether it is above zero.
    if (visit.WeightKg)
        out += QStringLiteral("<span>") + ltr(format::fmtNum(*visit.WeightKg, 1) + QStringLiteral(" kg")) +
               QStringLiteral("</span>");
    out += QStringLiteral("</div>");

    const QStringList allergies = patient.allergies();
    if (!allergies.isEmpty())
        out += QStringLiteral("<div class=\"allergy\">\u26A0 ") + lbl(QStringLiteral("med.allergies")) +
               QStringLiteral(": ") + enc(allergies.join(QStringLiteral("\u060C "))) +
               QStringLiteral("</div>");
    // `dx` points into the visit's own list, so it is valid only as long as `visit` is.
    if (const MedDx* dx = mainDx(visit)) {
        out +=
            QStringLiteral("<div class=\"dx muted\">") + lbl(QStringLiteral("med.dx")) + QStringLiteral(": ");
        if (!dx->Code.isEmpty()) out += ltr(dx->Code) + QStringLiteral(" ");
        out += enc(dx->Text) + QStringLiteral("</div>");
    }

    // The list is opened and closed outside the test for a prescription, so the tags stay balanced
    // and a visit without one prints an empty list.
    out += QStringLiteral("<div class=\"rx\" dir=\"ltr\">R<small>x</small></div><ol class=\"lines\">");
    if (visit.Rx)
        for (const auto& line : visit.Rx->Lines) {
            // The form is looked up as a phrase before it is encoded, because the lookup needs the
            // raw text. rxSig also returns plain text and is encoded here.
            out += QStringLiteral("<li><b>") + enc(line.Drug) + QStringLiteral("</b> <span class=\"sub\">") +
                   enc(line.Strength) + QStringLiteral(" ") + enc(rx_phrases::in(L::lang(), line.Form)) +
                   QStringLiteral("</span><div>") + enc(rxSig(line)) + QStringLiteral("</div>");
            // Trimming only decides whether the block appears; the text is printed with its own
            // spaces.
            if (!line.Instructions.trimmed().isEmpty())
                out +=
                    QStringLiteral("<div class=\"ins\">") + enc(line.Instructions) + QStringLiteral("</div>");
            out += QStringLiteral("</li>");
        }
    out += QStringLiteral("</ol>");
    if (visit.Rx && !visit.Rx->Notes.trimmed().isEmpty())
        out += QStringLiteral("<div class=\"notes\">") + enc(visit.Rx->Notes) + QStringLiteral("</div>");
    if (visit.FollowUp)
        out += QStringLiteral("<div class=\"fu\"><b>") + lbl(QStringLiteral("med.followUp")) +
               QStringLiteral(":</b> ") + ltr(format::ymd(*visit.FollowUp)) + QStringLiteral("</div>");

    // The foot always gets two children, the signature and then either the QR block or the "no
    // code" text, which the flex layout pushes to opposite sides.
    out += QStringLiteral("<div class=\"foot\"><div class=\"sign\">") + lbl(QStringLiteral("med.rxSign")) +
           QStringLiteral("</div>");
    // The verify code under the picture comes from the prescription, so a QR passed for a visit
    // without one has an empty caption.
    if (!qrBase64.isEmpty())
        out += QStringLiteral("<div class=\"qr\"><img alt=\"QR\" src=\"data:image/png;base64,") + qrBase64 +
               QStringLiteral("\"><div class=\"code\" dir=\"ltr\">") +
               enc(visit.Rx ? visit.Rx->VerifyCode : QString()) + QStringLiteral("</div></div>");
    else
        out += QStringLiteral("<div class=\"muted\">") + lbl(QStringLiteral("med.rxNoCode")) +
               QStringLiteral("</div>");
    out += QStringLiteral("</div>");
    return out + frameClose();
}

}  // namespace documents
