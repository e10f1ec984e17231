#pragma once
// The signed-in account's changes still waiting in the outbox, those the server refused first, with
// a delete that drops an entry and its change, and an explicit sync.
#include <QCoro/QCoroTask>
#include <QList>
#include <optional>

#include "app_export.h"
#include "data/local/pending_op.h"
#include "ui/parts/page_frame.h"

class NUV_APP_EXPORT PendingOpsPage : public PageFrame {
    Q_OBJECT
  public:
    explicit PendingOpsPage(QWidget* parent = nullptr);

    const std::optional<QList<PendingOp>>& ops() const { return ops_; }
    const std::optional<QString>& readError() const { return readError_; }
    bool syncing() const { return syncing_ > 0; }
    QCoro::Task<> load();
    QCoro::Task<> sync();
    QCoro::Task<> remove(PendingOp op);

  protected:
    void changeEvent(QEvent* e) override;

  private:
    void redraw();
    QWidget* card(const PendingOp& op);

    std::optional<QList<PendingOp>> ops_;
    std::optional<QString> readError_;
    int syncing_ = 0;  // syncs started here and still running; each press runs its own
    bool closed_ = false;
};
