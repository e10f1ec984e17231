#pragma once
// The program's only top-level window; it shows itself once the application drew its first frame, and
// says so once that frame has been painted on screen.
#include <QMainWindow>
#include <memory>

#include "host_context.h"

class PrintChannel;

class HostWindow : public QMainWindow {
    Q_OBJECT
  public:
    static constexpr int originX = 10, originY = 10, width = 1280, height = 720;

    HostWindow();
    ~HostWindow() override;

    nuv::HostContext& context() { return context_; }
    // Shows the window (restoring it when minimised) and brings it to the front.
    void bringToFront();
    bool revealed() const { return revealed_; }
    // The program's one way out, for the window's close button and the session's end signals alike:
    // lets the application close down, then quits the event loop with 0. Further calls wait for it.
    void quit();

  signals:
    // After the first paint of the shown window, not at the show itself.
    void firstFramePainted();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void setRoot(QWidget* root);
    void reveal();

    nuv::ChannelRegistry channels_;
    std::unique_ptr<PrintChannel> printChannel_;
    nuv::HostContext context_;
    bool revealed_ = false;
    bool quitting_ = false;
};
