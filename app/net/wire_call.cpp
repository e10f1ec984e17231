/*
 * Sends one HTTP/1.1 POST over a socket and parses the reply while it arrives. start() takes a
 * kept connection or has open() make one, and send() writes the request. onReadyRead() feeds
 * take(), which gives lines to takeLine() and body bytes to appendBody(), with stage_ saying what
 * is expected next. A call ends through complete() or fail(), the first of which wins, and
 * finished() follows from the event loop. Idle connections sit in one map shared by all calls
 * without a lock, so calls belong on one thread.
 */
#include "net/wire_call.h"

#include <QHash>
#include <QMetaObject>
#include <QSslSocket>
#include <QTcpSocket>

namespace {

// The socket's own buffer: the most a reply can hold in memory beyond what the reader took.
constexpr qint64 kWireSocketBuffer = 64 * 1024;
// A status, header or chunk-size line, and the whole head of a reply.
constexpr qsizetype kWireLineMax = 16 * 1024;
// Counts interim replies, the real head and the trailers together, as the counter is not reset
// between them.
constexpr qint64 kWireHeadMax = 256 * 1024;
// As many as Qt's client kept per server.
constexpr int kWireKeptPerOrigin = 6;

// A connection kept for the next request, and the watcher that forgets it when the server closes it
// or sends something unasked.
struct KeptConnection {
    // Turns null if the socket is deleted elsewhere, so users of the list must check it.
    QPointer<QAbstractSocket> socket;
    QObject* watcher = nullptr;
};

// Idle connections by origin; one that a call is using is not in here.
QHash<QString, QList<KeptConnection>>& keptConnections() {
    static QHash<QString, QList<KeptConnection>> kept;
    return kept;
}

// Scheme and host are lower-cased and the default port is filled in, so a URL that names port 443
// and one that leaves it out share their https connections.
QString wireOriginOf(const QUrl& url) {
    const bool tls = url.scheme().compare(u"https", Qt::CaseInsensitive) == 0;
    return url.scheme().toLower() + QStringLiteral("://") + url.host().toLower() + u':' +
           QString::number(url.port(tls ? 443 : 80));
}

// The signals are cut first, so that abort() can't call back into a handler. Deletion is deferred
// because this may run inside one of the socket's own signals. Null is accepted, as the list's
// pointers may have become null.
void wireDiscard(QAbstractSocket* socket) {
    if (!socket) return;
    QObject::disconnect(socket, nullptr, nullptr, nullptr);
    socket->abort();
    socket->deleteLater();
}

// The kept connection for the origin that is still open and silent, or null.
QAbstractSocket* wireTakeKept(const QString& origin) {
    QList<KeptConnection>& list = keptConnections()[origin];
    while (!list.isEmpty()) {
        // The connection kept last is tried first, having been idle for the shortest time.
        const KeptConnection kept = list.takeLast();
        // Deleting the watcher cuts its three connections, so the next reply on this socket won't
        // be taken for unasked data.
        delete kept.watcher;
        QAbstractSocket* socket = kept.socket.data();
        // Bytes already waiting would be read as the start of the next reply, so such a socket is
        // discarded and the next one tried.
        if (socket && socket->state() == QAbstractSocket::ConnectedState && socket->bytesAvailable() == 0)
            return socket;
        wireDiscard(socket);
    }
    return nullptr;
}

// Finds the entry by its watcher, which is unique to it and still valid when the socket pointer
// has gone null.
void wireForget(const QString& origin, QObject* watcher) {
    QList<KeptConnection>& list = keptConnections()[origin];
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].watcher != watcher) continue;
        wireDiscard(list[i].socket.data());
        list.removeAt(i);
        // Deferred, since this runs inside a slot that belongs to the watcher.
        watcher->deleteLater();
        return;
    }
}

void wireKeep(const QString& origin, QAbstractSocket* socket) {
    QList<KeptConnection>& list = keptConnections()[origin];
    // When the list is full, the connection just finished is closed and the older ones stay.
    if (list.size() >= kWireKeptPerOrigin) {
        wireDiscard(socket);
        return;
    }
    // Serves as the receiver of all three connections, so deleting this one object ends them
    // together. It has no parent; the code that removes the list entry must delete it.
    auto* watcher = new QObject();
    const auto forget = [origin, watcher] { wireForget(origin, watcher); };
    QObject::connect(socket, &QAbstractSocket::readyRead, watcher, forget);
    QObject::connect(socket, &QAbstractSocket::disconnected, watcher, forget);
    QObject::connect(socket, &QAbstractSocket::errorOccurred, watcher, forget);
    list.append({socket, watcher});
}

