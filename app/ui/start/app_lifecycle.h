#pragma once
// Tells when the application's window goes to the background and comes back: minimised or hidden
// counts, a mere loss of focus does not (on X11 and Wayland focus comes and goes with every
// alt-tab, and the PIN re-lock and the automatic sync follow this).
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "app_export.h"

class NUV_APP_EXPORT AppLifecycle : public QObject {
    Q_OBJECT
  public:
    // Watches the top-level window of `root` (the window it is in when shown, which a host may
    // provide later than the root is made).
    AppLifecycle(QWidget* root, std::function<void()> onHide, std::function<void()> onShow);
    ~AppLifecycle() override;
    bool hidden() const { return hidden_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void check();
    QPointer<QWidget> root_;
    std::function<void()> onHide_;
    std::function<void()> onShow_;
    bool hidden_ = false;
};
