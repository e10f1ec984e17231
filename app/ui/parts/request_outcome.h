#pragma once
// What a screen shows for the outcome of one server request: a network failure in
// the screen's own words, any other failure as described, a refusal by the server's message.
#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>

#include "app_export.h"
#include "core/text/js.h"

namespace request_outcome {

// The server was not reached or the exchange broke off (the client's network fault).
NUV_APP_EXPORT bool isNetwork(std::exception_ptr error);
// The text of `netKey` for a network failure, else the described failure.
NUV_APP_EXPORT QString failureText(std::exception_ptr error, const QString& netKey);
// The reply's "message" when it has one that is not empty, else the text of `fallbackKey`.
NUV_APP_EXPORT QString refusalText(const Js& reply, const QString& fallbackKey);
// Whether the reply's "ok" is true.
NUV_APP_EXPORT bool accepted(const Js& reply);
// What to tell of one exchange: the failure when there was one (the `netKey` text for a network
// failure), else the refusal when the reply was not accepted, else nothing.
NUV_APP_EXPORT std::optional<QString> outcomeText(std::exception_ptr failure, const std::optional<Js>& reply,
                                                  const QString& netKey);

// What one request for a screen's data came back with.
struct NUV_APP_EXPORT Fetched {
    std::optional<Js> reply;       // the reply, when the server accepted the request
    std::optional<QString> error;  // the text the screen shows instead, when it did not
    bool reached = true;           // false when the exchange failed: what was on show stays valid
    // Puts the reply's "data" or the text in the screen's two slots; a failed exchange keeps the
    // data the screen holds, a refusal clears it.
    void settleData(std::optional<Js>& data, std::optional<QString>& shownError) const;
};
// Awaits `asking`, sorting the outcome into an accepted reply, a refusal (the server's message) or a
// failure (the "ins.online" text for a network failure).
NUV_APP_EXPORT QCoro::Task<Fetched> fetch(QCoro::Task<Js> asking);

// Sends one change and, when the server accepts it, awaits `onAccepted` with the reply. Returns the
// text to tell when it did not work (the refusal, or the failure, logged under `tag` unless it is
// empty, with the "mat.online" text for a network failure), else nothing.
NUV_APP_EXPORT QCoro::Task<std::optional<QString>> sendChange(
    std::function<QCoro::Task<Js>()> job, QString tag, std::function<QCoro::Task<>(Js)> onAccepted = {});

// Sends a change to the clinic's essentials (departments, devices): when the server accepts it,
// `onOk` runs and the essentials are loaded again. Returns the text to tell when it did not work
// (the refusal, or the failure with the "mat.online" text for a network failure), else nothing.
NUV_APP_EXPORT QCoro::Task<std::optional<QString>> changeEssentials(std::function<QCoro::Task<Js>()> job,
                                                                    std::function<void()> onOk);

// Opens `form` over `page`; once it pops with true, awaits `reloadPage` (called only while the page
// lives) and then the session's essentials, which carry what the other screens use.
NUV_APP_EXPORT QCoro::Task<> editThenReload(QWidget* page, QWidget* form,
                                            std::function<QCoro::Task<>()> reloadPage);

}  // namespace request_outcome
