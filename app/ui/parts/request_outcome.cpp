/*
 * Turns the result of a server request into what a screen shows: data, an error text, or nothing
 * when a change was accepted. Exceptions and refusals take separate paths, since a refusal is a
 * reply whose "ok" is not true. fetch serves reads and sendChange serves writes; changeEssentials
 * and editThenReload add a reload of the session's essentials after success.
 */
#include "ui/parts/request_outcome.h"

#include <QPointer>
#include <QVariant>

#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "session/sign_in.h"
#include "sync/failure_kind.h"
#include "ui/nav/dialogs.h"

namespace request_outcome {

bool isNetwork(std::exception_ptr error) {
    return failureKindOf(error) == FailureKind::Network;
}

QString failureText(std::exception_ptr error, const QString& netKey) {
    if (isNetwork(error)) return L::t(netKey);
    return Crash::describe(error);
}

QString refusalText(const Js& reply, const QString& fallbackKey) {
    const QString message = reply.message().value_or(QString());
    return message.isEmpty() ? L::t(fallbackKey) : message;
}

bool accepted(const Js& reply) {
    return reply.b(QStringLiteral("ok"));
}

// An exception decides first, even when a reply arrived; a missing or refused reply comes next,
// and no text means success.
std::optional<QString> outcomeText(std::exception_ptr failure, const std::optional<Js>& reply,
                                   const QString& netKey) {
    if (failure) return failureText(failure, netKey);
    if (!reply || !accepted(*reply)) return refusalText(reply.value_or(Js()), QStringLiteral("error"));
    return std::nullopt;
}

// An accepted reply replaces the data and a refusal clears it, while a request that threw leaves
// the earlier data on screen. The error is overwritten in all three cases, so success removes an
// old one.
void Fetched::settleData(std::optional<Js>& data, std::optional<QString>& shownError) const {
    if (reply)
        data = reply->o(QStringLiteral("data"));
    else if (reached)
        data.reset();
    shownError = error;
}

QCoro::Task<Fetched> fetch(QCoro::Task<Js> asking) {
    std::optional<Js> reply;
    std::exception_ptr failure;
    try {
        reply = co_await asking;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) co_return Fetched{std::nullopt, failureText(failure, QStringLiteral("ins.online")), false};
    if (!accepted(*reply))
        co_return Fetched{std::nullopt, refusalText(*reply, QStringLiteral("error")), true};
    co_return Fetched{std::move(reply), std::nullopt, true};
}

// The functions are taken by value and live in the coroutine's frame, so their captures last while
// it is suspended. An exception from onAccepted is reported as a failure too, although the server
// had accepted the change.
QCoro::Task<std::optional<QString>> sendChange(std::function<QCoro::Task<Js>()> job, QString tag,
                                               std::function<QCoro::Task<>(Js)> onAccepted) {
    std::optional<Js> reply;
    std::exception_ptr failure;
    try {
        QCoro::Task<Js> sending = job();
        reply = co_await sending;
        if (accepted(*reply) && onAccepted) {
            QCoro::Task<> settling = onAccepted(*reply);
            co_await settling;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && !tag.isEmpty()) Crash::log(failure, tag);
    co_return outcomeText(failure, reply, QStringLiteral("mat.online"));
}

QCoro::Task<std::optional<QString>> changeEssentials(std::function<QCoro::Task<Js>()> job,
                                                     std::function<void()> onOk) {
    QCoro::Task<std::optional<QString>> sending =
        sendChange(std::move(job), {}, [onOk = std::move(onOk)](Js) -> QCoro::Task<> {
            if (onOk) onOk();
            QCoro::Task<> reloading = SignIn::loadEssentials();
            co_await reloading;
        });
    co_return co_await sending;
}

QCoro::Task<> editThenReload(QWidget* page, QWidget* form, std::function<QCoro::Task<>()> reloadPage) {
    QPointer<QWidget> alive(page);
    QCoro::Task<QVariant> editing = dialogs::push(page, form);
    const QVariant saved = co_await editing;
    // The page may be destroyed while the form is open, and a form closed with anything but true
    // has nothing to reload.
    if (!alive || saved != QVariant(true)) co_return;
    QCoro::Task<> loading = reloadPage();
    co_await loading;
    QCoro::Task<> reloading = SignIn::loadEssentials();
    co_await reloading;
}

}  // namespace request_outcome
