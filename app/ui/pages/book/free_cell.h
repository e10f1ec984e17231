#pragma once
// One free cell of the day grid: a dashed outline around a plus and, when asked, the slot's time.
// A tap on a slot that has ended books nothing.
#include <QDateTime>
#include <functional>

#include "app_export.h"
#include "nuv_ui/controls/kit_tap.h"

class NUV_APP_EXPORT FreeCell : public KitTap {
    Q_OBJECT
  public:
    // `end` is the slot's end: once the clock passes it the tap is refused.
    FreeCell(QDateTime start, QDateTime end, QString label, bool showTime,
             std::function<void(QDateTime)> onTap, QWidget* parent = nullptr);
    const QDateTime& start() const { return start_; }

  protected:
    void paintEvent(QPaintEvent* e) override;

  private:
    QDateTime start_;
    QDateTime end_;
    bool showTime_;
};
