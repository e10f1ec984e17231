#include "ui/start/page_frames.h"

#include <QEvent>
#include <QTimer>
#include <QWindow>

#include "ui/nav/nav.h"

PageFrames::PageFrames(Nav* nav, std::function<void(QWidget*)> painted)
    : QObject(nav), nav_(nav), painted_(std::move(painted)) {
    connect(nav, &Nav::stackChanged, this, [this] {
        QWidget* top = nav_->top();
        if (!top || top == reported_) return;
        pending_ = top;
        watchWindow();
        nav_->window()->update();
    });
}

bool PageFrames::eventFilter(QObject* watched, QEvent* event) {
    // The root is built before the host puts it in its window, and that window gets its surface
    // when it is first shown: watched from the show on, before its first exposure comes.
    if (watched == watchedWindow_ && event->type() == QEvent::ParentChange) {
        QTimer::singleShot(0, this, [this] { watchWindow(); });
        return false;
    }
    if (watched == watchedWindow_ && event->type() == QEvent::Show) {
        watchWindow();
        return false;
    }
    if (!pending_) return false;
    // A shown window paints its dirty region on an update request, and paints itself whole when it
    // is first exposed, with no update request at all: a page on top at either has its frame once
    // that event has been handled. Without the exposure, a page shown by the window's first frame
    // and replaced before any update request (a start page that routes at once) would never be told.
    const bool update = event->type() == QEvent::UpdateRequest && watched == watchedWindow_;
    const bool exposed = event->type() == QEvent::Expose && watched == watchedSurface_ && watchedSurface_ &&
                         watchedSurface_->isExposed();
    if (update || exposed) framed();
    return false;
}

void PageFrames::framed() {
    reported_ = pending_;
    pending_ = nullptr;
    QTimer::singleShot(0, this, [this, page = reported_] {
        if (page) painted_(page);
    });
}

void PageFrames::watchWindow() {
    QWidget* window = nav_->window();
    if (window != watchedWindow_) {
        if (watchedWindow_) watchedWindow_->removeEventFilter(this);
        watchedWindow_ = window;
        window->installEventFilter(this);
        window->update();
    }
    QWindow* surface = window->windowHandle();
    if (surface == watchedSurface_) return;
    if (watchedSurface_) watchedSurface_->removeEventFilter(this);
    watchedSurface_ = surface;
    if (surface) surface->installEventFilter(this);
}
