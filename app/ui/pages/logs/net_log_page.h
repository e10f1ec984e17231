#pragma once
// The network log: the timings of the last exchanges with the server, summed per request path and
// listed one by one, written left to right; the user can copy them as a report or clear them.
#include <QCoro/QCoroTask>

#include "app_export.h"
#include "ui/parts/page_frame.h"

class NUV_APP_EXPORT NetLogPage : public PageFrame {
    Q_OBJECT
  public:
    static constexpr int rawLines = 120;

    explicit NetLogPage(QWidget* parent = nullptr);

    bool copied() const { return copied_; }
    // Puts the network log's report for the current server on the clipboard.
    QCoro::Task<> copy();
    // Empties the network log at once and draws the screen again.
    void clear();

  protected:
    void changeEvent(QEvent* e) override;

  private:
    // Draws from a fresh copy of the network log.
    void redraw();
    bool copied_ = false;
    bool copying_ = false;
};
