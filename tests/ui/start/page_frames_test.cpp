#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "ui/nav/nav.h"
#include "ui/start/page_frames.h"

namespace {

QWidget* pageFramesPage(const QString& name) {
    auto* page = new QWidget;
    page->setObjectName(name);
    return page;
}

// Runs events until `done` holds or two seconds have passed.
template <class Done>
void pageFramesRunUntil(Done done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Replaces the navigator's page as soon as the window's exposure has been handled, ahead of any
// update request the showing left.
class PageFramesRouteAtOnce : public QObject {
  public:
    explicit PageFramesRouteAtOnce(Nav* nav) : nav_(nav) {}

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Expose && nav_) {
            QMetaObject::invokeMethod(
                nav_, [n = nav_] { n->replaceAll(pageFramesPage(QStringLiteral("next"))); },
                Qt::QueuedConnection);
            nav_ = nullptr;
        }
        return false;
    }

  private:
    Nav* nav_;
};

// The program's start: the root and its first page are made before the window is shown, and the
// window's first exposure paints that page whole with no update request; the page may give way to
// the next before any update request is handled.
TEST(PageFramesTest, APageShownOnlyByTheWindowsFirstExposureIsStillTold) {
    QWidget window;
    window.resize(400, 300);
    auto* nav = new Nav;
    auto* box = new QVBoxLayout(&window);
    box->addWidget(nav);
    QStringList told;
    new PageFrames(nav, [&told](QWidget* page) { told << page->objectName(); });
    nav->replaceAll(pageFramesPage(QStringLiteral("start")));
    QCoreApplication::processEvents();
    PageFramesRouteAtOnce route(nav);
    window.winId();
    window.windowHandle()->installEventFilter(&route);
    window.show();
    pageFramesRunUntil([&told] { return told.contains(QStringLiteral("next")); });
    EXPECT_EQ(told, QStringList({QStringLiteral("start"), QStringLiteral("next")}));
}

TEST(PageFramesTest, EachPageThatComesOnTopIsToldAtItsFirstFrameAndOnlyOnce) {
    QWidget window;
    window.resize(400, 300);
    auto* nav = new Nav;
    auto* box = new QVBoxLayout(&window);
    box->addWidget(nav);
    QStringList told;
    new PageFrames(nav, [&told](QWidget* page) { told << page->objectName(); });
    window.show();
    pageFramesRunUntil([&window] { return window.windowHandle()->isExposed(); });
    nav->replaceAll(pageFramesPage(QStringLiteral("main")));
    pageFramesRunUntil([&told] { return told.size() == 1; });
    auto pushing = nav->push(pageFramesPage(QStringLiteral("pushed")));
    pageFramesRunUntil([&told] { return told.size() == 2; });
    nav->pop();
    pageFramesRunUntil([&told] { return told.size() == 3; });
    // Frames of a page already told tell nothing more.
    for (int i = 0; i < 10; ++i) {
        nav->update();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(told, QStringList({QStringLiteral("main"), QStringLiteral("pushed"), QStringLiteral("main")}));
}

}  // namespace
