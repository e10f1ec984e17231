// The stand-in is two layers: cpp-httplib answers the requests on an inner port, and a small relay
// on the public port passes the bytes through. The relay sees the request exactly as the client sent
// it (header order and letter case, which httplib's parsed map loses) and can cut or hold a
// connection for the faults no HTTP handler can produce.
#include "support/clinic_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>
#include <QUuid>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace testing_support {

namespace {

using OJson = nlohmann::ordered_json;

// Makes the key under which handlers, session rules and faults are stored: "/Med/Users" becomes
// "med/users". Requests lose their leading slashes and letter case the same way before they are
// looked up.
QString lowerPath(const QString& path) {
    QString p = path;
    while (p.startsWith(u'/')) p.remove(0, 1);
    return p.toLower();
}

QString percentDecoded(const QByteArray& part) {
    QByteArray bytes = part;
    // A plus sign stands for a blank in form bodies, while a real plus arrives as %2B. Replacing
    // must therefore come before the percent decoding: "a+b%2Bc" gives "a b+c".
    bytes.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
}

FieldList decodeForm(const QByteArray& body) {
    FieldList fields;
    // Splitting an empty body would yield one empty piece, and with it a field without a name.
    if (body.isEmpty()) return fields;
    for (const QByteArray& pair : body.split('&')) {
        // Only the first equals sign divides name and value, so "x=a=b" has the value "a=b". Order
        // and repeated names are kept.
        const qsizetype eq = pair.indexOf('=');
        if (eq < 0)
            fields.append({percentDecoded(pair), QString()});
        else
            fields.append({percentDecoded(pair.left(eq)), percentDecoded(pair.mid(eq + 1))});
    }
    return fields;
}

QByteArray htmlPage(const QString& title) {
    return ("<!DOCTYPE html>\n<html><head>\n<title>" + title.toUtf8() +
            "</title></head><body><h1>Error</h1></body></html>\n");
}

// A failed status with the fault's text as a JSON string body; `fallback` when the fault names none.
ClinicReply jsonError(const ClinicFault& fault, int fallback = 500) {
    ClinicReply reply;
    // A status of 0 in the fault means none was chosen.
    reply.status = fault.status ? fault.status : fallback;
    reply.body = QByteArray::fromStdString(nlohmann::ordered_json(fault.text.toStdString()).dump());
    return reply;
}

// Resets the caller's variable, so closing the same one twice does nothing and cannot hit a
// descriptor that was reused meanwhile.
void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// send may take only part of the data, hence the loop. MSG_NOSIGNAL makes a closed peer show up as
// an error here; without it the signal would by default end the whole test process.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// One client connection through the relay.
struct Relay {
    int client = -1;
    int upstream = -1;
    int upstreamPort = 0;
    // Guards the members below it, which the relay's pump thread shares with the HTTP worker that
    // handles the request.
    std::mutex lock;
    QByteArray sent;       // every byte the client sent, as sent
    qsizetype parsed = 0;  // how much of `sent` the request log has taken
    bool drop = false;     // close the client at the reply, forwarding nothing
    bool stall = false;    // forward the reply's headers only, then hold the connection
    bool hang = false;     // forward nothing of the reply, and hold the connection
};

}  // namespace

// Gives the first field of that exact name. No value means the field was not sent at all, which is
// different from a field sent empty.
std::optional<QString> ClinicRequest::field(const QString& name) const {
    for (const auto& [key, value] : form)
        if (key == name) return value;
    return std::nullopt;
}

std::optional<QByteArray> ClinicRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return std::nullopt;
}

nlohmann::ordered_json ClinicRequest::json() const {
    // Parsing without exceptions gives a "discarded" value on bad input, which is turned into null
    // here so that handlers need only one is_object check.
    OJson value = OJson::parse(body.toStdString(), nullptr, false);
    return value.is_discarded() ? OJson() : value;
}

