// A department result: the free text or the lab sheet with the patient's previous values.
#include <QSet>

#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/records/lab.h"
#include "data/records/lab_sheet.h"
#include "data/records/med_appt.h"
#include "data/records/med_patient.h"
#include "data/records/med_result.h"
#include "data/records/used_item.h"
#include "print/docs/doc_frame.h"
#include "print/docs/documents.h"
#include "print/docs/letterhead_head.h"
#include "print/docs/visit_doctor.h"

namespace documents {

namespace {

// A lab sheet gets A4 and a free text A5. The wider bottom padding of 24mm keeps the end of a long
// table clear of the footer, which is fixed 10mm above the edge. The table rules repeat the
// headings on each printed page and keep a row from being split between two.
QString resultStyle(bool lab) {
    return QStringLiteral("@page{size:") + (lab ? QStringLiteral("A4") : QStringLiteral("A5")) +
           QStringLiteral(
               ";margin:0}"
               "body{font-family:'Segoe UI',Tahoma,'Noto Sans Arabic',sans-serif;color:#13231f;margin:0;"
               "padding:10mm 11mm ") +
           (lab ? QStringLiteral("24mm") : QStringLiteral("10mm")) +
           QStringLiteral(
               ";font-size:10.5pt}"
               ".head{display:flex;justify-content:space-between;gap:6mm;border-bottom:0.5mm solid #0d6b5e;"
               "padding-bottom:3mm}"
               ".head .end{text-align:end}"
               ".doc{font-size:13pt;font-weight:700;color:#0d6b5e}"
               ".muted{color:#4b5e59;font-size:9pt}"
               "h1{font-size:13pt;text-align:center;margin:4mm 0 3mm}"
               ".row{margin:0.8mm 0}"
               ".allergy{color:#a1302b;font-weight:700;margin:1mm 0 2mm}"
               ".txt{white-space:pre-wrap;margin-top:3mm;line-height:1.45}"
               "table.lab{width:100%;border-collapse:collapse;margin-top:3mm}"
               ".lab thead{display:table-header-group}.lab tr{break-inside:avoid;page-break-inside:avoid}"
               ".lab th{background:#e2f2ef;color:#0d6b5e;font-weight:700;font-size:9pt;padding:1.5mm 1.6mm;"
               "border-bottom:0.4mm solid #0d6b5e;text-align:start}"
               ".lab td{padding:1.3mm 1.6mm;border-bottom:0.2mm solid #dfe7e8;vertical-align:top}"
               ".lab td.g{background:#f6f9f9;color:#0d6b5e;font-weight:700;font-size:9.5pt}"
               ".lab .ar{color:#4b5e59;font-size:8.5pt}"
               ".lab .v{white-space:nowrap}.lab .f{font-weight:700}.lab .c{font-weight:700;color:#a1302b}"
               ".crit{color:#a1302b;font-weight:700;margin-top:2mm}"
               ".used{margin-top:4mm}.used table{border-collapse:collapse;margin-top:1.5mm;min-width:60%}"
               ".used td{padding:1mm 1.6mm;border-bottom:0.2mm solid #dfe7e8}"
               ".used td.a{white-space:nowrap;color:#4b5e59}"
               ".foot{position:fixed;bottom:10mm;left:11mm;right:11mm;display:flex;"
               "justify-content:space-between;align-items:flex-end}"
               ".sign{border-top:0.3mm solid "
               "#13231f;width:45mm;text-align:center;padding-top:1mm;font-size:9pt}"
               "@media screen and "
               "(max-width:520px){body{padding:5mm}.foot{position:static;margin-top:10mm}}");
}

// Takes `ne` when it is filled and `n` otherwise. labTable adds `n` in small print below only when
// both are filled and differ.
QString labName(const LabValue& v) {
    return v.ne.isEmpty() ? v.n : v.ne;
}

// Goes through the values three times: for the critical warning, for the earlier values and for
// the rows. The middle pass must finish before the headings are written, because it decides
// whether there is a fifth column.
QString labTable(const LabSheet& sheet, const QList<LabEntry>& history, const MedResult& result,
                 const MedAppt& ticket) {
    QString out;
    QStringList critical;
    // Only "HH" and "LL" count as critical. The row loop repeats this test for its red class, so
    // both places must change together or the warning and the table would disagree.
    for (const auto& v : sheet.values)
        if (v.f == QLatin1String("HH") || v.f == QLatin1String("LL")) critical.append(labName(v));
    // The names are joined with the Arabic comma and put into the translated sentence, and the
    // whole is encoded once at the end.
    if (!critical.isEmpty())
        out += QStringLiteral("<div class=\"crit\">\u26A0 ") +
               enc(L::f(QStringLiteral("lab.critical"), {critical.join(QStringLiteral("\u060C "))})) +
               QStringLiteral("</div>");

    // Runs parallel to `sheet.values`: each value adds one entry, even an empty one, so that
    // previous[i] below belongs to the value at i.
    QList<std::optional<LabPoint>> previous;
    bool anyPrevious = false;
    QSet<QString> groups;
    for (const auto& v : sheet.values) {
        previous.append(Lab::previous(history, v.key(), result.CreatedAt, ticket.Id));
        anyPrevious = anyPrevious || previous.last().has_value();
        // The empty group is counted as well, so values of one named group mixed with ungrouped
        // ones make two groups and the named one gets its heading.
        groups.insert(v.g);
    }
    // Test, result, unit and range make four; one earlier value anywhere in the sheet adds the
    // fifth for all rows. Group headings span this count.
    const int columns = anyPrevious ? 5 : 4;
    out += QStringLiteral("<table class=\"lab\"><thead><tr>");
    for (const char* key : {"lab.test", "lab.result", "lab.unit", "lab.range"})
        out += QStringLiteral("<th>") + lbl(QString::fromLatin1(key)) + QStringLiteral("</th>");
    if (anyPrevious)
        out += QStringLiteral("<th>") + lbl(QStringLiteral("lab.prevCol")) + QStringLiteral("</th>");
    out += QStringLiteral("</tr></thead><tbody>");
    QString lastGroup;
    for (qsizetype i = 0; i < sheet.values.size(); ++i) {
        const LabValue& v = sheet.values[i];
        // A heading appears where a named group starts, and only if the sheet has more than one
        // group. Groups "A", "A", "", "B" give headings before the first and fourth rows. Only the
        // row before is compared, so the order "A", "B", "A" prints the heading of A twice.
        if (groups.size() > 1 && (i == 0 ? !v.g.isEmpty() : v.g != lastGroup) && !v.g.isEmpty())
            out += QStringLiteral("<tr><td class=\"g\" colspan=\"") + QString::number(columns) +
                   QStringLiteral("\">") + enc(v.g) + QStringLiteral("</td></tr>");
        // Recorded for ungrouped rows too, so a group that resumes after one gets its heading
        // again.
        lastGroup = v.g;
        out += QStringLiteral("<tr><td>") + enc(labName(v));
        if (!v.n.isEmpty() && !v.ne.isEmpty() && v.n != v.ne)
            out += QStringLiteral("<div class=\"ar\">") + enc(v.n) + QStringLiteral("</div>");
        // The cell's classes are "v c" for a critical value, "v f" for another flag and "v"
        // without a flag.
        const bool crit = v.f == QLatin1String("HH") || v.f == QLatin1String("LL");
        const QString cls = QStringLiteral("v") + (crit            ? QStringLiteral(" c")
                                                   : v.f.isEmpty() ? QString()
                                                                   : QStringLiteral(" f"));
        // The flag's mark sits inside the same ltr call as the value, so it stays to the right of
        // the number in an Arabic page.
        out += QStringLiteral("</td><td class=\"") + cls + QStringLiteral("\">") +
               ltr(v.f.isEmpty() ? v.v : v.v + QStringLiteral(" ") + Lab::flagMark(v.f)) +
               QStringLiteral("</td><td>") + ltr(v.u) + QStringLiteral("</td><td>") + ltr(Lab::rangeText(v)) +
               QStringLiteral("</td>");
        // The cell is written even when this value has no earlier one, since a skipped cell would
        // leave the row short. The pair holds the earlier date first and the earlier value second.
        if (anyPrevious) {
            out += QStringLiteral("<td>");
            if (const auto& p = previous[i])
                out += ltr(p->second.v) + QStringLiteral("<div class=\"ar\">") + ltr(format::ymd(p->first)) +
                       QStringLiteral("</div>");
            out += QStringLiteral("</td>");
        }
        out += QStringLiteral("</tr>");
    }
    out += QStringLiteral("</tbody></table>");
    // A note of blanks alone is skipped; any other is printed with its spaces and line breaks.
    if (!sheet.note.trimmed().isEmpty())
        out += QStringLiteral("<div class=\"txt\">") + enc(sheet.note) + QStringLiteral("</div>");
    return out;
}

// Lists the items parsed from `result.Used`, or gives an empty string without them. It does not
// look at the kind of result, so free texts and lab sheets can both end with it.
QString usedBlock(const MedResult& result) {
    const QList<UsedItem> items = UsedItem::parse(result.Used);
    if (items.isEmpty()) return {};
    QString out = QStringLiteral("<div class=\"used\"><b>") + lbl(QStringLiteral("used.print")) +
                  QStringLiteral(":</b><table>");
    for (const auto& item : items)
        out += QStringLiteral("<tr><td>") + enc(item.name) + QStringLiteral("</td><td class=\"a\">") +
               ltr(item.amountText()) + QStringLiteral("</td></tr>");
    return out + QStringLiteral("</table></div>");
}

}  // namespace

// Chooses the page size, the padding and the body from one test, the presence of lab values.
// `history` matters only for a lab sheet and may be empty, in which case the table can have no
// earlier values to show.
QString resultHtml(const MedPatient& patient, const MedAppt& ticket, const MedResult& result,
                   const QList<LabEntry>& history) {
    const MedEssentials& med = AppSession::med();
    const std::optional<LabSheet> sheet = result.sheet();
    // The sheet is looked into only if it exists. One without values counts as free text, so
    // `result.Text` is printed in its place.
    const bool lab = sheet && !sheet->values.isEmpty();
    const QString dept = med.deptName(ticket.DeptId);
    const QString created = format::ymd(result.CreatedAt);
    const bool lh = hasLetterhead();

    QStringList facts;
    const QString age = patient.ageText();
    if (!age.isEmpty()) facts.append(enc(age));
    if (!genderText(patient.Gender).isEmpty()) facts.append(enc(genderText(patient.Gender)));
    if (patient.FileNo >= 1) facts.append(ltr(QStringLiteral("#") + QString::number(patient.FileNo)));
    // The display name is preferred, with the user name as the fallback, so the footer can still
    // say who entered the result.
    const QString author = result.CreatedByName.isEmpty() ? result.CreatedBy : result.CreatedByName;
    // Expects finished HTML and does not skip empty values, so the optional rows below test theirs
    // before calling it.
    const auto row = [](const QString& labelKey, const QString& valueHtml) {
        return QStringLiteral("<div class=\"row\"><b>") + lbl(labelKey) + QStringLiteral(":</b> ") +
               valueHtml + QStringLiteral("</div>");
    };

    QString out = frameOpen(L::lang(), dirAttr(), resultStyle(lab), lh);
    // The empty user picks the clinic's head rather than a doctor's, and the department takes the
    // title's place.
    if (lh)
        out += lhHead({}, dept, {}, created);
    else
        out += QStringLiteral("<div class=\"head\"><div class=\"doc\">") + enc(dept) +
               QStringLiteral("</div><div class=\"end\"><b>") + enc(med.clinic.name) +
               QStringLiteral("</b><div class=\"muted\">") + ltr(created) +
               QStringLiteral("</div></div></div>");
    out +=
        QStringLiteral("<h1>") + enc(L::f(QStringLiteral("tk.printTitle"), {dept})) + QStringLiteral("</h1>");
    out += row(QStringLiteral("med.rxPatient"), enc(patient.Name));
    if (!facts.isEmpty())
        out += QStringLiteral("<div class=\"row\">") + facts.join(QStringLiteral(" \u00B7 ")) +
               QStringLiteral("</div>");
    // The row is left out when no doctor is found for the ticket. A doctor without a full name is
    // shown by user name.
    if (const auto doctor = med.doctorOf(ticket.ForDoctor))
        out += row(QStringLiteral("tk.forDoctor"),
                   enc(doctor->fullName.isEmpty() ? doctor->userName : doctor->fullName));
    if (!ticket.Notes.trimmed().isEmpty()) out += row(QStringLiteral("tk.note"), enc(ticket.Notes));
    // Joined first and encoded as one text, so the Arabic comma separates the entries in either
    // language.
    const QStringList allergies = patient.allergies();
    if (!allergies.isEmpty())
        out += QStringLiteral("<div class=\"allergy\">\u26A0 ") + lbl(QStringLiteral("med.allergies")) +
               QStringLiteral(": ") + enc(allergies.join(QStringLiteral("\u060C "))) +
               QStringLiteral("</div>");
    // The sheet may be dereferenced here because `lab` is true only when it exists.
    out += lab ? labTable(*sheet, history, result, ticket)
               : QStringLiteral("<div class=\"txt\">") + enc(result.Text) + QStringLiteral("</div>");
    out += usedBlock(result);
    // The footer gives the time of entry as well as the date, while the head shows the date alone.
    // Both come from `CreatedAt`, so they cannot differ.
    out += QStringLiteral("<div class=\"foot\"><div class=\"muted\">") + enc(author) +
           QStringLiteral(" \u00B7 ") + ltr(format::ymdHm(result.CreatedAt)) +
           QStringLiteral("</div><div class=\"sign\">") + lbl(QStringLiteral("tk.sign")) +
           QStringLiteral("</div></div>");
    return out + frameClose();
}

}  // namespace documents
