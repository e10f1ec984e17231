#pragma once
// The first page of the application root and of every fresh decision: the product mark, a
// progress indicator and one status line while it decides, once after its first frame, which page
// follows (main, sign-in, account switch or welcome), replacing the whole navigation stack.
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>

#include "app_export.h"

class KitText;

class NUV_APP_EXPORT StartPage : public QWidget {
    Q_OBJECT
  public:
    explicit StartPage(QWidget* parent = nullptr);

    QString status() const { return status_; }
    // Whether the failure (or the failure it carries) comes from the database engine.
    static bool engineFailure(std::exception_ptr error);

  protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    static QCoro::Task<> route(QPointer<StartPage> page);
    static QCoro::Task<> routeSteps(QPointer<StartPage> page);
    // Sets the status line while the page is on screen.
    static void say(const QPointer<StartPage>& page, const QString& key);
    // Replaces the whole stack by the page `make` builds, while the start page is on screen.
    static void go(const QPointer<StartPage>& page, const std::function<QWidget*()>& make);
    void applyStatus();

    QString status_;  // a localisation key; empty until the routing says something
    KitText* statusLine_ = nullptr;
    bool routed_ = false;
};