ClinicReply ClinicReply::json(const nlohmann::ordered_json& object) {
    ClinicReply reply;
    reply.body = QByteArray::fromStdString(object.dump());
    return reply;
}

ClinicReply ClinicReply::ok(const nlohmann::ordered_json& members) {
    OJson object = OJson::object();
    object["ok"] = true;
    // The members are laid over the object after "ok" is set, so one named "ok" among them would
    // replace it.
    for (const auto& [key, value] : members.items()) object[key] = value;
    return json(object);
}

ClinicReply ClinicReply::refuse(std::optional<QString> message) {
    OJson object = OJson::object();
    object["ok"] = false;
    // Without a message the member is left out altogether, not sent empty, so a client's handling
    // of a bare refusal can be tried.
    if (message) object["message"] = message->toStdString();
    return json(object);
}

// Three kinds of threads meet here: the acceptor, one pump for each connection and httplib's
// workers, besides the test's own calls. The mutex guards the maps and lists of the conversation.
// Where both locks are needed, this one is taken before a relay's; the reverse order could
// deadlock.
struct ClinicServer::State {
    struct User {
        QString clinic, userName, password, displayName;
        bool isAdmin = false;
        int workMode = 0;
    };

    httplib::Server http;
    std::thread httpThread;
    int innerPort = 0;

    int listener = -1;
    int publicPort = 0;
    // A pipe that the acceptor and every pump poll beside their sockets. stop() writes one byte
    // that nobody reads, so the pipe stays readable and wakes all of them.
    int wake[2] = {-1, -1};
    std::thread acceptor;
    // Only the acceptor adds to this list, so stop() must join that thread before it walks through
    // the pumps.
    std::vector<std::thread> pumps;
    std::atomic<bool> running{false};

    mutable std::mutex lock;
    std::condition_variable stopped;
    bool stopping = false;
    std::atomic<long long> streamed{0};
    std::map<int, std::shared_ptr<Relay>> relays;  // by the relay's upstream port
    std::map<QString, Handler> handlers;           // by lower-cased path
    std::map<QString, bool> needsSession;
    std::map<QString, QList<ClinicFault>> faults;
    struct Session {
        QString user, clinic;
    };
    std::map<QString, Session> sessions;  // by token
    QList<User> users;
    QList<ClinicRequest> log;
    int logins = 0;

    void serve(const httplib::Request& in, httplib::Response& out);
    ClinicReply answer(const ClinicRequest& request);
    ClinicReply login(const ClinicRequest& request);
    ClinicReply logout(const ClinicRequest& request);
    QList<std::pair<QByteArray, QByteArray>> takeHeaders(int upstreamPort);
    Session sessionOf(const QList<std::pair<QByteArray, QByteArray>>& headers) const;
    std::optional<ClinicFault> takeFault(const QString& path);
    void markRelay(int upstreamPort, bool drop, bool stall, bool hang = false);
    void pause(std::chrono::milliseconds delay);
    void stream(const ClinicFault& fault, httplib::Response& out);
    void accept();
    void pump(std::shared_ptr<Relay> relay);
};

// Opens nothing yet, so users, handlers and faults can be set up before start().
ClinicServer::ClinicServer() : state_(std::make_unique<State>()) {}

ClinicServer::~ClinicServer() {
    stop();
}

