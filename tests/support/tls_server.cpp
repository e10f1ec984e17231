/*
 * Runs a loopback HTTPS server on its own thread. The constructor has openssl write a key and a
 * one-day certificate into a temporary folder, builds the server from them and returns once it is
 * listening. Requests look up a table that tests fill through `serve`, so `lock_` guards it on
 * both sides. A test should check `valid()` first, since a failed certificate or bind shows only
 * there.
 */
#include "support/tls_server.h"

#include <httplib.h>

#include <QFile>
#include <QMutexLocker>
#include <QProcess>
#include <chrono>

namespace testing_support {

TlsServer::TlsServer() {
    certPath_ = dir_.filePath("cert.pem");
    const QString key = dir_.filePath("key.pem");
    QProcess openssl;
    openssl.start("openssl",
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", certPath_,
                   "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    openssl.waitForFinished(30000);
    server_ = std::make_unique<httplib::SSLServer>(certPath_.toUtf8().constData(), key.toUtf8().constData());
    const auto answer = [this](const httplib::Request& in, httplib::Response& out) {
        // Counted before the lookup, so a 404 counts too.
        ++answered;
        QMutexLocker hold(&lock_);
        // The table's keys have no leading "/": a request for "/site/x.json" finds "site/x.json".
        const QString path = QString::fromStdString(in.path).mid(1);
        const auto found = bodies_.constFind(path);
        if (found == bodies_.constEnd()) {
            out.status = 404;
            return;
        }
        out.set_content(found->toStdString(), "application/json");
    };
    server_->Get(R"(/.*)", answer);
    server_->Post(R"(/.*)", answer);
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (port_ > 0 && !server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TlsServer::~TlsServer() {
    // Stopping makes `listen_after_bind` return; without it the join would wait forever.
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

bool TlsServer::valid() const {
    return server_->is_valid() && port_ > 0;
}

QString TlsServer::baseUrl() const {
    return "https://127.0.0.1:" + QString::number(port_);
}

QSslCertificate TlsServer::certificate() const {
    QFile f(certPath_);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QSslCertificate(f.readAll(), QSsl::Pem);
}

void TlsServer::serve(const QString& path, const QByteArray& body) {
    QMutexLocker hold(&lock_);
    bodies_.insert(path, body);
}

}  // namespace testing_support
