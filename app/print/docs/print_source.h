#pragma once
// What a print job hands to the print screen: the built-in document with the values a server design
// binds to, or the text to show in place of the document.
#include <QList>
#include <QMap>
#include <QString>

using PrintValues = QMap<QString, QString>;
using PrintRows = QList<PrintValues>;

struct PrintSource {
    QString builtIn;  // the complete built-in HTML document
    PrintValues scalars;
    PrintRows rows;
    QString error;    // not empty: shown instead of any document, and nothing is printed
    QString fileTag;  // whom or what a saved copy is named after: the patient, the bill number
};
