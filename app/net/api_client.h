#pragma once
// The one road from the application to the clinic server: which server is addressed, how every
// request is framed and bounded, how replies are classified, and when a request is repeated or the
// session is renewed first. All calls run on the UI thread.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDate>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

#include "app_export.h"
#include "core/env/notifier.h"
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
    // The limit of a request that names none: defaultTimeout, lowered only by the tests, which need
    // not wait a minute for a server that does not answer.
    static inline std::chrono::milliseconds _requestLimit = defaultTimeout;
    // Reply bodies of at least this many bytes are checked and decoded on a worker thread, with the
    // same results, log entries and failures as smaller ones.
    static constexpr qsizetype decodeAwayFrom = 64 * 1024;
    // A reply body longer than this is not read on: the transfer is aborted and the request fails
    // with NetFault "reply too large", never repeated. The largest replies the server sends are an
    // attachment's file (at most 8 MiB, about 11 MB as a data URL) and a page of the change feed
    // (500 rows of a few kilobytes); 32 MiB leaves room for both while a reply in memory (its bytes,
    // its text and its decoded value) stays within a few hundred megabytes.
    static constexpr qint64 maxReplyBytes = 32 * 1024 * 1024;
    // The limit in force: maxReplyBytes, lowered only by the tests, which need not move 32 MiB to see it.
    static inline qint64 _replyLimit = maxReplyBytes;

    // Opens the preferences store; awaited once at start-up before any request. Until then, and
    // while no store is open, the mode reads "cloud", the local address "" and the setters only clear
    // the cookies. The store open at each call is the one read and written.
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
    // Whether requests can be sent under the base address: it makes an http or https URL with a host.
    static bool isServerUrl(const QString& base);
    static void resetCookies();
    static const CookieJar& cookies();

    // POST a form body (fields in their order; none: an empty form). The result is the reply object;
    // a refusal ("ok" not true) is a result, not an error. Fails with NetFault, SessionLostException,
    // HttpStatusException or ServerFaultException, or with the JSON parser's error for a 2xx reply
    // that is not JSON or nests deeper than bounded_json::maxDepth. The time-out (default 60 s) bounds each
    // attempt from connect to last byte.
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
    // Raised each time a whole request has left for the server, on the UI thread: work that can
    // wait for the reply (a repaint) may run from then on without holding the request back.
    static Notifier* requestOut();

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
    // Every server path's fields live here, in the order the server expects; the operations add no
    // checks and no state, and fail as postForm / postJson / postRawJson do.

    // Form texts of values: an amount whole without decimals (150, 12.5), a service price always with
    // a decimal point (150.0), a date as yyyy-MM-dd, a flag as "1" or "0".
    static QString _num(double amount);
    static QString _price(double price);
    static QString _ymd(const QDate& date);
    static QString _flag(bool on);

    // Accounts and sign-in.
    static QCoro::Task<Js> logout(Timeout timeout = {});
    static QCoro::Task<Js> ping(Timeout timeout = {}, AsyncContext context = {});
    static QCoro::Task<Js> stores(Timeout timeout = {});
    // Also sends this device's identifier.
    static QCoro::Task<Js> regStatus(long long regId, QString token);
    // The sign-up form as the registration page built it ("register" itself is a keyword).
    static QCoro::Task<Js> register_(OJson form);

    // Session data and the change feed.
    static QCoro::Task<Js> essentials();
    // The cursors are the highest stamps received of each family; `epoch` the last epoch seen.
    static QCoro::Task<Js> changes(long long since, long long sinceVisits, long long sinceAttach,
                                   long long sinceAppt, QString epoch, long long sinceResult,
                                   Timeout timeout = {}, AsyncContext context = {});
    // An empty cover or approval number is left out.
    static QCoro::Task<Js> visitBill(QString visitId, QString approvalNo, QString coverId);

    // Clinic reference data and settings; `json` arguments are sent unchanged.
    static QCoro::Task<Js> labTests();
    static QCoro::Task<Js> labTestSave(QString json);
    static QCoro::Task<Js> labTestDelete(QString id);
    static QCoro::Task<Js> consentSave(OJson form);
    static QCoro::Task<Js> signatureSave(QString png);
    // `photo` (a JPEG data URL) is sent only when given.
    static QCoro::Task<Js> picSave(QString kind, QString item, long long color, QString icon,
                                   std::optional<QString> photo, int photoMode);
    static QCoro::Task<Js> deptSave(QString json);
    static QCoro::Task<Js> deptDelete(QString id);
    static QCoro::Task<Js> deptSettings(bool queuePerDept);
    static QCoro::Task<Js> hoursSave(QString days, int from, int to, int slot);
    static QCoro::Task<Js> doctorApply(QString fullName, QString specialty, QString licenseNo,
                                       QString syndicate, QString image);
    static QCoro::Task<Js> letterheadSave(QString json);
    static QCoro::Task<Js> deviceSave(QString json);
    static QCoro::Task<Js> deviceDelete(QString id);
    static QCoro::Task<Js> printDesigns();

    // Users and access.
    static QCoro::Task<Js> users();
    static QCoro::Task<Js> userAdd(QString userName, QString displayName, QString password);
    // "active" "-1" when not given; the password and display name only when given.
    static QCoro::Task<Js> userUpdate(long long uid, std::optional<bool> active = std::nullopt,
                                      std::optional<QString> displayName = std::nullopt,
                                      std::optional<QString> password = std::nullopt);
    static QCoro::Task<Js> userDelete(long long uid);
    static QCoro::Task<Js> userRestore(long long uid);
    static QCoro::Task<Js> doctorDept(QString userName, QString deptId);
    static QCoro::Task<Js> userAccess(QString userName, long long uid, int role, QStringList depts,
                                      long long rights);

    // Patients, attachments and the shared registry.
    static QCoro::Task<Js> attachGet(QString id);
    static QCoro::Task<Js> attachRemove(QString id, QString reason);
    static QCoro::Task<Js> cardIssue(QString patientId);
    static QCoro::Task<Js> registryCard(QString cardNo, QString pin);
    // Whether the shared registry holds the document; the number is sent as given (normalised).
    static QCoro::Task<Js> registryLookup(QString country, int idType, QString number);
    static QCoro::Task<Js> registryOtp(QString ref);
    static QCoro::Task<Js> registryReveal(QString ref, QString method, QString value);

    // Money, claims and catalogues.
    static QCoro::Task<Js> billDoc(QString visitId);
    // Always the last 7 days.
    static QCoro::Task<Js> cashDays();
    static QCoro::Task<Js> cashbox(QString day);
    static QCoro::Task<Js> claims();
    static QCoro::Task<Js> claimsCompany(QString compId);
    static QCoro::Task<Js> claim(QString id, bool csv = false);
    // Creates a batch: sent again only when it never left (see resendFor).
    static QCoro::Task<Js> claimCreate(QString compId, QDate from, QDate to);
    static QCoro::Task<Js> claimAct(QString id, QString act);
    // `payId` names the payment in every repetition.
    static QCoro::Task<Js> claimPay(QString id, QString payId, double amount, QDate date, QString reference,
                                    QString note);
    static QCoro::Task<Js> claimPayRemove(QString id, QString payId);
    static QCoro::Task<Js> claimReject(QString id, QString visitId, double amount, bool toPatient,
                                       QString note);
    static QCoro::Task<Js> insBillEdit(QString visitId, QString approvalNo);
    static QCoro::Task<Js> insCompanies();
    // A company without an id (a new one) is sent again only when it never left.
    static QCoro::Task<Js> insCompanySave(OJson company);
    static QCoro::Task<Js> services();
    // `id` 0 for a new service (sent again only when it never left); "deptId" only when given,
    // empty included.
    static QCoro::Task<Js> serviceSave(long long id, QString name, QString nameEn, double price, bool active,
                                       int taxClass, std::optional<QString> deptId);
    static QCoro::Task<Js> materialSave(QString json);
    static QCoro::Task<Js> materialDelete(QString id);
    // "data" "1" only when `withData`.
    static QCoro::Task<Js> stats(QDate from, QDate to, QString q, QString view, bool withData);
    // Print designs within a time-out of the caller's (api_client_ops_print.cpp).
    static QCoro::Task<Js> printDesigns(Timeout timeout);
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