void ClinicServer::start(int port) {
    State& s = *state_;
    if (s.running) return;
    // After an earlier stop() this flag is still set, and pauses and streamed bodies would end at
    // once.
    s.stopping = false;
    // The public port first: when it cannot be had, nothing has started yet.
    // Close-on-exec everywhere: a program the tests start meanwhile (the private print scheduler)
    // would otherwise hold a copy of a connection, which then never closes when the relay ends it.
    if (::pipe2(s.wake, O_CLOEXEC) != 0) throw std::runtime_error("clinic server: pipe");
    s.listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(s.listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one; the number it picked is read back further down.
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(s.listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(s.listener, 64) != 0) {
        // Closed by hand because running is still false, and stop() would return without touching
        // these.
        closeFd(s.listener);
        closeFd(s.wake[0]);
        closeFd(s.wake[1]);
        throw std::runtime_error("clinic server: cannot listen on port " + std::to_string(port));
    }
    s.http.new_task_queue = [] { return new httplib::ThreadPool(16); };
    // A high count and a long timeout keep the inner server from ending a connection between two
    // requests, which a client would otherwise see as a fault nobody injected.
    s.http.set_keep_alive_max_count(100000);
    s.http.set_keep_alive_timeout(120);
    s.http.set_tcp_nodelay(true);
    s.http.set_payload_max_length(64 * 1024 * 1024);
    // The body is read through a content reader: httplib refuses plain form bodies over 8 KB, and
    // forms carry pictures as data URLs.
    s.http.Post(R"(/.*)",
                [&s](const httplib::Request& in, httplib::Response& out, const httplib::ContentReader& read) {
                    // The incoming request is const, so a copy collects the body. With that,
                    // serve() gets the same kind of complete request from both POST and GET.
                    httplib::Request whole = in;
                    read([&whole](const char* data, size_t size) {
                        whole.body.append(data, size);
                        return true;
                    });
                    s.serve(whole, out);
                });
    // Files the application fetches (the update description) go through the same handlers.
    s.http.Get(R"(/.*)", [&s](const httplib::Request& in, httplib::Response& out) { s.serve(in, out); });
    s.innerPort = s.http.bind_to_any_port("127.0.0.1");
    if (s.innerPort <= 0) throw std::runtime_error("clinic server: no inner port");
    // listen_after_bind blocks until the server is stopped, so it needs a thread. The wait that
    // follows makes sure the inner server is up before any client can be relayed to it.
    s.httpThread = std::thread([&s] { s.http.listen_after_bind(); });
    while (!s.http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    socklen_t length = sizeof address;
    ::getsockname(s.listener, reinterpret_cast<sockaddr*>(&address), &length);
    s.publicPort = ntohs(address.sin_port);
    s.running = true;
    // Started last, since accept() needs the inner port. Clients that connect earlier wait in the
    // listen backlog.
    s.acceptor = std::thread([&s] { s.accept(); });
}

void ClinicServer::stop() {
    State& s = *state_;
    if (!s.running) return;
    {
        // Set under the lock that pause() waits with, so a pause cannot check the flag, miss the
        // notification and then sleep out its full delay.
        std::lock_guard guard(s.lock);
        s.stopping = true;
    }
    s.stopped.notify_all();
    s.running = false;
    const char byte = 0;
    (void)!::write(s.wake[1], &byte, 1);
    // The order matters: the acceptor goes first so that no new pump appears, then the pumps,
    // whose closed sockets end the inner connections, and only then the HTTP server.
    s.acceptor.join();
    for (std::thread& pump : s.pumps) pump.join();
    s.pumps.clear();
    s.http.stop();
    s.httpThread.join();
    // Descriptors are closed once no thread polls them any more. Users, handlers, sessions and the
    // log are kept for a later start().
    closeFd(s.listener);
    closeFd(s.wake[0]);
    closeFd(s.wake[1]);
    std::lock_guard guard(s.lock);
    s.relays.clear();
}

QString ClinicServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:") + QString::number(state_->publicPort);
}

int ClinicServer::port() const {
    return state_->publicPort;
}

void ClinicServer::handle(const QString& path, Handler handler) {
    std::lock_guard guard(state_->lock);
    // Assigning replaces an earlier handler for the path. Handlers are looked up before the
    // built-in login and logout, so those can be replaced as well.
    state_->handlers[lowerPath(path)] = std::move(handler);
}

// Paths under "med/" need a session unless this says otherwise. For other paths the setting has no
// effect, because answer() checks only that prefix.
void ClinicServer::setNeedsSession(const QString& path, bool needs) {
    std::lock_guard guard(state_->lock);
    state_->needsSession[lowerPath(path)] = needs;
}

void ClinicServer::addUser(const QString& clinic, const QString& userName, const QString& password,
                           const QString& displayName, bool isAdmin, int workMode) {
    std::lock_guard guard(state_->lock);
    state_->users.append(
        {clinic, userName, password, displayName.isEmpty() ? userName : displayName, isAdmin, workMode});
}

void ClinicServer::invalidateSessions() {
    std::lock_guard guard(state_->lock);
    // The next "med/" request with an old cookie is sent to the login page, as if the session had
    // expired. The count of logins is kept.
    state_->sessions.clear();
}

int ClinicServer::logins() const {
    std::lock_guard guard(state_->lock);
    return state_->logins;
}

void ClinicServer::inject(const QString& path, ClinicFault fault) {
    std::lock_guard guard(state_->lock);
    // Faults for a path queue up, and the first one must be used up before the next takes effect.
    state_->faults[lowerPath(path)].append(fault);
}

void ClinicServer::clearFaults() {
    std::lock_guard guard(state_->lock);
    state_->faults.clear();
}

QList<ClinicRequest> ClinicServer::requests() const {
    std::lock_guard guard(state_->lock);
    return state_->log;
}

QList<ClinicRequest> ClinicServer::requests(const QString& path) const {
    const QString wanted = lowerPath(path);
    std::lock_guard guard(state_->lock);
    QList<ClinicRequest> out;
    // Logged paths keep the letter case the client used, so they are lowered for the comparison
    // only.
    for (const ClinicRequest& r : state_->log)
        if (r.path.toLower() == wanted) out.append(r);
    return out;
}

long long ClinicServer::streamedBytes() const {
    // Counts only for an endless StreamBody fault. It is the offset at which the latest piece
    // began, so it lags behind by that piece.
    return state_->streamed.load();
}

int ClinicServer::count(const QString& path) const {
    return static_cast<int>(requests(path).size());
}

void ClinicServer::clearLog() {
    std::lock_guard guard(state_->lock);
    state_->log.clear();
}

// ---- serving

void ClinicServer::State::serve(const httplib::Request& in, httplib::Response& out) {
    ClinicRequest request;
    request.path = QString::fromStdString(in.path);
    while (request.path.startsWith(u'/')) request.path.remove(0, 1);
    // Must run once for every request, even when its headers do not matter, because it also moves
    // the relay's position on to the next one. The remote port httplib reports is the relay's own,
    // which is how the two are matched.
    request.headers = takeHeaders(in.remote_port);
    request.body = QByteArray::fromStdString(in.body);
    request.contentType = QByteArray::fromStdString(in.get_header_value("Content-Type"));
    if (request.contentType.toLower().startsWith("application/x-www-form-urlencoded"))
        request.form = decodeForm(request.body);
    const Session session = sessionOf(request.headers);
    request.user = session.user;
    request.clinic = session.clinic;
    {
        // Logged before any fault is applied, so requests that are dropped or left hanging can
        // still be counted.
        std::lock_guard guard(lock);
        log.append(request);
    }

    const std::optional<ClinicFault> fault = takeFault(request.path);
    ClinicReply reply;
    using Kind = ClinicFault::Kind;
    // Without a fault the kind is only a filler, and the "fault &&" tests below keep it from
    // having any effect.
    const Kind kind = fault ? fault->kind : Kind::Delay;
    // For these kinds the handler really runs and its changes stay; only what the client gets to
    // see differs.
    if (!fault || kind == Kind::Delay || kind == Kind::CommitThenDrop || kind == Kind::CommitThenError ||
        kind == Kind::StallAfterHeaders) {
        if (fault && kind == Kind::Delay) pause(fault->delay);
        reply = answer(request);
        if (fault && kind == Kind::StallAfterHeaders) {
            // One mebibyte of blanks makes the headers announce a large body, of which the relay
            // then delivers nothing.
            reply.body = QByteArray(1 << 20, ' ');
            markRelay(in.remote_port, false, true);
        }
        if (fault && kind == Kind::CommitThenDrop) markRelay(in.remote_port, true, false);
        if (fault && kind == Kind::CommitThenError) reply = jsonError(*fault);
    } else if (kind == Kind::Drop) {
        // The handler is skipped, but the empty reply still has to go out: the pump looks at its
        // flags only when reply bytes arrive, and closes the client then.
        markRelay(in.remote_port, true, false);
    } else if (kind == Kind::Hang) {
        markRelay(in.remote_port, false, false, true);
    } else if (kind == Kind::Refuse) {
        reply = ClinicReply::refuse(fault->withMessage ? std::optional<QString>(fault->text) : std::nullopt);
        if (fault->status) reply.status = fault->status;
    } else if (kind == Kind::Redirect) {
        reply.status = 302;
        reply.location = fault->text.isEmpty() ? QByteArray("/Account/Login") : fault->text.toUtf8();
        reply.contentType = "text/html; charset=utf-8";
        reply.body = htmlPage(QStringLiteral("Object moved"));
    } else if (kind == Kind::HtmlOk || kind == Kind::HtmlError) {
        reply.status = kind == Kind::HtmlOk ? 200 : (fault->status ? fault->status : 500);
        reply.contentType = "text/html; charset=utf-8";
        reply.body = htmlPage(fault->text);
    } else if (kind == Kind::JsonError) {
        // With no status given this fault means 404, while CommitThenError falls back to 500.
        reply = jsonError(*fault, 404);
    } else if (kind == Kind::StreamBody) {
        // stream() has already filled in the response, so the common ending below must not set a
        // body over it.
        stream(*fault, out);
        return;
    }

    // This is the delay the handler asked for, on top of one from a fault. Either is cut short by
    // stop().
    pause(reply.delay);
    out.status = reply.status;
    for (const QByteArray& cookie : reply.setCookies) out.set_header("Set-Cookie", cookie.toStdString());
    if (!reply.location.isEmpty()) out.set_header("Location", reply.location.toStdString());
    out.set_content(reply.body.toStdString(), reply.contentType.toStdString());
}

ClinicReply ClinicServer::State::answer(const ClinicRequest& request) {
    const QString path = request.path.toLower();
    Handler handler;
    bool guarded = true;
    {
        // The handler is copied so that it runs without the lock; it can then call back into the
        // server, and a slow one does not hold up other requests.
        std::lock_guard guard(lock);
        if (const auto found = handlers.find(path); found != handlers.end()) handler = found->second;
        if (const auto found = needsSession.find(path); found != needsSession.end()) guarded = found->second;
    }
    // Checked before the handler is used, so even an unknown path under "med/" leads to the login
    // page when there is no session. With one, it gets the 404 below.
    if (path.startsWith(QLatin1String("med/")) && guarded && request.user.isEmpty()) {
        ClinicReply reply;
        reply.status = 302;
        reply.location = "/Account/Login";
        reply.contentType = "text/html; charset=utf-8";
        reply.body = htmlPage(QStringLiteral("Object moved"));
        return reply;
    }
    if (handler) return handler(request);
    if (path == QLatin1String("medaccount/login")) return login(request);
    if (path == QLatin1String("medaccount/logout")) return logout(request);
    ClinicReply missing = ClinicReply::refuse(QStringLiteral("no such path"));
    missing.status = 404;
    return missing;
}

ClinicReply ClinicServer::State::login(const ClinicRequest& request) {
    const OJson body = request.json();
    // A missing member, one that is not text or a body that is no object all read as an empty
    // string, so a malformed login ends in the ordinary refusal.
    const auto text = [&](const char* key) {
        return body.is_object() && body.contains(key) && body[key].is_string()
                   ? QString::fromStdString(body[key].get<std::string>())
                   : QString();
    };
    const QString clinic = text("Server");
    const QString userName = text("UserName");
    const QString password = text("Password");
    std::lock_guard guard(lock);
    for (const User& user : users) {
        // Clinic and user name match in any letter case, the password only exactly.
        if (user.clinic.compare(clinic, Qt::CaseInsensitive) != 0 ||
            user.userName.compare(userName, Qt::CaseInsensitive) != 0 || user.password != password)
            continue;
        const QString token = QUuid::createUuid().toString(QUuid::Id128);
        // Takes the names as registered, not as typed, so handlers see one spelling. Earlier
        // sessions of the same user stay valid, since each login has its own token.
        sessions[token] = {user.userName, user.clinic};
        ++logins;
        OJson member = OJson::object();
        member["name"] = user.displayName.toStdString();
        member["userName"] = user.userName.toStdString();
        member["isAdmin"] = user.isAdmin;
        member["workMode"] = user.workMode;
        ClinicReply reply = ClinicReply::ok({{"user", member}});
        reply.setCookies.append(sessionCookie() + '=' + token.toUtf8() + "; Path=/; HttpOnly");
        return reply;
    }
    return ClinicReply::refuse(QStringLiteral("Invalid user name or password"));
}

ClinicReply ClinicServer::State::logout(const ClinicRequest& request) {
    const std::optional<QByteArray> cookie = request.header("Cookie");
    {
        std::lock_guard guard(lock);
        for (auto it = sessions.begin(); it != sessions.end();) {
            // Only the session whose token the cookie carries ends; other logins of the user go
            // on. Without a matching cookie nothing is erased and the reply is still "ok".
            if (cookie && cookie->contains(sessionCookie() + '=' + it->first.toUtf8()))
                it = sessions.erase(it);
            else
                ++it;
        }
    }
    ClinicReply reply = ClinicReply::ok();
    // An age of 0 tells the client to forget the cookie.
    reply.setCookies.append(sessionCookie() + "=; Max-Age=0; Path=/");
    return reply;
}

QList<std::pair<QByteArray, QByteArray>> ClinicServer::State::takeHeaders(int upstreamPort) {
    std::shared_ptr<Relay> relay;
    {
        std::lock_guard guard(lock);
        // Copying the shared pointer keeps the relay alive after the lock is released, even if its
        // pump ends and removes it from the map.
        if (const auto found = relays.find(upstreamPort); found != relays.end()) relay = found->second;
    }
    QList<std::pair<QByteArray, QByteArray>> headers;
    if (!relay) return headers;
    std::lock_guard guard(relay->lock);
    // The pump stores bytes before it forwards them, so whatever httplib has parsed is already
    // here.
    const qsizetype end = relay->sent.indexOf("\r\n\r\n", relay->parsed);
    if (end < 0) return headers;
    const QList<QByteArray> lines = relay->sent.mid(relay->parsed, end - relay->parsed).split('\n');
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) continue;
        headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
        if (line.left(colon).compare("Content-Length", Qt::CaseInsensitive) == 0)
            length = line.mid(colon + 1).trimmed().toLongLong();
    }
    // Steps over the blank line and the body to the next request on the same connection: from 0,
    // with the headers ending at 200 and a Content-Length of 50, the next search starts at 254.
    relay->parsed = end + 4 + length;
    return headers;
}

