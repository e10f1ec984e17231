// Baseline of the cold-start benchmark: an empty Qt main window, shown, that reports its first frame
// once it has been painted (after the window's first exposure, as the program does) and closes.
#include <QApplication>
#include <QMainWindow>
#include <QWindow>

#include "first_paint.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow w;
    w.setGeometry(10, 10, 1280, 720);
    FirstPaint first("first-frame");
    w.show();
    w.windowHandle()->installEventFilter(&first);
    return app.exec();
}
