/*
 * Builds the texts for connection failures and the version line from plain values. Failures arrive
 * as exception pointers and are told apart by kind or by type. The device line is put together
 * separately and handed in to the version line as finished text.
 */
#include "ui/pages/sign_in/login_texts.h"

#include <QRegularExpression>
#include <QStringList>
#include <QSysInfo>

#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "net/device_ident.h"
#include "net/server_message.h"
#include "sync/failure_kind.h"

bool login_texts::isNetwork(std::exception_ptr failure) {
    return failureKindOf(failure) == FailureKind::Network;
}

QString login_texts::netMsg(std::exception_ptr failure) {
    // An exception pointer shows its type only when rethrown. A null pointer or another type ends
    // up at the general text below.
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const NetFault& fault) {
        const bool timedOut = fault.message == QLatin1String("timeout");
        return L::t(timedOut ? QStringLiteral("login.timeout") : QStringLiteral("login.unreachable"));
    } catch (...) {
    }
    return L::t(QStringLiteral("login.connectFail")) + Crash::describe(failure);
}

QString login_texts::deviceLine(const QString& system, const QString& cpu, const QString& deviceName) {
    // Matches one closing group without inner parentheses: "Tab (8) (2022)" becomes "Tab (8)".
    static const QRegularExpression tailRx(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    const QString device = QString(deviceName).remove(tailRx).trimmed();
    QStringList parts;
    for (const QString& part : {system.trimmed(), cpu.trimmed(), device})
        if (!part.isEmpty()) parts << part;
    return parts.join(QStringLiteral(" · "));
}

QString login_texts::currentDeviceLine() {
    try {
        return deviceLine(QSysInfo::prettyProductName(), QSysInfo::currentCpuArchitecture(),
                          DeviceIdent::deviceName());
    } catch (...) {
        return {};
    }
}

QString login_texts::versionLine(const QString& version, const QString& build, const QString& device) {
    // "5.12.3" gives "5.12"; a version without dots stays whole.
    const QString shortVersion = version.split(u'.').mid(0, 2).join(u'.');
    return QStringLiteral("Ver:") + shortVersion + QStringLiteral(" (") + build + QStringLiteral(")  ·  ") +
           device;
}
