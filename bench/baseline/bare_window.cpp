// Baseline of the cold-start benchmark: an empty Qt main window, shown, then closed after its first frame.
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QElapsedTimer t;
    t.start();
    QApplication app(argc, argv);
    QMainWindow w;
    w.setGeometry(10, 10, 1280, 720);
    w.show();
    QTimer::singleShot(0, &app, [&] {
        std::fprintf(stderr, "first-frame-ms %lld\n", static_cast<long long>(t.elapsed()));
        app.quit();
    });
    return app.exec();
}
