/*
 * Builds the texts of the client's errors, from the interface language or from the HTTP status.
 */
#include "net/server_message.h"

#include "core/l10n/l10n.h"

const char* ServerMessage::what() const noexcept {
    // Kept in the object because what() returns a bare pointer; a further call on the same object
    // replaces the text.
    what_ = toString().toStdString();
    return what_.c_str();
}

QString HttpStatusException::toString() const {
    return QStringLiteral("HTTP ") + QString::number(status) + QStringLiteral(": ") + body;
}

// Gives the status without the body: "HTTP 500 (server text left out)".
QString HttpStatusException::filedText() const {
    return QStringLiteral("HTTP ") + QString::number(status) + QStringLiteral(" (server text left out)");
}

QString SessionLostException::toString() const {
    return L::t(QStringLiteral("svc.sessionLost"));
}

QString ServerFaultException::message() const {
    return L::t(QStringLiteral("svc.serverFault")) + QStringLiteral(" (HTTP ") + QString::number(status) +
           QStringLiteral(")");
}
