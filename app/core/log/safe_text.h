#pragma once
// Blots out server addresses, URLs, host names, ports and connection-string values in error texts.
#include <QString>
#include <QStringList>

#include "app_export.h"

class NUV_APP_EXPORT SafeText {
  public:
    static QString clean(const QString& text);
    // Remembers a host that the client contacted; hosts shorter than 3 characters are ignored.
    static void addHost(const QString& host);
    static QStringList hosts();

    static QString blot() { return QStringLiteral("\u2022\u2022\u2022"); }
};
