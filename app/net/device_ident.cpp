/*
 * Works out who this workstation is and keeps the answer for the life of the process. init() asks
 * the three replaceable sources, falls back to ids stored in the preferences and fills one shared
 * State, which the getters merely read. Sources must therefore be set before init() runs, and the
 * getters return empty texts until it has filled their values.
 */
#include "net/device_ident.h"

#include <QCryptographicHash>
#include <QSysInfo>
#include <QUuid>

#include "build_info.h"
#include "core/env/prefs.h"
#include "machine_id.h"

namespace {

// Holds the results and the sources together; the initial sources ask the real platform, so
// nothing need be set in normal use.
struct State {
    QString deviceId, installId, deviceName, client;
    std::function<std::optional<QString>()> machineId = []() -> std::optional<QString> {
        if (auto id = platform::machineId()) return QString::fromStdString(*id);
        return std::nullopt;
    };
    std::function<QString()> hostName = [] { return QSysInfo::machineHostName(); };
    std::function<std::optional<std::pair<QString, QString>>()> version =
        []() -> std::optional<std::pair<QString, QString>> {
        return std::make_pair(QString::fromLatin1(buildinfo::version), QString::fromLatin1(buildinfo::build));
    };
};

State& st() {
    static State s;
    return s;
}

// A UUID without its braces and dashes leaves 32 hexadecimal digits.
QString randomHex32() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).remove(u'-');
}

QString asciiOnly(QString s) {
    for (QChar& c : s)
        if (c.unicode() < 32 || c.unicode() > 126) c = u'?';
    return s;
}

// The random id stored under the key, made and stored on first use.
QCoro::Task<QString> storedId(Prefs* prefs, QString key) {
    QString id = prefs->getString(key).value_or(QString());
    // An empty stored text counts as missing and is replaced.
    if (id.isEmpty()) {
        id = randomHex32();
        auto storing = prefs->setString(key, id);
        // The id is handed out only after the store has answered, so a failed write ends init()
        // instead of yielding an id that would change on the next start.
        co_await storing;
    }
    co_return id;
}

}  // namespace

QString DeviceIdent::deviceId() {
    return st().deviceId;
}
QString DeviceIdent::installId() {
    return st().installId;
}
QString DeviceIdent::deviceName() {
    return st().deviceName;
}
QString DeviceIdent::client() {
    return st().client;
}

void DeviceIdent::setMachineIdSource(std::function<std::optional<QString>()> s) {
    st().machineId = std::move(s);
}
void DeviceIdent::setHostNameSource(std::function<QString()> s) {
    st().hostName = std::move(s);
}
void DeviceIdent::setVersionSource(std::function<std::optional<std::pair<QString, QString>>()> s) {
    st().version = std::move(s);
}

QCoro::Task<> DeviceIdent::init() {
    auto gettingPrefs = Prefs::instance();
    Prefs* prefs = co_await gettingPrefs;
    State& s = st();
    // Cleared so that a repeated init() can't keep an old id and skip the fallback below.
    s.deviceId.clear();
    const std::optional<QString> machine = s.machineId();
    if (machine && !machine->isEmpty()) {
        // The prefix goes into the hash, so the id differs from a plain hash of the machine id.
        // The first 32 of the 64 digits are kept.
        const QByteArray digest =
            QCryptographicHash::hash((productPrefix() + *machine).toUtf8(), QCryptographicHash::Sha256)
                .toHex();
        s.deviceId = QStringLiteral("win-") + QString::fromLatin1(digest.left(32));
    }
    const QString host = s.hostName();
    s.deviceName = host.isEmpty() ? QStringLiteral("Windows") : host + QStringLiteral(" (Windows)");
    // Without a machine id a random one from the preferences serves, and it carries no "win-"
    // prefix.
    if (s.deviceId.isEmpty()) {
        QCoro::Task<QString> reading = storedId(prefs, QStringLiteral("nuv-devid"));
        s.deviceId = co_await reading;
    }
    // The install id comes from the preferences alone, whatever the machine id is.
    QCoro::Task<QString> readingInstall = storedId(prefs, QStringLiteral("nuv-installid"));
    s.installId = co_await readingInstall;
    const auto ver = s.version().value_or(std::make_pair(QStringLiteral("1.0"), QStringLiteral("0")));
    const QString os = QSysInfo::prettyProductName() + u' ' + QSysInfo::kernelVersion();
    // Version 1.0, build 0 and host PC give "NUVClinic Windows 1.0(0) PC os" followed by the
    // system's name and kernel version.
    s.client = asciiOnly(QStringLiteral("NUVClinic Windows ") + ver.first + u'(' + ver.second +
                         QStringLiteral(") ") + host + QStringLiteral(" os") + os);
}
