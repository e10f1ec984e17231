#pragma once
// Tells, for the program's own start-up tests and benchmarks, when each page that comes on top of a
// navigator has had its first frame painted.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "app_export.h"

class Nav;
class QWindow;

class NUV_APP_EXPORT PageFrames : public QObject {
  public:
    // `painted` is called on the UI thread once per page, just after the first frame that showed it
    // (a page replaced before any frame showed it is not told). The navigator may be put in its
    // window, and the window shown, after this is made.
    PageFrames(Nav* nav, std::function<void(QWidget* page)> painted);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void watchWindow();
    void framed();

    Nav* nav_;
    std::function<void(QWidget*)> painted_;
    QPointer<QWidget> pending_;
    QPointer<QWidget> reported_;
    QPointer<QWidget> watchedWindow_;
    QPointer<QWindow> watchedSurface_;
};
