#include "net/api_client.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "core/async/on_worker.h"
#include "core/async/settled.h"
#include "core/env/clock.h"
#include "core/env/cloud_server.h"
#include "core/env/prefs.h"
#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/log/net_log.h"
#include "core/log/safe_text.h"
#include "core/text/bounded_json.h"
#include "core/text/outside_text.h"
#include "net/device_ident.h"
#include "net/form_encoder.h"
#include "net/net_state.h"
#include "net/server_message.h"
#include "net/wire_call.h"

namespace {

const QString modeKey = QStringLiteral("nuv-conn-mode");
const QString localUrlKey = QStringLiteral("nuv-local-url");
const QByteArray formType = QByteArrayLiteral("application/x-www-form-urlencoded; charset=utf-8");
const QByteArray jsonType = QByteArrayLiteral("application/json; charset=utf-8");
constexpr int maxRetries = 2;

// A failure of the connection or the transfer (socket, TLS, protocol), before the request driver
// words it as a NetFault. `sent` tells whether the request had left the client; `resent`, how many
// more times the wire sent it on its own after a kept connection closed under it.
class WireFailure : public std::runtime_error {
  public:
    WireFailure(const QString& text, QNetworkReply::NetworkError code, bool sent, int resent)
        : std::runtime_error(text.toStdString()), code(code), sent(sent), resent(resent) {}
    const QNetworkReply::NetworkError code;
    const bool sent;
    const int resent;
};

// A base address that does not make a URL (the URL parser's complaint, passed on unchanged).
class AddressError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A server that answers with a redirect to another origin has moved; asking again cannot help.
class MovedFault : public NetFault {
  public:
    using NetFault::NetFault;
};

// A reply longer than any the server sends; asking again would only bring it again.
class TooLargeFault : public NetFault {
  public:
    TooLargeFault() : NetFault(QStringLiteral("reply too large")) {}
};

// One re-login shared by every request that lost the session meanwhile.
struct HealFlight {
    Notifier ended;
    bool done = false;
    bool result = false;
};

struct ClientState {
    CookieJar jar;
    long long generation = 0;
    std::shared_ptr<HealFlight> healing;
    ApiClient::ReloginHook hook;
};

ClientState& state() {
    static ClientState s;
    return s;
}

QString stripTrailingSlashes(QString text) {
    while (text.endsWith(u'/')) text.chop(1);
    return text;
}

bool isHtml(const QString& body) {
    for (const QChar c : body) {
        if (c.isSpace()) continue;
        return c == u'<';
    }
    return false;
}

QString pageTitle(const QString& page) {
    static const QRegularExpression title(
        QStringLiteral("<title>(.*?)</title>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = title.match(page);
    QString text = m.hasMatch() ? m.captured(1).trimmed() : QString();
    if (text.isEmpty()) text = QStringLiteral("?");
    return outside_text::cut(text);
}

// The text of a socket failure, with the address in the "address = …, port = …" form that
// redaction recognises.
QString wireText(const QString& error, const QUrl& url) {
    const int port = url.port(url.scheme().compare(u"https", Qt::CaseInsensitive) == 0 ? 443 : 80);
    return error + QStringLiteral(" (address = ") + url.host() + QStringLiteral(", port = ") +
           QString::number(port) + u')';
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(-1) == b.port(-1);
}

Js decodeJson(const QString& text) {
    if (text.trimmed().isEmpty()) return Js();
    const OJson value = bounded_json::parse(text.toStdString());
    return value.is_object() ? Js(value) : Js();
}

// A reply body as read: its text checked as UTF-8 and, for a 2xx reply that is no HTML page, its
// JSON decoded (or the parser's error kept to be thrown where a small body's would be).
struct ReadBody {
    bool badUtf8 = false;
    qsizetype chars = 0;
    bool html = false;
    // Only for a reply that is not 2xx, whose failure quotes them: the start of its text and the
    // title of its page. Both are cut here, where a large body is read away from the UI thread.
    QString quote;
    QString title;
    std::optional<Js> value;
    std::exception_ptr parseFailure;
};

ReadBody readBody(const QByteArray& bytes, bool success) {
    ReadBody read;
    QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = strict.decode(bytes);
    if (strict.hasError()) {
        read.badUtf8 = true;
        return read;
    }
    read.chars = text.size();
    read.html = isHtml(text);
    if (!success) {
        read.quote = outside_text::cut(text);
        // A title lies near the top of a page; a page without one is not searched to its end.
        if (read.html) read.title = pageTitle(text.left(ApiClient::decodeAwayFrom));
    } else if (!read.html) {
        try {
            read.value.emplace(decodeJson(text));
        } catch (...) {
            read.parseFailure = std::current_exception();
        }
    }
    return read;
}

std::exception_ptr wordedAsNetFault(std::exception_ptr failure) {
    return std::make_exception_ptr(NetFault(Crash::describe(failure)));
}

}  // namespace

QCoro::Task<> ApiClient::init() {
    auto opening = Prefs::instance();
    co_await opening;
}

QString ApiClient::mode() {
    // Asked each time: a store dropped and opened again (a retried start) leaves a kept one dangling.
    const Prefs* prefs = Prefs::opened();
    if (!prefs) return QStringLiteral("cloud");
    return prefs->getString(modeKey).value_or(QStringLiteral("cloud"));
}

bool ApiClient::isLocalMode() {
    return mode() == QLatin1String("local");
}

QString ApiClient::localUrl() {
    const Prefs* prefs = Prefs::opened();
    if (!prefs) return {};
    return stripTrailingSlashes(prefs->getString(localUrlKey).value_or(QString()));
}

QString ApiClient::baseUrl() {
    return isLocalMode() ? localUrl() : stripTrailingSlashes(cloud::baseUrl());
}

QCoro::Task<> ApiClient::setMode(QString mode) {
    if (Prefs* prefs = Prefs::opened()) {
        auto storing = prefs->setString(
            modeKey, mode == QLatin1String("local") ? QStringLiteral("local") : QStringLiteral("cloud"));
        co_await storing;
    }
    resetCookies();
    WireCall::dropKeptConnections();
}

QCoro::Task<> ApiClient::setLocalUrl(QString address) {
    if (Prefs* prefs = Prefs::opened()) {
        auto storing = prefs->setString(localUrlKey, cleanUrl(address));
        co_await storing;
    }
    resetCookies();
    WireCall::dropKeptConnections();
}

QString ApiClient::cleanUrl(const QString& address) {
    const QString text = stripTrailingSlashes(address.trimmed());
    if (text.isEmpty()) return {};
    if (text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
        text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return text;
    return QStringLiteral("http://") + text;
}

bool ApiClient::isServerUrl(const QString& base) {
    const QUrl url(base + u'/', QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

void ApiClient::resetCookies() {
    state().jar.clear();
}

const CookieJar& ApiClient::cookies() {
    return state().jar;
}

Notifier* ApiClient::requestOut() {
    static Notifier out;
    return &out;
}

void ApiClient::setReloginHook(ReloginHook hook) {
    state().hook = std::move(hook);
}

bool ApiClient::hasReloginHook() {
    return static_cast<bool>(state().hook);
}

long long ApiClient::loginGeneration() {
    return state().generation;
}

QString ApiClient::_trimPath(const QString& path) {
    qsizetype from = 0;
    qsizetype to = path.size();
    while (from < to && path[from] == u'/') ++from;
    while (to > from && path[to - 1] == u'/') --to;
    return path.mid(from, to - from);
}

bool ApiClient::_retryable(const QString& path) {
    const QString p = _trimPath(path).toLower();
    if (p == QLatin1String("medaccount/ping") || p == QLatin1String("medaccount/stores") ||
        p == QLatin1String("medaccount/status"))
        return true;
    if (!p.startsWith(QLatin1String("med/"))) return false;
    for (const char* never : {"med/registry", "med/card", "med/useradd", "med/userupdate"})
        if (p.startsWith(QLatin1String(never))) return false;
    return true;
}

ApiClient::Resend ApiClient::resendFor(const QString& path, const QString& recordId) {
    const QString p = _trimPath(path).toLower();
    if (p == QLatin1String("med/claimcreate") || p == QLatin1String("med/claimreject") ||
        p == QLatin1String("med/claimact"))
        return Resend::UnsentOnly;
    if (p == QLatin1String("med/servicesave") || p == QLatin1String("med/inscompanysave")) {
        const QString id = recordId.trimmed();
        if (id.isEmpty() || id == QLatin1String("0")) return Resend::UnsentOnly;
    }
    return Resend::ByPath;
}

QCoro::Task<Js> ApiClient::postForm(QString path, FormFields fields, Timeout timeout, AsyncContext context) {
    QString recordId;
    for (const auto& [key, value] : fields) {
        if (key == QLatin1String("id")) {
            recordId = value;
            break;
        }
    }
    const Resend resend = resendFor(path, recordId);
    auto sending = _send(
        std::move(path), formType, [fields = std::move(fields)] { return form_encoder::encode(fields); },
        timeout, resend, context);
    co_return co_await sending;
}

QCoro::Task<Js> ApiClient::postJson(QString path, OJson body, Timeout timeout, AsyncContext context) {
    const Resend resend = resendFor(path, Js(body).s(QStringLiteral("id")));
    const QByteArray text = QByteArray::fromStdString(body.dump());
    auto sending = _send(
        std::move(path), jsonType, [text] { return text; }, timeout, resend, context);
    co_return co_await sending;
}

QCoro::Task<Js> ApiClient::postRawJson(QString path, QString json, Timeout timeout, AsyncContext context) {
    const QByteArray text = json.toUtf8();
    const Resend resend = resendFor(path);
    auto sending = _send(
        std::move(path), jsonType, [text] { return text; }, timeout, resend, context);
    co_return co_await sending;
}

QCoro::Task<Js> ApiClient::login(QString server, QString userName, QString password, QString secretKey,
                                 Timeout timeout) {
    resetCookies();
    OJson body = OJson::object();
    body["Server"] = server.toStdString();
    body["UserName"] = userName.toStdString();
    body["Password"] = password.toStdString();
    body["SecretKey"] = secretKey.toStdString();
    body["Timeout"] = 60;
    auto signingIn = postJson(QStringLiteral("MedAccount/Login"), std::move(body), timeout);
    Js reply = co_await signingIn;
    if (reply.b(QStringLiteral("ok"))) ++state().generation;
    co_return reply;
}

QCoro::Task<Js> ApiClient::_send(QString path, QByteArray contentType, BodyProducer body, Timeout timeout,
                                 Resend resend, AsyncContext context) {
    const QString trimmed = _trimPath(path);
    const QString lower = trimmed.toLower();
    const bool retryable = _retryable(trimmed);
    const bool mayRelogin = !lower.startsWith(QLatin1String("medaccount/"));
    const bool once = !retryable || resend == Resend::UnsentOnly;
    int retries = 0;
    bool relogged = false;
    for (;;) {
        const long long generation = state().generation;
        const QString server = baseUrl();
        auto attempting =
            settle(_sendOnce(trimmed, contentType, body(), timeout.value_or(_requestLimit), once, context));
        Settled<Js> attempt = co_await attempting;
        if (attempt) co_return std::move(*attempt.value);

        enum class Next { Fail, Retry, Heal } next = Next::Fail;
        std::exception_ptr failure = attempt.failure;
        try {
            std::rethrow_exception(attempt.failure);
        } catch (const WireFailure& wire) {
            const bool mayRepeat = resend == Resend::ByPath
                                       ? retryable
                                       : !wire.sent && (wire.code == QNetworkReply::ConnectionRefusedError ||
                                                        wire.code == QNetworkReply::HostNotFoundError);
            // The wire's own resends reached the server as well: each counts as one of the repeats.
            retries += wire.resent;
            if (mayRepeat && retries < maxRetries)
                next = Next::Retry;
            else
                failure = wordedAsNetFault(attempt.failure);
        } catch (const MovedFault&) {
        } catch (const TooLargeFault&) {
        } catch (const NetFault& fault) {
            // "no server address" and "bad body" follow the path's rule; a time-out never repeats.
            if (resend == Resend::ByPath && retryable && retries < maxRetries &&
                fault.message != QLatin1String("timeout"))
                next = Next::Retry;
        } catch (const SessionLostException&) {
            if (!relogged && mayRelogin) next = Next::Heal;
        } catch (const ServerFaultException&) {
            if (!relogged && mayRelogin && retryable && resend == Resend::ByPath) next = Next::Heal;
        } catch (...) {
        }

        if (next == Next::Retry) {
            // The pauses are part of the contract with the server; a coarse timer may end them early.
            QTimer pause;
            pause.setSingleShot(true);
            pause.setTimerType(Qt::PreciseTimer);
            pause.start(std::chrono::milliseconds(300 + 600 * retries));
            auto waiting = qCoro(pause).waitForTimeout();
            co_await waiting;
            // A request meant for one server is never sent to another: the user may have signed in
            // elsewhere during the pause.
            if (baseUrl() != server) std::rethrow_exception(wordedAsNetFault(attempt.failure));
            ++retries;
            continue;
        }
        if (next == Next::Heal) {
            auto healing = _heal(generation, context);
            if (co_await healing) {
                relogged = true;
                continue;
            }
        }
        std::rethrow_exception(failure);
    }
}

QCoro::Task<Js> ApiClient::_sendOnce(QString path, QByteArray contentType, QByteArray body,
                                     std::chrono::milliseconds timeout, bool once, AsyncContext context) {
    const QString base = baseUrl();
    if (base.isEmpty()) throw NetFault(QStringLiteral("no server address"));
    const QUrl url(base + u'/' + path, QUrl::StrictMode);
    if (!url.isValid() || !isServerUrl(base))
        throw AddressError("Invalid server address: " + base.toStdString());
    SafeText::addHost(url.host());

    NetLogEntry entry(url.path());
    QElapsedTimer clock;
    clock.start();

    WireRequest request;
    request.url = url;
    request.headers = {
        {"content-type", contentType},
        {"X-TMed-Device", DeviceIdent::deviceId().toUtf8()},
        {"X-TMed-Install", DeviceIdent::installId().toUtf8()},
        {"X-TMed-Client", DeviceIdent::client().toUtf8()},
        {"accept", "application/json"},
        {"Cookie", state().jar.header(L::lang())},
    };
    request.body = std::move(body);
    request.fresh = once;
    request.limit = _replyLimit;
    std::unique_ptr<WireCall, void (*)(WireCall*)> reply(new WireCall(std::move(request)),
                                                         [](WireCall* r) { r->deleteLater(); });

    bool headers = false;
    bool sent = false;
    bool timedOut = false;
    // One deadline for connect, headers and body; the connect phase is further bounded on its own.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QTimer connecting;
    connecting.setSingleShot(true);
    const auto expire = [&] {
        timedOut = true;
        reply->abort();
    };
    QObject::connect(&deadline, &QTimer::timeout, reply.get(), expire);
    QObject::connect(&connecting, &QTimer::timeout, reply.get(), expire);
    QObject::connect(reply.get(), &WireCall::connecting, &connecting,
                     [&] { connecting.start(connectTimeout); });
    QObject::connect(reply.get(), &WireCall::requestSent, &connecting, [&] {
        sent = true;
        connecting.stop();
        requestOut()->notify();
    });
    QObject::connect(reply.get(), &WireCall::headersRead, &deadline, [&] {
        if (headers) return;
        headers = true;
        sent = true;
        connecting.stop();
        entry.ttfbMs = clock.elapsed();
        NetState::set(true);
        NetState::setSilent(false);
        // Before the reply is classified: every status may carry cookies.
        const QDateTime now = Clock::now();
        for (const QByteArray& line : reply->header("Set-Cookie").split('\n'))
            if (!line.trimmed().isEmpty()) state().jar.take(line.trimmed(), now);
    });
    reply->start();
    deadline.start(timeout);
    if (!reply->isFinished()) {
        auto finishing = qCoro(reply.get(), &WireCall::finished);
        co_await finishing;
    }
    deadline.stop();
    connecting.stop();

    const int status = headers ? reply->status() : 0;
    entry.status = status;
    if (!headers) entry.ttfbMs = clock.elapsed();

    if (status >= 300 && status <= 399) {
        // The body of a redirect says nothing.
        NetLog::add(entry, &context);
        const QUrl target = url.resolved(QUrl::fromEncoded(reply->header("Location")));
        if (reply->hasHeader("Location") && target.isValid() && !sameOrigin(target, url))
            throw MovedFault(QStringLiteral("server moved to ") + outside_text::cut(target.toString()));
        throw SessionLostException();
    }

    const auto failWith = [&](std::exception_ptr failure, bool asNetFault) {
        entry.fail = true;
        entry.err = Crash::describe(asNetFault ? wordedAsNetFault(failure) : failure);
        if (headers) entry.xferMs = clock.elapsed() - entry.ttfbMs;
        NetLog::add(entry, &context);
        NetState::set(false);
        std::rethrow_exception(failure);
    };
    if (timedOut) {
        // No reply within the limits: the server is there or not, but it is not answering.
        if (!headers) NetState::setSilent(true);
        failWith(std::make_exception_ptr(NetFault(QStringLiteral("timeout"))), false);
    }
    if (reply->tooLarge()) failWith(std::make_exception_ptr(TooLargeFault()), false);
    if (reply->error() != QNetworkReply::NoError) {
        if (!headers) NetState::setSilent(false);
        failWith(std::make_exception_ptr(WireFailure(wireText(reply->errorString(), url), reply->error(),
                                                     sent || reply->sent(), reply->resent())),
                 true);
    }

    const QByteArray bytes = reply->body();
    const bool success = status >= 200 && status <= 299;
    ReadBody read;
    if (bytes.size() < decodeAwayFrom) {
        read = readBody(bytes, success);
    } else {
        // A page of the change feed takes tens of milliseconds to check and decode: the UI thread
        // goes on meanwhile.
        // Handed back by pointer: a copy of a large value would cost this thread what the worker saved.
        auto reading =
            onWorker([bytes, success] { return std::make_shared<ReadBody>(readBody(bytes, success)); });
        const std::shared_ptr<ReadBody> done = co_await reading;
        read = std::move(*done);
    }
    if (read.badUtf8) failWith(std::make_exception_ptr(NetFault(QStringLiteral("bad body"))), false);
    entry.xferMs = clock.elapsed() - entry.ttfbMs;
    entry.chars = read.chars;

    if (success) {
        NetLog::add(entry, &context);
        if (read.html) throw SessionLostException();
        if (read.parseFailure) std::rethrow_exception(read.parseFailure);
        co_return std::move(*read.value);
    }
    if (read.html) {
        entry.fail = true;
        entry.err =
            QStringLiteral("HTTP ") + QString::number(status) + QStringLiteral(" html: ") + read.title;
        NetLog::add(entry, &context);
        throw ServerFaultException(status);
    }
    NetLog::add(entry, &context);
    throw HttpStatusException(status, read.quote);
}

QCoro::Task<bool> ApiClient::_heal(long long generation, AsyncContext context) {
    ClientState& s = state();
    if (!s.hook) co_return false;
    if (generation != s.generation) co_return true;
    if (std::shared_ptr<HealFlight> flight = s.healing) {
        while (!flight->done) {
            auto ending = qCoro(&flight->ended, &Notifier::changed);
            co_await ending;
        }
        co_return flight->result;
    }
    auto flight = std::make_shared<HealFlight>();
    s.healing = flight;
    NetLog::add(NetLogEntry(QStringLiteral("http/relogin")), &context);
    ReloginHook hook = s.hook;
    auto signingIn = settle(hook());
    const Settled<bool> signedIn = co_await signingIn;
    flight->result = signedIn && *signedIn.value;
    flight->done = true;
    s.healing.reset();
    flight->ended.notify();
    co_return flight->result;
}
