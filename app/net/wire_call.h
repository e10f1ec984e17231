// WireCall: one HTTP/1.1 exchange of the clinic client, on sockets of its own.
//
// Qt's HTTP client decodes a chunked body on its own thread for as long as the socket holds bytes,
// so a sender that never pauses is read into memory without bound before any limit can be looked
// at. Here every byte of a reply passes a reader on the calling thread, through a socket buffer of
// fixed size, and the reader stops at the limit: memory stays bounded whatever the server sends.
#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <utility>

#include "app_export.h"

class QAbstractSocket;

struct WireRequest {
    QUrl url;
    // Sent in this order, after the Host line; Content-Length and Connection are the call's own.
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // A connection of its own, closed after the reply: a closed connection can then only mean this
    // request's, and nothing is ever sent twice on the call's own initiative.
    bool fresh = false;
    // The most body bytes taken; one more ends the call with tooLarge().
    qint64 limit = 0;
};

// Lives on the thread that starts it. Signals come from the event loop, never from start().
class NUV_APP_EXPORT WireCall : public QObject {
    Q_OBJECT
  public:
    explicit WireCall(WireRequest request, QObject* parent = nullptr);
    ~WireCall() override;

    void start();
    // Ends the call with OperationCanceledError; nothing once it has finished.
    void abort();

    bool isFinished() const { return finished_; }
    int status() const { return status_; }
    bool hasHeader(const QByteArray& name) const;
    // Every line of the header, in arrival order, joined by '\n'; the name in any case.
    QByteArray header(const QByteArray& name) const;
    const QByteArray& body() const { return body_; }
    QNetworkReply::NetworkError error() const { return error_; }
    QString errorString() const { return errorText_; }
    // The body ran past the limit, as announced or as received.
    bool tooLarge() const { return tooLarge_; }
    // The whole request left this side at least once.
    bool sent() const { return sent_; }
    // How many more times the request went out, on a new connection, because a kept connection
    // closed under it before any reply byte (the server may have read it each time).
    int resent() const { return resent_; }

    // Kept connections closed and forgotten (tests, and a change of server).
    static void dropKeptConnections();

  signals:
    void connecting();
    void requestSent();
    void headersRead();
    void finished();

  private:
    enum class Stage { Status, Headers, Sized, ChunkSize, ChunkData, ChunkEnd, Trailer, UntilClose, Done };

    void open();
    void send();
    void onBytesWritten(qint64 bytes);
    void onReadyRead();
    void onSocketError();
    void onDisconnected();
    // False when the call ended on these bytes.
    bool take(const QByteArray& bytes);
    bool takeLine(QByteArray& line);
    bool headersDone();
    bool appendBody(const char* data, qint64 size);
    void complete();
    void fail(QNetworkReply::NetworkError code, const QString& text);
    void release(bool keep);

    WireRequest request_;
    QPointer<QAbstractSocket> socket_;
    bool started_ = false;
    bool finished_ = false;
    bool reused_ = false;
    bool sent_ = false;
    bool anyReplyByte_ = false;
    bool tooLarge_ = false;
    int resent_ = 0;
    qint64 toWrite_ = 0;
    Stage stage_ = Stage::Status;
    QByteArray pending_;
    qint64 headerBytes_ = 0;
    qint64 remaining_ = 0;
    bool keepAlive_ = true;
    int status_ = 0;
    QList<std::pair<QByteArray, QByteArray>> headers_;
    QByteArray body_;
    QNetworkReply::NetworkError error_ = QNetworkReply::NoError;
    QString errorText_;
};
