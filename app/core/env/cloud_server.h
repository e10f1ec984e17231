#pragma once
// The service's cloud server: the base address used outside local mode.
#include <QString>
#include <QUrl>

namespace cloud {
inline QString baseUrl() {
    return QStringLiteral("https://clinic.tarvexworks.com/");
}
inline QString host() {
    return QUrl(baseUrl()).host();
}
}  // namespace cloud