ClinicServer::State::Session ClinicServer::State::sessionOf(
    const QList<std::pair<QByteArray, QByteArray>>& headers) const {
    for (const auto& [name, value] : headers) {
        if (name.compare("Cookie", Qt::CaseInsensitive) != 0) continue;
        for (const QByteArray& part : value.split(';')) {
            const QByteArray pair = part.trimmed();
            // The equals sign is part of the comparison, so a cookie whose name merely begins the
            // same way is not taken for the session's.
            if (!pair.startsWith(sessionCookie() + '=')) continue;
            const QString token = QString::fromUtf8(pair.mid(sessionCookie().size() + 1));
            std::lock_guard guard(lock);
            if (const auto found = sessions.find(token); found != sessions.end()) return found->second;
        }
    }
    // An empty user means "not logged in", which answer() turns into the redirect.
    return {};
}

std::optional<ClinicFault> ClinicServer::State::takeFault(const QString& path) {
    std::lock_guard guard(lock);
    const auto found = faults.find(path.toLower());
    if (found == faults.end()) return std::nullopt;
    QList<ClinicFault>& list = found->second;
    while (!list.isEmpty()) {
        ClinicFault& fault = list.front();
        // A count of 2 serves two requests, going to 1 and then 0; the third request removes the
        // spent fault here and moves on to the next in the queue. A negative count is never
        // lowered, so that fault stays until clearFaults().
        if (fault.times == 0) {
            list.removeFirst();
            continue;
        }
        if (fault.times > 0) --fault.times;
        return fault;
    }
    return std::nullopt;
}

