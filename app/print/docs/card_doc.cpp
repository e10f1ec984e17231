// The patient card of the shared registry with its QR code, and the PIN slip to cut off.
#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/records/med_patient.h"
#include "print/docs/doc_frame.h"
#include "print/docs/documents.h"

namespace documents {

namespace {

// The coloured strip is the card's background, 9 mm high. The brand line sits on it by cancelling
// the 3.5 mm top padding, and its -25 mm end margin lets it run across the QR column, which is the
// 22 mm code plus the 3 mm gap. Change these measures together. The code's own top margin of 10 mm
// keeps it clear of the strip.
const char* const cardStyle =
    "@page{size:A4;margin:0}"
    "body{font-family:'Segoe UI',Tahoma,'Noto Sans Arabic',sans-serif;color:#13231f;margin:0;padding:15mm}"
    ".card{box-sizing:border-box;width:85.6mm;height:54mm;border:0.4mm solid #0d6b5e;border-radius:3.2mm;"
    "padding:3.5mm 4mm;display:flex;overflow:hidden;position:relative;"
    "background:linear-gradient(#0d6b5e,#0d6b5e) top/100% 9mm no-repeat}"
    ".info{flex:1 1 auto;min-width:0;display:flex;flex-direction:column;margin-inline-end:3mm}"
    ".brand{color:#fff;font-weight:700;font-size:10pt;height:9mm;line-height:9mm;margin-top:-3.5mm;"
    "margin-inline-end:-25mm;white-space:nowrap}"
    ".logo{position:absolute;top:1.2mm;inset-inline-end:3mm;height:6.6mm;max-width:22mm;object-fit:contain;"
    "background:#fff;border-radius:1mm;padding:0.3mm}"
    ".name{font-size:11pt;font-weight:700;margin-top:2.5mm}"
    ".en{font-size:8pt;color:#4b5e59;direction:ltr;text-align:start}"
    ".row{font-size:8pt;margin-top:1.2mm}"
    ".nw{white-space:nowrap}"
    ".no{font-family:Consolas,monospace;font-size:10.5pt;letter-spacing:0.4mm;direction:ltr;unicode-bidi:"
    "isolate;"
    "margin-top:auto}"
    ".qr{width:22mm;height:22mm;margin-top:10mm}"
    ".cut{border-top:0.3mm dashed #999;margin:8mm 0 6mm;width:120mm;font-size:8pt;color:#888;padding-top:1mm}"
    ".slip{box-sizing:border-box;width:85.6mm;border:0.3mm solid "
    "#b7791f;border-radius:2mm;padding:4mm;font-size:9pt}"
    ".pin{font-family:Consolas,monospace;font-size:18pt;font-weight:700;letter-spacing:1.5mm;direction:ltr;"
    "margin:2mm 0}"
    "@media screen{body{padding:5mm 4mm}.cut{width:85.6mm}}";

}  // namespace

// Groups a ten-character number for reading: "1234567890" becomes "TM-12345-67890". Another length
// is returned unchanged, because the two halves of five would overlap or leave characters out.
QString cardPretty(const QString& cardNo) {
    if (cardNo.size() != 10) return cardNo;
    return QStringLiteral("TM-") + cardNo.left(5) + QStringLiteral("-") + cardNo.right(5);
}

// Puts the card and the PIN slip on one sheet with a cut line between them; the PIN appears on the
// slip and not on the card. The clinic's details come from the session, so that has to be filled
// before the call. The card number, PIN and QR picture are taken as given, with no check that they
// belong together.
QString cardHtml(const MedPatient& patient, const QString& cardNo, const QString& pin,
                 const QString& qrBase64) {
    const MedEssentials& med = AppSession::med();
    const MedHead& head = med.letterhead.clinic;
    QString brand;
    // The title in the interface language is tried first, then the other one. A title of blanks
    // counts as missing, and the application name stands in when both are.
    const QStringList order = L::lang() == QLatin1String("ar") ? QStringList{head.title, head.titleEn}
                                                               : QStringList{head.titleEn, head.title};
    for (const QString& t : order)
        if (!t.trimmed().isEmpty()) {
            brand = t;
            break;
        }
    if (brand.isEmpty()) brand = L::appName();

    QString out = frameOpen(L::lang(), dirAttr(), QString::fromUtf8(cardStyle), false,
                            QStringLiteral("<meta name=\"viewport\" content=\"width=device-width\">"));
    // A missing birth date prints as a dash. The issue date is the day of printing, so a card
    // printed again later shows the later day.
    out += QStringLiteral("<div class=\"card\"><div class=\"info\"><div class=\"brand\">") + enc(brand) +
           QStringLiteral(" \u00B7 ") + lbl(QStringLiteral("med.cardHeading")) +
           QStringLiteral("</div><div class=\"name\">") + enc(patient.Name) +
           QStringLiteral("</div><div class=\"en\" dir=\"ltr\">") + enc(patient.NameEn) +
           QStringLiteral("</div><div class=\"row\">") + lbl(QStringLiteral("med.birth")) +
           QStringLiteral(": ") +
           ltr(patient.BirthDate ? format::ymd(*patient.BirthDate) : QStringLiteral("\u2014")) +
           QStringLiteral("</div><div class=\"row nw\">") + lbl(QStringLiteral("med.cardIssuedBy")) +
           QStringLiteral(": ") + enc(med.clinic.name) + QStringLiteral(" \u00B7 ") +
           ltr(format::ymd(format::today())) + QStringLiteral("</div><div class=\"no\" dir=\"ltr\">") +
           enc(cardPretty(cardNo)) + QStringLiteral("</div></div>");
    // Goes into the attribute without encoding, so qrBase64 must be bare Base64 of a PNG, with no
    // data prefix.
    out += QStringLiteral("<img class=\"qr\" alt=\"QR\" src=\"data:image/png;base64,") + qrBase64 +
           QStringLiteral("\">");
    // A logo is drawn only when it is embedded as image data; a path or web address is left out.
    // It is placed absolutely, so following the QR code in the markup does not add a third column
    // to the card.
    if (med.letterhead.logo.startsWith(QLatin1String("data:image/")))
        out += QStringLiteral("<img class=\"logo\" alt=\"\" src=\"") + enc(med.letterhead.logo) +
               QStringLiteral("\">");
    // The slip repeats the patient's name, as it has to be told apart from others once it is cut
    // from the card.
    out += QStringLiteral("</div><div class=\"cut\">\u2702 ") + lbl(QStringLiteral("med.cardCut")) +
           QStringLiteral("</div><div class=\"slip\"><div><b>") + lbl(QStringLiteral("med.cardPinLabel")) +
           QStringLiteral("</b> \u2014 ") + enc(patient.Name) +
           QStringLiteral("</div><div class=\"pin\" dir=\"ltr\">") + enc(pin) +
           QStringLiteral("</div><div>") + lbl(QStringLiteral("med.cardPinHelp")) +
           QStringLiteral("</div></div>");
    return out + frameClose();
}

}  // namespace documents
