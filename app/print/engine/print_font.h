#pragma once
// Puts the application's chosen typeface into printed documents, served to the print view from the font
// assets under "/fonts/".
#include <QString>
#include <QStringList>

#include "app_export.h"

// What printing needs of a font choice. The screens' choice lives above this layer; the wiring hands
// it over with `PrintFont::setCurrent` at start and at every change.
struct NUV_APP_EXPORT PrintFontChoice {
    QStringList files;         // regular, semi-bold, bold; relative to the font assets
    QStringList arabicFiles;   // the Arabic companion's, same order; used only with a fallback family
    bool hasFallback = false;  // the choice pairs a Latin face with an Arabic one
    bool looseLines = false;   // false only for the default choice
};

class NUV_APP_EXPORT PrintFont {
  public:
    // The current choice (an empty one until the wiring sets it).
    static const PrintFontChoice& current();
    static void setCurrent(PrintFontChoice choice);

    // The font-face rules of the choice, weights 400, 600, 700, one text without separators.
    static QString faces(const PrintFontChoice& choice);
    // "'NUV Latin'," then "'NUV Arabic'," for a paired choice, then the tail.
    static QString stack(
        const PrintFontChoice& choice,
        const QString& tail = QStringLiteral("'Segoe UI',Tahoma,'Noto Sans Arabic',sans-serif"));
    // The document with the style element "nuv-font" in front of its first "</head>", or at its start.
    static QString apply(const QString& html);
};