void ClinicServer::State::markRelay(int upstreamPort, bool drop, bool stall, bool hang) {
    std::lock_guard guard(lock);
    if (const auto found = relays.find(upstreamPort); found != relays.end()) {
        std::lock_guard relayGuard(found->second->lock);
        // Flags are only ever added, so a marked connection stays marked until it closes. The
        // caller must mark it before the reply is written, as the pump reads the flags when the
        // reply arrives.
        found->second->drop = found->second->drop || drop;
        found->second->stall = found->second->stall || stall;
        found->second->hang = found->second->hang || hang;
    }
}

void ClinicServer::State::stream(const ClinicFault& fault, httplib::Response& out) {
    const std::string head = fault.text.toStdString();
    // Shared, because httplib calls the providers after this method has returned. Blanks after a
    // JSON text are still valid JSON, so the body can grow without spoiling what the fault's text
    // says.
    const auto chunk = std::make_shared<const std::string>(64 * 1024, ' ');
    const auto stopped = [this] {
        std::lock_guard guard(lock);
        return stopping;
    };
    out.status = 200;
    // A negative size means a body without end, sent in chunks because no length can be announced.
    if (fault.bytes < 0) {
        // As fast as the socket takes it: a sender that never pauses.
        out.set_chunked_content_provider(
            "application/json; charset=utf-8",
            [this, head, chunk, stopped](size_t offset, httplib::DataSink& sink) {
                // Returning false makes httplib give up the reply; otherwise an endless body would
                // keep its worker busy and stop() could not finish.
                if (stopped()) return false;
                streamed.store(static_cast<long long>(offset));
                return offset == 0 && !head.empty() ? sink.write(head.data(), head.size())
                                                    : sink.write(chunk->data(), chunk->size());
            });
        return;
    }
    const auto total = static_cast<size_t>(fault.bytes);
    out.set_content_provider(total, "application/json; charset=utf-8",
                             [head, chunk, stopped](size_t offset, size_t length, httplib::DataSink& sink) {
                                 if (stopped()) return false;
                                 if (offset < head.size()) {
                                     const size_t n = std::min(length, head.size() - offset);
                                     return sink.write(head.data() + offset, n);
                                 }
                                 // With a 10-byte text and 200000 bytes in all, the pieces are 10,
                                 // three times 65536 and a last 3382. Taking the smaller of the
                                 // two sizes keeps the body from running past the announced
                                 // length.
                                 return sink.write(chunk->data(), std::min(length, chunk->size()));
                             });
}

