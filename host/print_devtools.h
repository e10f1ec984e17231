#pragma once
// The DevTools methods the print engine sends, each done by the web engine call that does the same work.
// No remote-debugging port is opened: any local process could read a patient's document through one.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

class PrintView;

// A method not served, parameters it cannot take, or a call that failed; `reply` is the DevTools error
// object as JSON text.
class DevToolsFailure : public std::runtime_error {
  public:
    explicit DevToolsFailure(const std::string& reply) : std::runtime_error(reply) {}
};

class PrintDevTools {
  public:
    explicit PrintDevTools(PrintView* view) : view_(view) {}

    // The result object of `method` as JSON text; `params` is the JSON object of its parameters.
    // Throws DevToolsFailure, or PrintViewLost when the view's renderer ended meanwhile.
    QCoro::Task<QByteArray> call(QString method, QByteArray params);

  private:
    using Json = nlohmann::json;
    QCoro::Task<Json> evaluate(Json params);
    QCoro::Task<Json> emulateMedia(Json params);
    QCoro::Task<Json> overrideMetrics(Json params);
    QCoro::Task<Json> clearMetrics();
    QCoro::Task<Json> layoutMetrics();
    QCoro::Task<Json> screenshot(Json params);
    QCoro::Task<Json> printToPdf(Json params);
    // The {"v"} or {"e"} answer of the view's evaluation of `script`.
    QCoro::Task<Json> valueOf(QString script);

    PrintView* view_;
};
