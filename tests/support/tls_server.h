#pragma once
// An HTTPS server on loopback with a certificate made for the test: nobody vouches for it unless a
// test adds `certificate()` to the client's trusted authorities. Answers every path from a table of
// bodies (404 for others) and counts what it answered.
#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QSslCertificate>
#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <thread>

namespace httplib {
class SSLServer;
}

namespace testing_support {

class TlsServer {
  public:
    TlsServer();
    ~TlsServer();
    TlsServer(const TlsServer&) = delete;
    TlsServer& operator=(const TlsServer&) = delete;

    bool valid() const;
    // "https://127.0.0.1:<port>", without a trailing "/".
    QString baseUrl() const;
    QSslCertificate certificate() const;
    // The body of GET or POST requests of the path ("site/x.json", no leading "/"), status 200.
    void serve(const QString& path, const QByteArray& body);
    std::atomic<int> answered{0};

  private:
    QTemporaryDir dir_;
    QString certPath_;
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;
    mutable QMutex lock_;
    QHash<QString, QByteArray> bodies_;
};

}  // namespace testing_support
