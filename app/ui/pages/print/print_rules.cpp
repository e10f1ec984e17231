/*
 * Turns plain values into the names, list positions and HTML a print screen needs, with no state
 * kept between calls. entryFor and storedFor are each other's inverse only over the same list in
 * the same order, so a list sorted by defaultsFirst has to be used for both.
 */
#include "ui/pages/print/print_rules.h"

#include <cmath>

#include "core/env/new_file.h"
#include "print/engine/print_engine.h"

namespace print_rules {

QString jobBase() {
    return QStringLiteral("NUV Clinic").replace(QLatin1Char(' '), QLatin1Char('-')) + QLatin1Char('-');
}

QString pdfFileName(const QString& jobName, const QString& tag, const QDateTime& at) {
    QString out;
    // The 24 covers two dashes, 15 characters of time and ".pdf", 21 in all.
    out.reserve(jobName.size() + tag.size() + 24);
    for (const QChar ch : jobName) {
        const ushort u = ch.unicode();
        const bool kept = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                          u == '.' || u == '_' || u == '-';
        out += kept ? ch : QLatin1Char('_');
    }
    if (out.isEmpty()) out = QStringLiteral("NUVClinic");
    if (const QString who = new_file::namePart(tag); !who.isEmpty()) out += u'-' + who;
    return out + u'-' + at.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".pdf");
}

QList<PrintDesign> defaultsFirst(const QList<PrintDesign>& designs) {
    QList<PrintDesign> out;
    for (const PrintDesign& d : designs)
        if (d.isDefault) out.append(d);
    for (const PrintDesign& d : designs)
        if (!d.isDefault) out.append(d);
    return out;
}

int entryFor(const QList<PrintDesign>& designs, long long stored) {
    if (stored == -1) return static_cast<int>(designs.size());
    for (int i = 0; i < designs.size(); ++i)
        if (designs[i].rid == stored) return i;
    // With no designs, index 0 is also the built-in layout's place, so an unknown id still picks a
    // real entry.
    return 0;
}

long long storedFor(const QList<PrintDesign>& designs, int index) {
    return index >= 0 && index < designs.size() ? designs[index].rid : -1;
}

QString fitToScreen(const QString& html) {
    const qsizetype at = html.indexOf(QStringLiteral("</head>"), 0, Qt::CaseInsensitive);
    // Without a head the text also skips PrintEngine::prepare.
    if (at < 0) return html;
    QString out = html;
    out.insert(at,
               QStringLiteral("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"));
    return PrintEngine::prepare(out);
}

bool wantsNewPreview(double laidOut, double width) {
    // Exactly 1 px is not enough: 800 to 801 keeps the preview, 800 to 801.5 asks for a new one.
    return std::abs(width - laidOut) > 1.0;
}

QString prefKey(const QString& kind) {
    return QStringLiteral("print.") + kind;
}

}  // namespace print_rules
