#pragma once
// The one road from the application to the clinic server: which server is addressed, how every
// request is framed and bounded, how replies are classified, and when a request is repeated or the
// session is renewed first. All calls run on the UI thread.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

#include "app_export.h"
#include "core/log/async_context.h"
#include "core/text/js.h"
#include "net/cookie_jar.h"
#include "net/form_fields.h"

class NUV_APP_EXPORT ApiClient {
  public:
    using Timeout = std::optional<std::chrono::milliseconds>;
    // Signs in again with the saved credential; yields true when the session is valid again.
    using ReloginHook = std::function<QCoro::Task<bool>()>;

    static constexpr std::chrono::milliseconds defaultTimeout{60000};
    static constexpr std::chrono::milliseconds connectTimeout{20000};

    // Obtains the preferences store; awaited once at start-up before any request. Until then the
    // mode reads "cloud", the local address "" and the setters only clear the cookies.
    static QCoro::Task<> init();

    // "local" or "cloud" (the stored "nuv-conn-mode", "cloud" when unset).
    static QString mode();
    static bool isLocalMode();
    // The stored "nuv-local-url" without trailing "/"; "" when unset.
    static QString localUrl();
    // The local address in local mode, else the cloud server's; never ends with "/".
    static QString baseUrl();
    // Stores "local" only for exactly "local", else "cloud"; then empties the cookie jar.
    static QCoro::Task<> setMode(QString mode);
    // Stores the address as cleanUrl gives it; then empties the cookie jar.
    static QCoro::Task<> setLocalUrl(QString address);
    // Trimmed, without trailing "/", "" when nothing is left, "http://" put in front unless it starts
    // with "http://" or "https://" in any letter case.
    static QString cleanUrl(const QString& address);
    static void resetCookies();
    static const CookieJar& cookies();

    // POST a form body (fields in their order; none: an empty form). The result is the reply object;
    // a refusal ("ok" not true) is a result, not an error. Fails with NetFault, SessionLostException,
    // HttpStatusException or ServerFaultException, or with the JSON parser's error for a 2xx reply
    // that is not JSON. The time-out (default 60 s) bounds each attempt from connect to last byte.
    static QCoro::Task<Js> postForm(QString path, FormFields fields = {}, Timeout timeout = {},
                                    AsyncContext context = {});
    // POST the JSON encoding of `body`, encoded once before the first attempt.
    static QCoro::Task<Js> postJson(QString path, OJson body, Timeout timeout = {},
                                    AsyncContext context = {});
    // POST a JSON text the caller has already encoded; sent unchanged.
    static QCoro::Task<Js> postRawJson(QString path, QString json, Timeout timeout = {},
                                       AsyncContext context = {});
    // Signs in on "MedAccount/Login" without any old session cookie; raises loginGeneration when the
    // reply's "ok" is true. The reply is returned whatever its "ok"; never repeated or re-logged.
    static QCoro::Task<Js> login(QString server, QString userName, QString password, QString secretKey,
                                 Timeout timeout = {});

    // Installed by the sync service at start-up; none: a lost session goes to the caller.
    static void setReloginHook(ReloginHook hook);
    static bool hasReloginHook();
    // Raised by 1 after every successful login; only grows.
    static long long loginGeneration();

    // How a request may be sent again after a network failure.
    enum class Resend {
        ByPath,      // the path's own rule (_retryable)
        UnsentOnly,  // only when the request never left: connection refused, host not found
    };
    // Requests that add something on the server and carry no id of their own must not arrive twice:
    // "Med/ClaimCreate", "Med/ClaimReject" and "Med/ClaimAct" always; "Med/ServiceSave" and
    // "Med/InsCompanySave" when `recordId` is "" or "0" (a new record). postForm reads `recordId`
    // from the field "id", postJson from the member "id" (any letter case), so callers need not pass
    // it; a server fault on such a request also goes to the caller without a repeat.
    static Resend resendFor(const QString& path, const QString& recordId = {});
    // The path's retry rule, on the trimmed path in any letter case.
    static bool _retryable(const QString& path);
    // The path without leading and trailing "/".
    static QString _trimPath(const QString& path);

    // ---- Named server operations (api_client_ops_*.cpp)
    // ---- end of named server operations

  private:
    using BodyProducer = std::function<QByteArray()>;
    static QCoro::Task<Js> _send(QString path, QByteArray contentType, BodyProducer body, Timeout timeout,
                                 Resend resend, AsyncContext context);
    // `once`: the request must not be sent twice by the transport either (see api_client.cpp).
    static QCoro::Task<Js> _sendOnce(QString path, QByteArray contentType, QByteArray body,
                                     std::chrono::milliseconds timeout, bool once, AsyncContext context);
    static QCoro::Task<bool> _heal(long long generation, AsyncContext context);
};
