// The HTTP/1.1 reader under the clinic client, against a loopback server that answers each request
// with the bytes a case scripts: framing, limits, malformed replies and kept connections.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <chrono>
#include <thread>

#include "net/wire_call.h"
#include "support/async.h"
#include "support/clinic_server.h"

namespace {

using testing_support::waitUntil;

// Answers the n-th request it reads (over all connections) with replies[n]; an empty reply closes
// the connection instead of answering, and so does every reply when `closeAfter` is set.
class ScriptedServer {
  public:
    // The server lives on the test's own thread, so it accepts and answers only while that thread
    // runs events, as it does inside `waitUntil`. The handlers capture `this`, so the object must
    // stay where it was built.
    explicit ScriptedServer(QList<QByteArray> replies, bool closeAfter = false)
        : replies_(std::move(replies)), closeAfter_(closeAfter) {
        // Port 0 lets the system pick a free port; `url` reads the chosen one back.
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                ++connections;
                // Bytes are gathered per connection, since a request may arrive in several pieces.
                // The buffer is freed together with its socket.
                auto* seen = new QByteArray();
                QObject::connect(socket, &QObject::destroyed, [seen] { delete seen; });
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket, seen] {
                    *seen += socket->readAll();
                    // One read may bring more than one request, so the loop goes on until what is
                    // left is incomplete.
                    for (;;) {
                        const qsizetype end = seen->indexOf("\r\n\r\n");
                        if (end < 0) return;
                        const QByteArray head = seen->left(end);
                        qsizetype length = 0;
                        // The 15 characters skipped are "content-length:" itself, and trimming
                        // also removes the carriage return left by splitting at the line feed. A
                        // request without this header counts as having no body.
                        for (const QByteArray& line : head.split('\n'))
                            if (line.toLower().startsWith("content-length:"))
                                length = line.mid(15).trimmed().toLongLong();
                        // The 4 is the blank line that ends the head. With a head of 100 bytes and
                        // the body "ping", the request is complete at 108 bytes; until then the
                        // next read carries on.
                        if (seen->size() < end + 4 + length) return;
                        heads << head;
                        // Only this request is taken out, so the start of a following one stays in
                        // the buffer.
                        seen->remove(0, end + 4 + length);
                        // Past the end of the script the reply is empty, which closes the
                        // connection just like a scripted empty one.
                        const QByteArray reply =
                            answered < replies_.size() ? replies_[answered] : QByteArray();
                        // Requests that are read but closed without a reply are counted too; the
                        // resend test relies on this.
                        ++answered;
                        if (reply.isEmpty()) {
                            socket->disconnectFromHost();
                            return;
                        }
                        socket->write(reply);
                        // Qt sends what is still waiting to be written before it closes the
                        // socket, so the reply goes out whole.
                        if (closeAfter_) socket->disconnectFromHost();
                    }
                });
            }
        });
    }
    QUrl url() const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/Med/Ping").arg(server_.serverPort()));
    }

    int connections = 0;
    int answered = 0;
    QList<QByteArray> heads;

  private:
    QTcpServer server_;
    QList<QByteArray> replies_;
    bool closeAfter_;
};

// A copy of what a call ended with, readable after the `WireCall` itself is gone.
struct Outcome {
    bool finished = false;
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    bool tooLarge = false;
    int resent = 0;
    QByteArray cookies;
};

// Runs one request from start to end. `fresh` asks for a connection of its own, and `limit` is the
// largest body accepted, in bytes.
Outcome call(const QUrl& url, bool fresh = false, qint64 limit = 1024 * 1024) {
    WireRequest request;
    request.url = url;
    request.headers = {{"content-type", "text/plain"}};
    request.body = "ping";
    request.fresh = fresh;
    request.limit = limit;
    WireCall wire(request);
    bool ended = false;
    // Connected before `start`, so the end of the call cannot be missed.
    QObject::connect(&wire, &WireCall::finished, [&ended] { ended = true; });
    wire.start();
    Outcome out;
    // This wait also drives a `ScriptedServer` on the same thread; without it neither side would
    // move.
    out.finished = waitUntil([&ended] { return ended; });
    out.status = wire.status();
    out.body = wire.body();
    out.error = wire.error();
    out.tooLarge = wire.tooLarge();
    out.resent = wire.resent();
    out.cookies = wire.header("set-cookie");
    return out;
}

// Kept connections outlast a single call, and tests that count connections depend on starting with
// none. They are dropped before and after each test so that none leads to a server that is gone.
class WireCallTest : public ::testing::Test {
  protected:
    void SetUp() override { WireCall::dropKeptConnections(); }
    void TearDown() override { WireCall::dropKeptConnections(); }
};

