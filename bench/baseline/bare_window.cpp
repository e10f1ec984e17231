// Baseline of the cold-start benchmark: an empty Qt main window, shown, that reports its first frame
// once it has been painted (after the window's first exposure, as the program does) and closes.
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>
#include <QWindow>
#include <cstdio>

namespace {

// Waits for the exposure in which Qt paints the window, and quits just after it.
class FirstPaint : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* surface = static_cast<QWindow*>(watched);
        if (event->type() == QEvent::Expose && surface->isExposed()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, qApp, [] {
                std::fprintf(stderr, "first-frame\n");
                std::fflush(stderr);
                qApp->quit();
            });
        }
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow w;
    w.setGeometry(10, 10, 1280, 720);
    FirstPaint first;
    w.show();
    w.windowHandle()->installEventFilter(&first);
    return app.exec();
}