void ClinicServer::State::pause(std::chrono::milliseconds delay) {
    if (delay.count() <= 0) return;
    std::unique_lock guard(lock);
    // The lock is released during the wait, so other requests go on. The condition also guards
    // against waking too early.
    stopped.wait_for(guard, delay, [this] { return stopping; });
}

// ---- relay

void ClinicServer::State::accept() {
    for (;;) {
        pollfd fds[2] = {{listener, POLLIN, 0}, {wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        // The wake pipe is looked at first, so a waiting client cannot delay the end of the loop.
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        auto relay = std::make_shared<Relay>();
        relay->client = client;
        relay->upstream = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        ::setsockopt(relay->upstream, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        sockaddr_in inner{};
        inner.sin_family = AF_INET;
        inner.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        inner.sin_port = htons(static_cast<uint16_t>(innerPort));
        if (::connect(relay->upstream, reinterpret_cast<sockaddr*>(&inner), sizeof inner) != 0) {
            // Closing the client too makes it see a broken connection at once, where it would
            // otherwise wait for an answer that cannot come.
            closeFd(relay->client);
            closeFd(relay->upstream);
            continue;
        }
        sockaddr_in local{};
        socklen_t length = sizeof local;
        ::getsockname(relay->upstream, reinterpret_cast<sockaddr*>(&local), &length);
        // The local port of this socket is what httplib sees as the remote port of the request,
        // and so serves as the key to the relay.
        relay->upstreamPort = ntohs(local.sin_port);
        {
            std::lock_guard guard(lock);
            // Entered before the pump starts; otherwise a quick request could reach serve() with
            // no relay to take its headers from, and would look as if it had no session.
            relays[relay->upstreamPort] = relay;
        }
        pumps.emplace_back([this, relay] { pump(relay); });
    }
}

void ClinicServer::State::pump(std::shared_ptr<Relay> relay) {
    char buffer[65536];
    bool holding = false;  // a stalled reply: its headers went out, nothing more will
    QByteArray replyHead;
    for (;;) {
        pollfd fds[3] = {{relay->client, POLLIN, 0}, {relay->upstream, POLLIN, 0}, {wake[0], POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0) continue;
        if (fds[2].revents) break;
        // Any event counts, not just readable data: a hang-up or an error makes recv return 0 or
        // less, and the loop ends there.
        if (fds[0].revents) {
            const ssize_t n = ::recv(relay->client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            {
                std::lock_guard guard(relay->lock);
                // Stored before it is forwarded, because takeHeaders() relies on finding the
                // request here once httplib has read it.
                relay->sent.append(buffer, n);
            }
            // While holding, the client's bytes are still read, so its closing the connection is
            // noticed, but they go no further.
            if (!holding && !writeAll(relay->upstream, buffer, static_cast<size_t>(n))) break;
        }
        if (fds[1].revents) {
            const ssize_t n = ::recv(relay->upstream, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            bool drop = false;
            bool stall = false;
            bool hang = false;
            {
                std::lock_guard guard(relay->lock);
                drop = relay->drop;
                stall = relay->stall;
                hang = relay->hang;
            }
            // Leaving the loop closes both sockets, so the client sees the connection end without
            // a single byte of this reply.
            if (drop) break;
            // The handler's empty answer frees its thread; the client never sees it.
            if (hang) holding = true;
            // The inner reply is read and thrown away; left unread, a large body would fill the
            // socket and block the HTTP worker.
            if (holding) continue;
            if (stall) {
                replyHead.append(buffer, n);
                const qsizetype end = replyHead.indexOf("\r\n\r\n");
                // The headers may arrive in several pieces, so they are gathered until the blank
                // line that ends them is there.
                if (end < 0) continue;
                // The 4 takes in the blank line, so the client gets complete headers and then
                // waits for the body they promise.
                writeAll(relay->client, replyHead.constData(), static_cast<size_t>(end + 4));
                holding = true;
                continue;
            }
            if (!writeAll(relay->client, buffer, static_cast<size_t>(n))) break;
        }
    }
    {
        // The entry goes before the socket is closed. Once closed, the port could be given to a
        // new connection, and this thread would then erase that one's entry.
        std::lock_guard guard(lock);
        relays.erase(relay->upstreamPort);
    }
    closeFd(relay->client);
    closeFd(relay->upstream);
}

}  // namespace testing_support
