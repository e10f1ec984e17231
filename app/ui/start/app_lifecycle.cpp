/*
 * Filters the application's events for state, hide and show changes of the root's current window,
 * and calls onHide or onShow when its hidden state flips.
 */
#include "ui/start/app_lifecycle.h"

#include <QApplication>
#include <QEvent>

AppLifecycle::AppLifecycle(QWidget* root, std::function<void()> onHide, std::function<void()> onShow)
    : QObject(root), root_(root), onHide_(std::move(onHide)), onShow_(std::move(onShow)) {
    // Application-wide, so that the window around the root is watched whichever it turns out to be.
    qApp->installEventFilter(this);
}

AppLifecycle::~AppLifecycle() {
    // qApp is null once the application object has been destroyed.
    if (qApp) qApp->removeEventFilter(this);
}

bool AppLifecycle::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::WindowStateChange:
        case QEvent::Hide:
        case QEvent::Show:
            if (root_ && watched == root_->window()) check();
            break;
        default:
            break;
    }
    return false;
}

void AppLifecycle::check() {
    QWidget* window = root_->window();
    const bool nowHidden = window->isMinimized() || !window->isVisible();
    // One change can bring several events, such as a state change and a hide; just the first that
    // flips the state calls back.
    if (nowHidden == hidden_) return;
    hidden_ = nowHidden;
    const auto& react = hidden_ ? onHide_ : onShow_;
    if (react) react();
}
