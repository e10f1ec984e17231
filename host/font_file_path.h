#pragma once
// Which font file a "/fonts/" address of the print view names.
#include <QString>

// The full path of the font file that `name` (the address after "/fonts/") names inside `fontsDir`, or ""
// when the name is refused: one folder and one file of letters, digits, "-", "." and "_", no "..", at
// most 160 characters, ending in ".ttf" in any case. A query or fragment is dropped first. The file's
// existence is not checked.
QString fontFilePath(const QString& name, const QString& fontsDir);

// The application's font assets beside the program: "data/assets/fonts".
QString programFontsDir();
