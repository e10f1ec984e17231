#pragma once
// The transfer report: what the sync service did in this run and before, with the pending changes of
// this device, as selectable text the user can copy or clear.
#include <QCoro/QCoroTask>
#include <optional>

#include "app_export.h"
#include "ui/parts/page_frame.h"

class NUV_APP_EXPORT SyncLogPage : public PageFrame {
    Q_OBJECT
  public:
    explicit SyncLogPage(QWidget* parent = nullptr);

    // None while the report is being made.
    const std::optional<QString>& report() const { return report_; }
    // Makes the report again; a failure is logged and its description shown instead.
    QCoro::Task<> load();
    // Puts the report on the clipboard; nothing is done before the report is ready.
    QCoro::Task<> copy();
    // Asks, then empties the log and makes the report again.
    QCoro::Task<> clear();

  protected:
    void changeEvent(QEvent* e) override;

  private:
    void redraw();
    std::optional<QString> report_;
    int loads_ = 0;
};
