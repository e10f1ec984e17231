/*
 * Takes a window through focus changes, minimising, restoring, hiding and showing, and compares
 * the exact order of the callbacks from `AppLifecycle`, which is given a child widget and must
 * follow the window around it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "ui/start/app_lifecycle.h"

namespace {

TEST(AppLifecycleTest, MinimisingOrHidingTheWindowCountsButFocusDoesNot) {
    QWidget window;
    auto* root = new QWidget(&window);
    QStringList heard;
    AppLifecycle life(
        root, [&heard] { heard << "hide"; }, [&heard] { heard << "show"; });
    window.show();
    EXPECT_TRUE(heard.isEmpty());  // the first show is no return

    QEvent out(QEvent::WindowDeactivate);
    // `sendEvent` delivers at once, so `heard` can be checked without running the event loop.
    QApplication::sendEvent(&window, &out);
    QEvent in(QEvent::WindowActivate);
    QApplication::sendEvent(&window, &in);
    EXPECT_TRUE(heard.isEmpty());

    window.showMinimized();
    EXPECT_EQ(heard, QStringList{"hide"});
    window.showNormal();
    EXPECT_EQ(heard, QStringList({"hide", "show"}));
    window.hide();
    window.show();
    EXPECT_EQ(heard, QStringList({"hide", "show", "hide", "show"}));
    EXPECT_FALSE(life.hidden());
}

}  // namespace
