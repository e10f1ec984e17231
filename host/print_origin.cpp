#include "print_origin.h"

#include <QWebEngineUrlScheme>

namespace print_origin {

QString scheme() {
    return QStringLiteral("nuvprint");
}

QString host() {
    return QStringLiteral("print.clinic");
}

QUrl documentUrl() {
    return QUrl(scheme() + QStringLiteral("://") + host() + QStringLiteral("/doc"));
}

bool isOwn(const QUrl& url) {
    return url.scheme() == scheme() && url.host() == host();
}

void registerScheme() {
    if (registered()) return;
    QWebEngineUrlScheme own(scheme().toLatin1());
    own.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    own.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
    // Secure so that fonts and document count as one trustworthy origin; no local or remote access.
    own.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(own);
}

bool registered() {
    return QWebEngineUrlScheme::schemeByName(scheme().toLatin1()).name() == scheme().toLatin1();
}

}  // namespace print_origin