TEST_F(WireCallTest, RepliesAreReadByTheirFraming) {
    struct Case {
        const char* name;
        QByteArray reply;
        int status;
        QByteArray body;
    };
    // In the chunked case the sizes 5 and 6 give the 11 bytes of "hello world", while the
    // extension and the trailer leave no trace in the body. The interim 100 reply is passed over,
    // and the status is that of the 201 behind it.
    const QList<Case> cases{
        {"announced length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", 200, "hello"},
        {"chunks with an extension and a trailer",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=1\r\nhello\r\n6\r\n world\r\n0\r\nX-T: "
         "1\r\n\r\n",
         200, "hello world"},
        {"to the end of the connection", "HTTP/1.0 200 OK\r\n\r\nuntil the end", 200, "until the end"},
        {"an interim reply first",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\nok", 201, "ok"},
        {"no body", "HTTP/1.1 204 No Content\r\n\r\n", 204, ""},
        {"bare line ends", "HTTP/1.1 200 OK\nContent-Length: 3\n\nabc", 200, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A reply read to the end of its connection ends when the server closes it.
        ScriptedServer server({c.reply}, true);
        const Outcome out = call(server.url());
        ASSERT_TRUE(out.finished);
        EXPECT_EQ(out.error, QNetworkReply::NoError);
        EXPECT_EQ(out.status, c.status);
        EXPECT_EQ(out.body, c.body);
        // The next case has a server of its own, so nothing may be left over from this one.
        WireCall::dropKeptConnections();
    }
}

TEST_F(WireCallTest, MalformedOrOversizedRepliesFailWithoutReadingOn) {
    struct Case {
        const char* name;
        QByteArray reply;
        QNetworkReply::NetworkError error;
        bool tooLarge;
    };
    // The line is properly ended and the rest of the reply is well formed, so it is the length of
    // over 17 KiB that has to be refused.
    const QByteArray longHeader = "X-Long: " + QByteArray(17 * 1024, 'a') + "\r\n";
    // The size cases sit right at the limit of 1024. Chunk sizes are hexadecimal, so 400 is 1024
    // bytes and fills the limit exactly; the one-byte chunk after it goes over. An announced
    // length of 1025 is refused though no body byte follows.
    const QList<Case> cases{
        {"not HTTP", "hello there\r\n\r\n", QNetworkReply::ProtocolFailure, false},
        {"a chunk size that is no number",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n0\r\n\r\n",
         QNetworkReply::ProtocolFailure, false},
        {"a chunk without its line end",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nokXX\r\n0\r\n\r\n",
         QNetworkReply::ProtocolFailure, false},
        {"a header line without end", "HTTP/1.1 200 OK\r\n" + longHeader + "\r\n",
         QNetworkReply::ProtocolFailure, false},
        {"two lengths that differ", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nabc",
         QNetworkReply::ProtocolFailure, false},
        {"a length past the limit", "HTTP/1.1 200 OK\r\nContent-Length: 1025\r\n\r\n",
         QNetworkReply::OperationCanceledError, true},
        {"chunks past the limit",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n400\r\n" + QByteArray(1024, 'x') +
             "\r\n1\r\nx\r\n0\r\n\r\n",
         QNetworkReply::OperationCanceledError, true},
        {"a body to the end past the limit", "HTTP/1.0 200 OK\r\n\r\n" + QByteArray(1025, 'x'),
         QNetworkReply::OperationCanceledError, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server({c.reply}, true);
        const Outcome out = call(server.url(), false, 1024);
        ASSERT_TRUE(out.finished);
        EXPECT_EQ(out.error, c.error);
        EXPECT_EQ(out.tooLarge, c.tooLarge);
        // Even when a reply is refused for its size, no more than the limit may be handed over.
        EXPECT_LE(out.body.size(), 1024);
    }
}

TEST_F(WireCallTest, ARepeatedHeaderKeepsEveryLineInOrder) {
    // Another header stands between the two cookies, so lines of one name must be joined even when
    // they are not neighbours. They are joined by a line feed because a cookie may itself contain
    // a comma, as in an expiry date.
    ScriptedServer server(
        {"HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nContent-Length: 0\r\nSet-Cookie: b=2\r\n\r\n"});
    const Outcome out = call(server.url());
    EXPECT_EQ(out.cookies, "a=1\nb=2");
}

TEST_F(WireCallTest, AConnectionIsKeptForTheNextRequestUnlessOneOfItsOwnWasAsked) {
    const QByteArray ok = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    ScriptedServer server({ok, ok, ok, ok});
    EXPECT_EQ(call(server.url()).body, "ok");
    EXPECT_EQ(call(server.url()).body, "ok");
    // Two requests over one connection show that the second call used the one kept by the first.
    EXPECT_EQ(server.connections, 1);
    EXPECT_FALSE(server.heads.last().contains("Connection: close"));
    // A request of its own goes on a new connection, says so, and leaves nothing kept.
    EXPECT_EQ(call(server.url(), true).body, "ok");
    EXPECT_EQ(server.connections, 2);
    EXPECT_TRUE(server.heads.last().contains("Connection: close"));
    // The request line comes first and Host directly after it.
    EXPECT_TRUE(server.heads.last().startsWith("POST /Med/Ping HTTP/1.1\r\nHost: 127.0.0.1:"));
}

TEST_F(WireCallTest, AKeptConnectionClosedUnderARequestSendsItOnceMoreOnANewOne) {
    const QByteArray ok = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    // The second request is read on the kept connection, which the server then closes unanswered.
    ScriptedServer server({ok, QByteArray(), ok});
    EXPECT_EQ(call(server.url()).body, "ok");
    const Outcome second = call(server.url());
    EXPECT_EQ(second.error, QNetworkReply::NoError);
    EXPECT_EQ(second.body, "ok");
    EXPECT_EQ(second.resent, 1);
    // The three requests read are the first, the one closed without a reply and its resend; the
    // resend accounts for the second connection.
    EXPECT_EQ(server.answered, 3);
    EXPECT_EQ(server.connections, 2);

    // On a new connection nothing is sent again: the failure goes to the caller.
    ScriptedServer closing({QByteArray()});
    // This server has a port of its own, so the connection kept for the other one cannot serve
    // here.
    const Outcome lone = call(closing.url());
    EXPECT_EQ(lone.error, QNetworkReply::RemoteHostClosedError);
    EXPECT_EQ(lone.resent, 0);
    EXPECT_EQ(closing.answered, 1);
}

TEST_F(WireCallTest, AnAbortEndsTheCallFromTheEventLoop) {
    ScriptedServer silent({});
    WireRequest request;
    request.url = silent.url();
    request.limit = 1024;
    WireCall wire(request);
    bool ended = false;
    QObject::connect(&wire, &WireCall::finished, [&ended] { ended = true; });
    wire.start();
    // The abort should meet a call that is under way, so the connection has to reach the server
    // first.
    waitUntil([&silent] { return silent.connections > 0; });
    wire.abort();
    // The call counts as finished at once, but the signal waits for the event loop. The caller of
    // `abort` is therefore not re-entered from within it, and anyone listening for `finished` must
    // let events run.
    EXPECT_TRUE(wire.isFinished());
    EXPECT_FALSE(ended);
    EXPECT_TRUE(waitUntil([&ended] { return ended; }));
    EXPECT_EQ(wire.error(), QNetworkReply::OperationCanceledError);
}

TEST_F(WireCallTest, ARequestOnAKeptConnectionLeavesAsItStartsNotWhenTheThreadNextWaits) {
    // A server on threads of its own: it reads what is sent while this thread runs no event.
    testing_support::ClinicServer server;
    // The raw request carries no sign-in, so the path must be open without a session.
    server.setNeedsSession(QStringLiteral("Med/Ping"), false);
    server.handle(QStringLiteral("Med/Ping"),
                  [](const testing_support::ClinicRequest&) { return testing_support::ClinicReply::ok(); });
    server.start();
    const QUrl url(server.baseUrl() + QStringLiteral("/Med/Ping"));
    // This call opens the connection that the next request is to use, and it is the first of the
    // two requests counted below.
    ASSERT_EQ(call(url).status, 200);
    WireRequest request;
    request.url = url;
    request.body = "ping";
    request.limit = 1024;
    WireCall wire(request);
    bool ended = false;
    QObject::connect(&wire, &WireCall::finished, [&ended] { ended = true; });
    wire.start();
    // Busy here as under a long repaint: no event runs until the server has the request or gives up.
    QElapsedTimer waited;
    waited.start();
    // Sleeping runs no Qt events, so the request can arrive only if `start` itself has sent it.
    // The 5 seconds are there to end the loop if it never does.
    while (server.count(QStringLiteral("Med/Ping")) < 2 && waited.elapsed() < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(server.count(QStringLiteral("Med/Ping")), 2);
    // Reading the reply does need events, so the call ends only once this wait runs them.
    EXPECT_TRUE(waitUntil([&ended] { return ended; }));
    EXPECT_EQ(wire.status(), 200);
    server.stop();
}

}  // namespace