// Translates socket errors into the codes callers know from Qt's network replies. Three TLS errors
// share one code, and whatever is not listed becomes UnknownNetworkError.
QNetworkReply::NetworkError wireCodeOf(QAbstractSocket::SocketError error) {
    switch (error) {
        case QAbstractSocket::ConnectionRefusedError:
            return QNetworkReply::ConnectionRefusedError;
        case QAbstractSocket::RemoteHostClosedError:
            return QNetworkReply::RemoteHostClosedError;
        case QAbstractSocket::HostNotFoundError:
            return QNetworkReply::HostNotFoundError;
        case QAbstractSocket::SocketTimeoutError:
            return QNetworkReply::TimeoutError;
        case QAbstractSocket::SslHandshakeFailedError:
        case QAbstractSocket::SslInternalError:
        case QAbstractSocket::SslInvalidUserDataError:
            return QNetworkReply::SslHandshakeFailedError;
        case QAbstractSocket::ProxyConnectionRefusedError:
            return QNetworkReply::ProxyConnectionRefusedError;
        case QAbstractSocket::ProxyConnectionClosedError:
            return QNetworkReply::ProxyConnectionClosedError;
        case QAbstractSocket::ProxyNotFoundError:
            return QNetworkReply::ProxyNotFoundError;
        case QAbstractSocket::ProxyConnectionTimeoutError:
            return QNetworkReply::ProxyTimeoutError;
        case QAbstractSocket::ProxyAuthenticationRequiredError:
            return QNetworkReply::ProxyAuthenticationRequiredError;
        default:
            return QNetworkReply::UnknownNetworkError;
    }
}

// A header value never breaks its line, whatever a server put into a cookie.
QByteArray wireOneLine(QByteArray value) {
    value.replace('\r', ' ');
    value.replace('\n', ' ');
    return value;
}

// Looks for one word in a comma-separated header, ignoring case and surrounding spaces: "Upgrade,
// Close" contains "close".
bool wireHasToken(const QByteArray& list, const char* token) {
    for (const QByteArray& part : list.split(','))
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// A whole decimal number of at most 18 digits, else -1.
qint64 wireDecimal(const QByteArray& text) {
    const QByteArray digits = text.trimmed();
    // A qint64 holds every number of 18 digits, so the sum below can't overflow.
    if (digits.isEmpty() || digits.size() > 18) return -1;
    qint64 value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The size of a chunk (hexadecimal, extensions after ';' ignored), else -1.
qint64 wireChunkSize(const QByteArray& line) {
    const qsizetype semicolon = line.indexOf(';');
    const QByteArray digits = (semicolon < 0 ? line : line.left(semicolon)).trimmed();
    // Fifteen hexadecimal digits are 60 bits, which fit a qint64. For example "1a;x=1" is cut to
    // "1a" and gives 1 * 16 + 10 = 26.
    if (digits.isEmpty() || digits.size() > 15) return -1;
    qint64 value = 0;
    for (const char c : digits) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return -1;
        value = value * 16 + d;
    }
    return value;
}

}  // namespace

WireCall::WireCall(WireRequest request, QObject* parent) : QObject(parent), request_(std::move(request)) {}

// Destroying an unfinished call closes its connection, and finished() is not emitted.
WireCall::~WireCall() {
    release(false);
}

// Closes the idle connections only; a call under way holds its socket outside the map and goes on.
void WireCall::dropKeptConnections() {
    for (QList<KeptConnection>& list : keptConnections()) {
        for (const KeptConnection& kept : list) {
            // The watcher goes first, so closing the socket can't start wireForget() while the
            // list is being walked.
            delete kept.watcher;
            wireDiscard(kept.socket.data());
        }
    }
    keptConnections().clear();
}

