#pragma once
// The calls the print engine makes on the host's view over the print channel: a channel method, one
// DevTools call, one script evaluation. They never queue; the engine's jobs call them in turn.
#include <QCoro/QCoroTask>
#include <QString>
#include <QVariant>
#include <nlohmann/json.hpp>

#include "app_export.h"
#include "host_context.h"

class NUV_APP_EXPORT ViewCalls {
  public:
    using Json = nlohmann::ordered_json;

    explicit ViewCalls(nuv::MethodChannel* channel) : channel_(channel) {}

    // The method's value; a refusal is thrown as PrintChannelError with the host's code and message
    // (also "no_webview" when there is no channel).
    QCoro::Task<QVariant> call(QString method, QVariantMap arguments = {});
    // The DevTools method's result object; a reply that is not a JSON object throws.
    QCoro::Task<Json> cdp(QString method, Json params = Json::object());
    // The script's value (awaiting a promise); an exception in the script throws PrintStateError
    // "script: " with its details.
    QCoro::Task<Json> eval(QString script);

  private:
    nuv::MethodChannel* channel_;
};
