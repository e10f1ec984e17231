#include "host_window.h"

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
    emit firstFrameShown();
}

void HostWindow::bringToFront() {
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}
