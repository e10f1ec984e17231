/*
 * Builds the style element that puts the chosen typeface into a document. One choice is held for
 * the whole process: setCurrent() replaces it, and apply() reads it at each call, so a document
 * that already has its style keeps the old face.
 */
#include "print/engine/print_font.h"

namespace {

// Being a local static, the choice is built on first use, so no start-up order is needed.
PrintFontChoice& printFontCurrentRef() {
    static PrintFontChoice choice;
    return choice;
}

QString printFontRules(const QString& family, const QStringList& files) {
    static const char* const weights[] = {"400", "600", "700"};
    QString out;
    // The position in the list picks the weight; files past the third are ignored, and a shorter
    // list leaves the heavier weights without a rule.
    for (qsizetype i = 0; i < files.size() && i < 3; ++i) {
        out += QStringLiteral("@font-face{font-family:'") + family + QStringLiteral("';src:url('/fonts/") +
               files[i] + QStringLiteral("') format('truetype');font-weight:") + QLatin1String(weights[i]) +
               QStringLiteral(";font-style:normal}");
    }
    return out;
}

}  // namespace

const PrintFontChoice& PrintFont::current() {
    return printFontCurrentRef();
}

void PrintFont::setCurrent(PrintFontChoice choice) {
    printFontCurrentRef() = std::move(choice);
}

QString PrintFont::faces(const PrintFontChoice& choice) {
    QString out = printFontRules(QStringLiteral("NUV Latin"), choice.files);
    if (choice.hasFallback) out += printFontRules(QStringLiteral("NUV Arabic"), choice.arabicFiles);
    return out;
}

QString PrintFont::stack(const PrintFontChoice& choice, const QString& tail) {
    QString out = QStringLiteral("'NUV Latin',");
    if (choice.hasFallback) out += QStringLiteral("'NUV Arabic',");
    return out + tail;
}

QString PrintFont::apply(const QString& html) {
    const PrintFontChoice& choice = current();
    QString style = QStringLiteral("<style id=\"nuv-font\">") + faces(choice) +
                    QStringLiteral("body,.page{font-family:") + stack(choice);
    if (choice.looseLines) style += QStringLiteral(";line-height:1.5");
    style += QStringLiteral("}</style>");
    // Standing last in the head, the rules win over earlier ones of equal specificity.
    const qsizetype at = html.indexOf(QStringLiteral("</head>"), 0, Qt::CaseInsensitive);
    QString out = html;
    out.insert(at >= 0 ? at : 0, style);
    return out;
}
