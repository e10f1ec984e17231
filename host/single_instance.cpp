/*
 * Lets a lock file decide which process is first, and a local socket carry the hand-over. The
 * winner of the lock listens; a process that lost it connects, sends "show" and waits for "ok".
 * Both sides derive the socket's name from the same name and user id, so different users do not
 * meet.
 */
#include "single_instance.h"

#include <unistd.h>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {
QString runtimeDir() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    return dir;
}
}  // namespace

SingleInstance::SingleInstance(QString name, QObject* parent) : QObject(parent), name_(std::move(name)) {
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = server_.nextPendingConnection()) {
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                if (s->readAll().contains("show")) emit activationRequested();
                s->write("ok");
                s->flush();
                s->disconnectFromServer();
            });
            // Each connection serves one exchange, then frees itself once disconnected.
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        }
    });
}

SingleInstance::~SingleInstance() {
    server_.close();
}

QString SingleInstance::sessionName() const {
    return name_ + QStringLiteral("-") + QString::number(getuid());
}

bool SingleInstance::acquire() {
    sessionLock_ =
        std::make_unique<QLockFile>(QDir(runtimeDir()).filePath(sessionName() + QStringLiteral(".lock")));
    // Zero turns off expiry by age, so a long-running holder keeps its lock.
    sessionLock_->setStaleLockTime(0);
    const bool first = sessionLock_->tryLock(0);
    // The machine-wide lock mirrors the global mutex; whether it could be taken does not matter.
    globalLock_ = std::make_unique<QLockFile>(
        QDir(QDir::tempPath()).filePath(QStringLiteral("Global-") + name_ + QStringLiteral(".lock")));
    globalLock_->setStaleLockTime(0);
    globalLock_->tryLock(0);
    if (!first) return false;
    // A crashed instance can leave its socket file behind, which would make listen fail. Removing
    // it is right only after winning the lock, since otherwise it could belong to a running
    // instance.
    QLocalServer::removeServer(sessionName());
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    server_.listen(sessionName());
    return true;
}

bool SingleInstance::signalRunning(int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(sessionName());
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write("show");
    socket.flush();
    // The timeout applies separately to connecting and to the reply, so 2000 can mean about 4000
    // ms.
    socket.waitForReadyRead(timeoutMs);
    return socket.readAll() == "ok";
}