// Tells a header with an empty value from a missing one, which header() can't, as it returns an
// empty text for both.
bool WireCall::hasHeader(const QByteArray& name) const {
    for (const auto& [key, value] : headers_)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QByteArray WireCall::header(const QByteArray& name) const {
    QByteArray out;
    bool first = true;
    for (const auto& [key, value] : headers_) {
        if (key.compare(name, Qt::CaseInsensitive) != 0) continue;
        // Repeated headers are joined by a line feed, which can't occur inside a value because
        // replies are split at it. headersDone() relies on this to compare several Content-Length
        // values.
        if (!first) out += '\n';
        out += value;
        first = false;
    }
    return out;
}

void WireCall::start() {
    // A call runs once; a second start() does nothing.
    if (started_) return;
    started_ = true;
    // A fresh request neither takes a kept connection nor, in complete(), leaves one behind.
    if (!request_.fresh) {
        if (QAbstractSocket* kept = wireTakeKept(wireOriginOf(request_.url))) {
            socket_ = kept;
            reused_ = true;
            connect(socket_, &QAbstractSocket::bytesWritten, this, &WireCall::onBytesWritten);
            connect(socket_, &QAbstractSocket::readyRead, this, &WireCall::onReadyRead);
            connect(socket_, &QAbstractSocket::errorOccurred, this, &WireCall::onSocketError);
            connect(socket_, &QAbstractSocket::disconnected, this, &WireCall::onDisconnected);
            // Sent directly, as a kept socket is already connected and will not signal that again.
            send();
            return;
        }
    }
    open();
}

// Makes a new connection, either from start() or when onSocketError() repeats a request.
void WireCall::open() {
    const bool tls = request_.url.scheme().compare(u"https", Qt::CaseInsensitive) == 0;
    const quint16 port = static_cast<quint16>(request_.url.port(tls ? 443 : 80));
    QAbstractSocket* socket = nullptr;
    if (tls) {
        auto* ssl = new QSslSocket();
        // With TLS the request waits for the end of the handshake; writing on the plain connected
        // signal would be too early.
        connect(ssl, &QSslSocket::encrypted, this, &WireCall::send);
        socket = ssl;
    } else {
        socket = new QTcpSocket();
        connect(socket, &QAbstractSocket::connected, this, &WireCall::send);
    }
    socket_ = socket;
    // Bounds the memory a fast server can fill before onReadyRead() takes the bytes.
    socket->setReadBufferSize(kWireSocketBuffer);
    connect(socket, &QAbstractSocket::bytesWritten, this, &WireCall::onBytesWritten);
    connect(socket, &QAbstractSocket::readyRead, this, &WireCall::onReadyRead);
    connect(socket, &QAbstractSocket::errorOccurred, this, &WireCall::onSocketError);
    connect(socket, &QAbstractSocket::disconnected, this, &WireCall::onDisconnected);
    // Emitted for new connections only, so a call on a kept one goes ahead without it.
    emit connecting();
    if (tls)
        static_cast<QSslSocket*>(socket)->connectToHostEncrypted(request_.url.host(), port);
    else
        socket->connectToHost(request_.url.host(), port);
}

void WireCall::send() {
    // The call may have ended while the connection was being made.
    if (finished_ || !socket_) return;
    QByteArray target = request_.url.path(QUrl::FullyEncoded).toLatin1();
    // The request line needs a path, so an empty one becomes "/". Path "/a" with query "b=1" gives
    // "/a?b=1".
    if (target.isEmpty()) target = "/";
    if (request_.url.hasQuery()) target += '?' + request_.url.query(QUrl::FullyEncoded).toLatin1();
    // User name and password in the URL are left out of the Host header.
    QByteArray head = "POST " + target + " HTTP/1.1\r\nHost: " +
                      request_.url.authority(QUrl::RemoveUserInfo | QUrl::FullyEncoded).toLatin1() + "\r\n";
    for (const auto& [name, value] : request_.headers) head += name + ": " + wireOneLine(value) + "\r\n";
    // Sent for an empty body too, as 0, so the server knows where the request ends.
    head += "Content-Length: " + QByteArray::number(request_.body.size()) + "\r\n";
    if (request_.fresh) head += "Connection: close\r\n";
    head += "\r\n";
    // Set before writing, because onBytesWritten() subtracts from it and may run as early as the
    // flush below.
    toWrite_ = head.size() + request_.body.size();
    socket_->write(head);
    socket_->write(request_.body);
    // Out now, not when the thread next polls its sockets: a repaint queued meanwhile would hold the
    // request back for as long as it paints.
    socket_->flush();
}

// The socket reports its progress in pieces. With 1200 bytes to write, reports of 700 and 500
// leave 500 and then 0, and only then is requestSent() emitted, once per connection.
void WireCall::onBytesWritten(qint64 bytes) {
    toWrite_ -= bytes;
    if (toWrite_ > 0 || sent_ || finished_) return;
    sent_ = true;
    emit requestSent();
}

void WireCall::onReadyRead() {
    // The socket holds at most its buffer; what arrives meanwhile waits in the system's buffers, so
    // the sender is slowed to the pace of this reader.
    while (!finished_ && socket_ && socket_->bytesAvailable() > 0) {
        const QByteArray bytes = socket_->read(kWireSocketBuffer);
        // When take() returns false the call is over and may even have been deleted, so no member
        // is touched after it.
        if (bytes.isEmpty() || !take(bytes)) return;
    }
}

void WireCall::onDisconnected() {
    if (finished_) return;
    // A reply without a stated length ends when the server closes. At any other stage a close
    // before the end is an error.
    if (stage_ == Stage::UntilClose) {
        complete();
        return;
    }
    onSocketError();
}

void WireCall::onSocketError() {
    if (finished_ || !socket_) return;
    const QAbstractSocket::SocketError error = socket_->error();
    if (stage_ == Stage::UntilClose && (error == QAbstractSocket::RemoteHostClosedError ||
                                        socket_->state() != QAbstractSocket::ConnectedState)) {
        // The last bytes may still be in the socket's buffer; they are read before the reply
        // counts as complete, and reading them may itself end the call.
        onReadyRead();
        if (!finished_) complete();
        return;
    }
    if (reused_ && !anyReplyByte_ && resent_ == 0) {
        // The server closed the kept connection while the request was on its way: the race of every
        // persistent connection. Once more on a connection of its own; the first may have been read.
        if (sent_ || toWrite_ > 0) ++resent_;
        // The old socket is unhooked before its successor is made, so its late signals can't
        // disturb the second attempt. With reused_ cleared, a further failure goes to the caller.
        release(false);
        reused_ = false;
        sent_ = false;
        toWrite_ = 0;
        open();
        return;
    }
    // Read before fail(), which lets go of the socket.
    const QString text = socket_->errorString();
    // onDisconnected() also leads here, with no socket error set; such a close is reported as one
    // by the server.
    fail(error == QAbstractSocket::UnknownSocketError && socket_->state() != QAbstractSocket::ConnectedState
             ? QNetworkReply::RemoteHostClosedError
             : wireCodeOf(error),
         text);
}

// Handles one line without its line feed and moves to the next stage. False means the call has
// ended and the caller must stop at once.
bool WireCall::takeLine(QByteArray& line) {
    // Lines that end in a bare line feed are accepted as well.
    if (line.endsWith('\r')) line.chop(1);
    if (stage_ == Stage::Status || stage_ == Stage::Headers || stage_ == Stage::Trailer)
        headerBytes_ += line.size() + 2;
    if (headerBytes_ > kWireHeadMax) {
        fail(QNetworkReply::ProtocolFailure, QStringLiteral("reply head too long"));
        return false;
    }
    switch (stage_) {
        case Stage::Status: {
            // "HTTP/1.1 200 OK"
            if (line.size() < 12 || !line.startsWith("HTTP/1.") || line[8] != ' ') {
                fail(QNetworkReply::ProtocolFailure, QStringLiteral("not an HTTP reply"));
                return false;
            }
            const qint64 code = wireDecimal(line.mid(9, 3));
            // The lower bound also catches -1 from wireDecimal() and a code with a blank in it:
            // "20 " is trimmed to 20.
            if (code < 100 || code > 999 || (line.size() > 12 && line[12] != ' ')) {
                fail(QNetworkReply::ProtocolFailure, QStringLiteral("not an HTTP reply"));
                return false;
            }
            status_ = static_cast<int>(code);
            // HTTP/1.0 servers close after a reply unless agreed otherwise, so the connection is
            // not kept.
            if (line[7] == '0') keepAlive_ = false;
            // Drops the headers of an interim reply, so that only those of the final one remain.
            headers_.clear();
            stage_ = Stage::Headers;
            return true;
        }
        case Stage::Headers: {
            if (line.isEmpty()) return headersDone();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) {
                fail(QNetworkReply::ProtocolFailure, QStringLiteral("bad reply header"));
                return false;
            }
            headers_.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            return true;
        }
        case Stage::ChunkSize: {
            const qint64 size = wireChunkSize(line);
            if (size < 0) {
                fail(QNetworkReply::ProtocolFailure, QStringLiteral("bad chunk"));
                return false;
            }
            // A size of 0 marks the last chunk. Trailer lines may follow; they are skipped up to
            // an empty line.
            if (size == 0) {
                stage_ = Stage::Trailer;
                return true;
            }
            // Checked before the data arrives, and by subtraction so that a huge size can't
            // overflow a sum. With a limit of 1000 and 900 bytes held, 100 more pass and 101 fail.
            if (size > request_.limit - body_.size()) {
                tooLarge_ = true;
                fail(QNetworkReply::OperationCanceledError, QStringLiteral("reply too large"));
                return false;
            }
            remaining_ = size;
            stage_ = Stage::ChunkData;
            return true;
        }
        // The data of a chunk is followed by a line end of its own, seen here as an empty line.
        case Stage::ChunkEnd:
            if (!line.isEmpty()) {
                fail(QNetworkReply::ProtocolFailure, QStringLiteral("bad chunk"));
                return false;
            }
            stage_ = Stage::ChunkSize;
            return true;
        case Stage::Trailer:
            if (line.isEmpty()) complete();
            return true;
        default:
            return true;
    }
}

