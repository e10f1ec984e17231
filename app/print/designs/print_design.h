#pragma once
// The clinic's server-made print designs of one document kind and the texts the server gives for it.
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/text/js.h"

struct NUV_APP_EXPORT PrintDesign {
    long long rid = 0;
    QString name;
    bool isDefault = false;
    std::optional<QString> paperSize;  // none reads as A4
    int orientation = 0;               // 1 landscape, anything else portrait
    double marginTop = 0, marginBottom = 0, marginLeft = 0, marginRight = 0;  // mm
    std::optional<QString> layoutJson;

    // Keys in any letter case, read leniently; "isDefault" only for the JSON value true.
    static PrintDesign fromJs(const Js& j);
};

struct NUV_APP_EXPORT PrintKind {
    QList<PrintDesign> designs;     // the server's order; empty: only the built-in layout
    QMap<QString, QString> labels;  // the kind's "scalars"
};
