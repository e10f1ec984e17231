#include "host_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>

#include "print_channel.h"

HostWindow::HostWindow() {
    setObjectName(QStringLiteral("host-window"));
    setWindowTitle(QStringLiteral("NUV Clinic"));
    setGeometry(originX, originY, width, height);
    printChannel_ = std::make_unique<PrintChannel>(this);
    channels_.add(nuv::printChannelName(), printChannel_.get());
    context_.channels = &channels_;
    context_.window = this;
    context_.setRoot = [this](QWidget* root) { setRoot(root); };
    context_.firstFrame = [this] { reveal(); };
}

HostWindow::~HostWindow() {
    // The print channel goes before the application's widgets.
    channels_.remove(nuv::printChannelName());
    printChannel_.reset();
    delete takeCentralWidget();
}

void HostWindow::setRoot(QWidget* root) {
    if (QWidget* old = takeCentralWidget()) old->deleteLater();
    setCentralWidget(root);
    root->setFocus();
}

void HostWindow::reveal() {
    if (revealed_) return;
    revealed_ = true;
    showNormal();
    // Qt paints and flushes a widget window while it handles the window's exposure; the report waits
    // for the first one and comes after it.
    if (QWindow* surface = windowHandle()) surface->installEventFilter(this);
}

bool HostWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed()) {
        watched->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] { emit firstFramePainted(); });
    }
    return QMainWindow::eventFilter(watched, event);
}

void HostWindow::bringToFront() {
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void HostWindow::quit() {
    if (quitting_) return;
    quitting_ = true;
    // exit rather than quit: quit asks every window to close again, and this one refuses until here.
    if (!context_.closeDown) {
        QCoreApplication::exit(0);
        return;
    }
    context_.closeDown([] { QCoreApplication::exit(0); });
}

void HostWindow::closeEvent(QCloseEvent* event) {
    // The window stays until the application has closed its database; the quit then ends the loop.
    event->ignore();
    quit();
}