bool WireCall::headersDone() {
    if (status_ < 200) {
        // An interim reply (100 Continue and the like); the real one follows.
        stage_ = Stage::Status;
        return true;
    }
    if (wireHasToken(header("Connection"), "close")) keepAlive_ = false;
    // A listener may delete or abort this call from headersRead(). The guard notices the deletion,
    // and false then travels up through takeLine() and take() without touching a member.
    QPointer<WireCall> self(this);
    emit headersRead();
    if (!self || finished_) return false;
    // These replies have no body, whatever length their headers state.
    if (status_ == 204 || status_ == 304) {
        complete();
        return true;
    }
    // Looked at before Content-Length, which is ignored when both are present. Only the last
    // coding tells how the body ends: "gzip, chunked" is read in chunks.
    if (hasHeader("Transfer-Encoding")) {
        const QList<QByteArray> codings = header("Transfer-Encoding").split(',');
        if (codings.last().trimmed().compare("chunked", Qt::CaseInsensitive) == 0) {
            stage_ = Stage::ChunkSize;
            return true;
        }
        keepAlive_ = false;
        stage_ = Stage::UntilClose;
        return true;
    }
    if (hasHeader("Content-Length")) {
        const QList<QByteArray> lengths = header("Content-Length").split('\n');
        const qint64 length = wireDecimal(lengths.first());
        // Repeated lengths must agree: 5 and 5 pass, 5 and 6 fail. The first is checked as well,
        // which catches a value that is no number.
        for (const QByteArray& other : lengths) {
            if (length < 0 || wireDecimal(other) != length) {
                fail(QNetworkReply::ProtocolFailure, QStringLiteral("bad reply length"));
                return false;
            }
        }
        if (length > request_.limit) {
            tooLarge_ = true;
            fail(QNetworkReply::OperationCanceledError, QStringLiteral("reply too large"));
            return false;
        }
        // Completed here because take() ends a sized body only after receiving bytes, and none
        // will come.
        if (length == 0) {
            complete();
            return true;
        }
        remaining_ = length;
        stage_ = Stage::Sized;
        return true;
    }
    // With neither header only the close marks the end, so there is no connection left to keep.
    keepAlive_ = false;
    stage_ = Stage::UntilClose;
    return true;
}

