#pragma once
// Keeps the print view to its own origin: a patient's document may not reach out to any other address.
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

class PrintRequestFilter : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
  public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    // The virtual origin and inline "data:" addresses pass; every other scheme and host is blocked.
    static bool allows(const QUrl& url);
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
};
