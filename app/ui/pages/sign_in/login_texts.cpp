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
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const NetFault& fault) {
        const bool timedOut = fault.message == QLatin1String("timeout");
        return L::t(timedOut ? QStringLiteral("login.timeout") : QStringLiteral("login.unreachable"));
    } catch (...) {
    }
    return L::t(QStringLiteral("login.connectFail")) + Crash::describe(failure);
}

QString login_texts::deviceLine(const QString& osVersion, const QString& abi, const QString& deviceName) {
    static const QRegularExpression buildRx(QStringLiteral("(\\d+\\.\\d+)\\s*\\(Build (\\d+)\\)"));
    QString system = QStringLiteral("Windows ");
    if (const auto m = buildRx.match(osVersion); m.hasMatch())
        system += m.captured(1) + u'.' + m.captured(2);
    system = system.trimmed();
    QString cpu = abi.section(u'_', -1);
    if (!cpu.isEmpty()) cpu[0] = cpu[0].toUpper();
    static const QRegularExpression tailRx(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    const QString device = QString(deviceName).remove(tailRx).trimmed();
    QStringList parts;
    for (const QString& part : {system, cpu, device})
        if (!part.isEmpty()) parts << part;
    return parts.join(QStringLiteral(" · "));
}

QString login_texts::currentDeviceLine() {
    try {
        const QString arch = QSysInfo::currentCpuArchitecture();
        const QString cpu = arch == QLatin1String("x86_64")  ? QStringLiteral("x64")
                            : arch == QLatin1String("i386") ? QStringLiteral("ia32")
                                                            : arch;
        return deviceLine(QSysInfo::prettyProductName() + u' ' + QSysInfo::kernelVersion(),
                          QStringLiteral("windows_") + cpu, DeviceIdent::deviceName());
    } catch (...) {
        return {};
    }
}

QString login_texts::versionLine(const QString& version, const QString& build, const QString& device) {
    const QString shortVersion = version.split(u'.').mid(0, 2).join(u'.');
    return QStringLiteral("Ver:") + shortVersion + QStringLiteral(" (") + build + QStringLiteral(")  ·  ") + device;
}