// The last guard on the reply's size, and the only one for a body read until the close, whose
// length is not known beforehand.
bool WireCall::appendBody(const char* data, qint64 size) {
    if (size > request_.limit - body_.size()) {
        tooLarge_ = true;
        fail(QNetworkReply::OperationCanceledError, QStringLiteral("reply too large"));
        return false;
    }
    body_.append(data, size);
    return true;
}

// Works through one block of received bytes, which may hold several lines and body parts or only a
// piece of one. True means that more input is welcome.
bool WireCall::take(const QByteArray& bytes) {
    anyReplyByte_ = true;
    qsizetype at = 0;
    while (at < bytes.size() && !finished_) {
        switch (stage_) {
            case Stage::Sized:
            case Stage::ChunkData: {
                // Takes no more than the part still lacks: with 10 bytes missing and 4 at hand it
                // takes 4 and leaves 6 for the next block.
                const qint64 n = std::min<qint64>(remaining_, bytes.size() - at);
                if (!appendBody(bytes.constData() + at, n)) return false;
                at += n;
                remaining_ -= n;
                if (remaining_ == 0) {
                    if (stage_ == Stage::Sized)
                        complete();
                    else
                        stage_ = Stage::ChunkEnd;
                }
                break;
            }
            case Stage::UntilClose:
                if (!appendBody(bytes.constData() + at, bytes.size() - at)) return false;
                at = bytes.size();
                break;
            case Stage::Done:
                at = bytes.size();
                break;
            default: {
                const qsizetype newline = bytes.indexOf('\n', at);
                if (newline < 0) {
                    // A line may be split between reads: "HTTP/1.1 20" waits here until "0 OK" and
                    // the line feed arrive. The limit stops a line that never ends.
                    pending_.append(bytes.constData() + at, bytes.size() - at);
                    if (pending_.size() > kWireLineMax) {
                        fail(QNetworkReply::ProtocolFailure, QStringLiteral("reply line too long"));
                        return false;
                    }
                    return true;
                }
                QByteArray line = pending_ + bytes.mid(at, newline - at);
                pending_.clear();
                at = newline + 1;
                // Checked again, as the kept piece and the new one may exceed the limit only
                // together.
                if (line.size() > kWireLineMax) {
                    fail(QNetworkReply::ProtocolFailure, QStringLiteral("reply line too long"));
                    return false;
                }
                if (!takeLine(line)) return false;
                break;
            }
        }
    }
    // Bytes after the end of the reply were never asked for: the connection is not kept.
    if (finished_ && at < bytes.size()) keepAlive_ = false;
    return !finished_;
}

