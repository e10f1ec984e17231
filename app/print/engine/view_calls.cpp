/*
 * Talks to the host's view in three layers: eval() goes through cdp(), and cdp() through call().
 * Each layer turns its own kind of failure into an exception, so the caller gets either a usable
 * value or an error.
 */
#include "print/engine/view_calls.h"

#include "print/engine/print_errors.h"

QCoro::Task<QVariant> ViewCalls::call(QString method, QVariantMap arguments) {
    if (!channel_) throw PrintChannelError(QStringLiteral("no_webview"), QStringLiteral("no print channel"));
    auto calling = channel_->invoke(method, arguments);
    nuv::ChannelReply reply = co_await calling;
    if (reply.kind == nuv::ChannelReply::Kind::Error) throw PrintChannelError(reply.code, reply.message);
    if (reply.kind == nuv::ChannelReply::Kind::NotImplemented)
        throw PrintChannelError(QStringLiteral("not_implemented"), method + QStringLiteral(" is not served"));
    co_return reply.value;
}

QCoro::Task<ViewCalls::Json> ViewCalls::cdp(QString method, Json params) {
    QVariantMap args;
    args.insert(QStringLiteral("method"), method);
    // Parameters travel as JSON text inside the variant map, and empty ones as "{}".
    args.insert(QStringLiteral("params"),
                QString::fromStdString(params.empty() ? std::string("{}") : params.dump()));
    auto calling = call(QStringLiteral("cdp"), args);
    const QVariant reply = co_await calling;
    const std::string text = reply.isNull() ? std::string("{}") : reply.toString().toStdString();
    // With exceptions turned off, malformed text gives a discarded value; that is no object
    // either, so the one check below covers both cases.
    Json result = Json::parse(text, nullptr, false);
    if (!result.is_object())
        throw PrintStateError(method + QStringLiteral(": the reply is not a JSON object"));
    co_return result;
}

QCoro::Task<ViewCalls::Json> ViewCalls::eval(QString script) {
    auto evaluating =
        cdp(QStringLiteral("Runtime.evaluate"),
            Json{{"expression", script.toStdString()}, {"awaitPromise", true}, {"returnByValue", true}});
    Json reply = co_await evaluating;
    // A script that throws still comes back as a successful DevTools reply, so call() cannot
    // notice it.
    if (reply.contains("exceptionDetails"))
        throw PrintStateError(QStringLiteral("script: ") +
                              QString::fromStdString(reply["exceptionDetails"].dump()));
    // The script 1+1 replies with a "result" object whose "value" is 2. A script ending in
    // undefined has no "value" and yields null.
    auto result = reply.find("result");
    if (result == reply.end() || !result->is_object()) co_return Json();
    co_return result->value("value", Json());
}
