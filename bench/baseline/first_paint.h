#pragma once
// What the baseline windows share: waiting for the exposure in which Qt paints the window, then
// reporting it on the error output with the line the benchmark reads, and quitting just after it.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>
#include <cstdio>

class FirstPaint : public QObject {
  public:
    explicit FirstPaint(const char* line) : line_(line) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* surface = static_cast<QWindow*>(watched);
        if (event->type() == QEvent::Expose && surface->isExposed()) {
            watched->removeEventFilter(this);
            const char* line = line_;
            QTimer::singleShot(0, qApp, [line] {
                std::fprintf(stderr, "%s\n", line);
                std::fflush(stderr);
                qApp->quit();
            });
        }
        return false;
    }

  private:
    const char* line_;
};
