#pragma once
// A stand-in for the clinic server: a real HTTP server on 127.0.0.1 (ephemeral port) running on its
// own threads, with sign-in and sessions, per-path handlers, per-path fault injection and a log of
// every request received. Every member may be called from the test thread while the server runs.
#include <QByteArray>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

namespace testing_support {

using FieldList = QList<std::pair<QString, QString>>;

// One request as the server received it.
struct ClinicRequest {
    QString path;                                      // without the leading "/": "Med/Essentials"
    QList<std::pair<QByteArray, QByteArray>> headers;  // as sent: names in their case, in order
    QByteArray body;                                   // the raw body bytes
    QByteArray contentType;
    FieldList form;  // the decoded fields of a form body, in order; empty for other bodies
    QString user;    // the user name of the session cookie's session; "" when none or invalid
    QString clinic;  // the clinic code that session signed in to; "" when none or invalid

    // The first value of a form field; nullopt when absent.
    std::optional<QString> field(const QString& name) const;
    // The first header of that name (any letter case); nullopt when absent.
    std::optional<QByteArray> header(const QByteArray& name) const;
    // The body as JSON; a null value when it is not JSON.
    nlohmann::ordered_json json() const;
};

// What a handler answers.
struct ClinicReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json; charset=utf-8";
    QList<QByteArray> setCookies;  // each a whole Set-Cookie header value
    QByteArray location;           // a Location header when not empty
    std::chrono::milliseconds delay{0};

    // 200 with the object's JSON text.
    static ClinicReply json(const nlohmann::ordered_json& object);
    // 200 with {"ok": true} followed by the given members.
    static ClinicReply ok(const nlohmann::ordered_json& members = nlohmann::ordered_json::object());
    // 200 with {"ok": false} and, when given, "message".
    static ClinicReply refuse(std::optional<QString> message);
};

// Faults a test sets on a path; each applies to the next `times` requests of that path (-1: all).
struct ClinicFault {
    enum class Kind {
        Refuse,             // `status` (200 when 0) {"ok": false[, "message": text]}, handler not run
        Redirect,           // 302 to `text` (or "/Account/Login" when empty)
        HtmlOk,             // 200 with an HTML page
        HtmlError,          // `status` (500 when 0) with an HTML page whose <title> is `text`
        JsonError,          // `status` (404 when 0) with `text` as a JSON string body
        Delay,              // answers normally after `delay`
        StallAfterHeaders,  // sends the headers of a long body, then nothing until the server stops
        Drop,               // closes the connection before answering; the handler is not run
        Hang,               // keeps the connection open and answers nothing, until the client leaves
                            // or the server stops; the handler is not run
        CommitThenDrop,     // runs the handler, then closes the connection without its reply
        CommitThenError,    // runs the handler, then answers `status` (500 when 0) with `text` as a
                            // JSON string body instead of its reply: a gateway or a fault after commit
        StreamBody,  // 200 with `text` followed by spaces, sent as made: `bytes` in all (Content-Length
                     // announced), or, when `bytes` < 0, chunks that never end until the client leaves
    };
    Kind kind;
    QString text;
    bool withMessage = true;  // Refuse: whether "message" is present
    int status = 0;
    std::chrono::milliseconds delay{0};
    int times = -1;
    long long bytes = -1;  // StreamBody
};

class ClinicServer {
  public:
    using Handler = std::function<ClinicReply(const ClinicRequest&)>;

    ClinicServer();
    ~ClinicServer();
    ClinicServer(const ClinicServer&) = delete;
    ClinicServer& operator=(const ClinicServer&) = delete;

    // Listens on 127.0.0.1 on the port, a free one when 0; returns once requests are accepted. Throws
    // std::runtime_error when the port cannot be had.
    void start(int port = 0);
    // Stops listening, wakes every stalled or delayed answer and joins the threads.
    void stop();
    // "http://127.0.0.1:<port>".
    QString baseUrl() const;
    int port() const;

    // The handler of a path (as sent, without leading "/"; matched in any letter case). A later
    // handler of the same path replaces the earlier one. Unknown paths answer 404. Handlers run on
    // the server's threads, several at once: state they share with the test needs its own lock.
    // A handler of "MedAccount/Login" or "MedAccount/Logout" takes the place of the built-in one.
    void handle(const QString& path, Handler handler);
    // Whether a "Med/" path asks for a signed-in session (default: yes). Without a valid session
    // such a path answers 302 to "/Account/Login". "MedAccount/" paths never ask.
    void setNeedsSession(const QString& path, bool needs);

    // A user of "MedAccount/Login": the clinic code, user name (matched in any letter case),
    // password, display name, admin flag and work mode.
    void addUser(const QString& clinic, const QString& userName, const QString& password,
                 const QString& displayName = {}, bool isAdmin = false, int workMode = 0);
    // Ends every session: the next request with an old session cookie is not signed in.
    void invalidateSessions();
    // Successful sign-ins so far.
    int logins() const;
    // The name of the session cookie.
    static QByteArray sessionCookie() { return QByteArrayLiteral("MedSession"); }

    void inject(const QString& path, ClinicFault fault);
    void clearFaults();

    // Every request received, oldest first (also those answered by a fault).
    QList<ClinicRequest> requests() const;
    QList<ClinicRequest> requests(const QString& path) const;
    int count(const QString& path) const;
    void clearLog();
    // How far the last body sent without an end had got: the bytes handed to its connection.
    long long streamedBytes() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace testing_support