// Marks success at once, so later socket signals and abort() have no effect, but leaves the socket
// attached until the queued step.
void WireCall::complete() {
    if (finished_) return;
    stage_ = Stage::Done;
    finished_ = true;
    // Released from the event loop, once the reader has seen whether more bytes followed the reply.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Kept only when both sides allow it, the socket is still open and no byte is left
            // over. This comes before finished(), so a request started by a listener can already
            // use the connection.
            release(keepAlive_ && !request_.fresh && pending_.isEmpty() && socket_ &&
                    socket_->state() == QAbstractSocket::ConnectedState && socket_->bytesAvailable() == 0);
            emit finished();
        },
        Qt::QueuedConnection);
}

// Records the first error, closes the connection at once and announces the end later. After an
// earlier end it does nothing, so a result can't be replaced.
void WireCall::fail(QNetworkReply::NetworkError code, const QString& text) {
    if (finished_) return;
    error_ = code;
    errorText_ = text;
    release(false);
    finished_ = true;
    // From the event loop: a caller aborting from inside a timer's signal must not be resumed there.
    QMetaObject::invokeMethod(this, &WireCall::finished, Qt::QueuedConnection);
}

// Ends the call as a failure; finished() still follows, from the event loop.
void WireCall::abort() {
    fail(QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled"));
}

void WireCall::release(bool keep) {
    QAbstractSocket* socket = socket_.data();
    // Cleared first, so a second release finds nothing to do.
    socket_.clear();
    if (!socket) return;
    // Must come before the socket is kept, or this call would go on hearing signals that belong to
    // the next one.
    disconnect(socket, nullptr, this, nullptr);
    if (keep)
        wireKeep(wireOriginOf(request_.url), socket);
    else
        wireDiscard(socket);
}
