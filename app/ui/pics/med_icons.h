#pragma once
// The fixed table of medical icon names (stored in picture entries and sent to the server) with
// their glyphs in the kit's icon font, and the default icon of each device kind.
#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"

struct NUV_APP_EXPORT MedIcon {
    QString name;
    int glyph;
};

class NUV_APP_EXPORT MedIcons {
  public:
    // In the order the picture dialog offers them; the first is the fallback glyph.
    static const QList<MedIcon>& all();
    // The glyph of a table name; none for any other text, body-area codes included.
    static std::optional<int> of(const QString& name);
    // The icon a device of that kind shows without a picture of its own.
    static QString deviceDefault(const QString& kind);
    // The key of the name's tooltip.
    static QString tipKey(const QString& name) { return QStringLiteral("ico.") + name; }
};
