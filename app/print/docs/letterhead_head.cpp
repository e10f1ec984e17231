/*
 * Builds the opening block of a printed document from a clinic's letterhead, followed by a line
 * with the document's title, note and date. The short lhHead takes the session's letterhead and
 * hands it to the full one, which prints two text sides around a logo or leaves a blank band. Its
 * markup depends on the rules from letterheadStyle being in the page. Callers ask hasLetterhead
 * first when they have a plain head of their own to use instead.
 */
#include "print/docs/letterhead_head.h"

#include <QRegularExpression>

#include "data/local/app_session.h"
#include "print/docs/doc_frame.h"

namespace documents {

namespace {

// In a right-to-left line, numbers written with spaces or dashes ("011 555 0101") would come out
// in reverse group order; each such run is kept left to right as a whole.
QString withNumbersLeftToRight(const QString& text) {
    // A run begins with a digit, or with "+" or "(" right before one, and ends on a digit, so
    // trailing punctuation stays outside. The set between holds a space but no line break, so a
    // run cannot join numbers from two lines.
    static const QRegularExpression number(QStringLiteral("[+(]?\\d(?:[\\d ()./-]*\\d)?"));
    QString out;
    qsizetype at = 0;
    for (auto it = number.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The text between runs is encoded separately from the runs, and `at` moves past each run
        // so nothing is lost or printed twice. Text without a number is encoded whole by the
        // return below.
        out += enc(text.mid(at, m.capturedStart() - at)) + ltr(m.captured());
        at = m.capturedEnd();
    }
    return out + enc(text.mid(at));
}

// A side with no title and no lines gives an empty string, so it takes no width beside the other.
// Trimming serves the tests only; the text is printed with its own spaces.
QString letterheadSide(const QString& title, const QString& lines, const QString& dir) {
    if (title.trimmed().isEmpty() && lines.trimmed().isEmpty()) return {};
    QString out = QStringLiteral("<div class=\"lh-side\" dir=\"") + dir +
                  QStringLiteral("\" style=\"text-align:") +
                  (dir == QLatin1String("rtl") ? QStringLiteral("right") : QStringLiteral("left")) +
                  QStringLiteral("\">");
    if (!title.trimmed().isEmpty())
        out += QStringLiteral("<div class=\"lh-t\">") + enc(title) + QStringLiteral("</div>");
    if (!lines.trimmed().isEmpty())
        out += QStringLiteral("<div class=\"lh-l\">") +
               (dir == QLatin1String("rtl") ? withNumbersLeftToRight(lines) : enc(lines)) +
               QStringLiteral("</div>");
    return out + QStringLiteral("</div>");
}

}  // namespace

bool hasLetterhead() {
    return !AppSession::med().letterhead.isEmpty();
}

QString letterheadStyle() {
    // The fixed right-to-left direction keeps the first side on the right whatever the page's
    // language. `pre-wrap` keeps the line breaks typed into the head's lines.
    return QStringLiteral(
        ".lh{display:flex;align-items:center;direction:rtl;gap:4mm;border-bottom:0.5mm solid #0d6b5e;"
        "padding-bottom:2.5mm}"
        ".lh-side{flex:1 1 0;min-width:0}"
        ".lh-t{font-size:12.5pt;font-weight:700;color:#0d6b5e}"
        ".lh-l{font-size:8.5pt;color:#4b5e59;white-space:pre-wrap;line-height:1.35}"
        ".lh-logo{max-height:18mm;max-width:30mm;object-fit:contain}"
        ".lh-doc{display:flex;flex-wrap:wrap;align-items:baseline;margin-top:2mm}"
        ".lh-doc>div{margin-inline-end:4mm}"
        ".lh-doc .when{margin-inline-start:auto;margin-inline-end:0}");
}

QString lhHead(const QString& user, const QString& titleText, const QString& mutedHtml,
               const QString& dateText) {
    return lhHead(AppSession::med().letterhead, user, titleText, mutedHtml, dateText);
}

QString lhHead(const MedLetterhead& lh, const QString& user, const QString& titleText,
               const QString& mutedHtml, const QString& dateText) {
    // The comparison is exact, so an entry in `doctors` matches only if its name is stored in
    // lower case.
    const QString key = user.toLower();
    bool ownHead = false;
    if (!key.isEmpty())
        for (const auto& entry : lh.doctors)
            if (entry.first == key) ownHead = true;
    const MedHead& head = lh.forDoctor(key);

    QString out;
    // From 1 mm up, nothing of the head is printed: a value of 35 leaves an empty 35 mm block for
    // the paper's own heading.
    if (lh.topMm < 1) {
        const QString logo = lh.logo.startsWith(QLatin1String("data:image/"))
                                 ? QStringLiteral("<img class=\"lh-logo\" src=\"") + enc(lh.logo) +
                                       QStringLiteral("\" alt=\"\">")
                                 : QString();
        out = QStringLiteral("<div class=\"lh\">") +
              letterheadSide(head.title, head.lines, QStringLiteral("rtl")) + logo +
              letterheadSide(head.titleEn, head.linesEn, QStringLiteral("ltr")) + QStringLiteral("</div>");
    } else {
        out = QStringLiteral("<div style=\"height:") + QString::number(lh.topMm) +
              QStringLiteral("mm\"></div>");
    }
    out += QStringLiteral("\n<div class=\"lh-doc\">");
    // The title is left out only when the doctor's own head was printed above. Over a 35 mm blank
    // band it stays, even for a doctor with an own head.
    if (!(ownHead && lh.topMm == 0))
        out += QStringLiteral("<div class=\"doc\">") + enc(titleText) +
               QStringLiteral("</div><div class=\"muted\">") + mutedHtml + QStringLiteral("</div>");
    out += QStringLiteral("<div class=\"muted when\">") + ltr(dateText) + QStringLiteral("</div></div>");
    return out;
}

}  // namespace documents
