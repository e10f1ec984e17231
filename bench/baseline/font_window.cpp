// Baseline of the welcome page's cold start: a Qt main window that first registers every font file
// of the folder it is given (the program's own font assets), as the program does at its start, then
// shows one line of text in the program's first typeface and reports its first painted frame the way
// the program reports its pages ("page FontWindow"), and closes.
#include <QApplication>
#include <QDirIterator>
#include <QFontDatabase>
#include <QLabel>
#include <QMainWindow>
#include <QWindow>

#include "first_paint.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString fonts = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QDirIterator files(fonts, {QStringLiteral("*.ttf")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) QFontDatabase::addApplicationFont(files.next());
    QMainWindow w;
    w.setGeometry(10, 10, 1280, 720);
    auto* line = new QLabel(QStringLiteral("NUV Clinic — مرحبا"));
    line->setFont(QFont(QStringLiteral("IBM Plex Sans Arabic"), 18));
    line->setAlignment(Qt::AlignCenter);
    w.setCentralWidget(line);
    FirstPaint first("page FontWindow");
    w.show();
    w.windowHandle()->installEventFilter(&first);
    return app.exec();
}
