#pragma once
// The confirmation after a booking: a check, a title and a detail line at the bottom of the window,
// with an optional Undo. Without Undo it goes after 4 s; with it, it stays until Undo is tapped or
// another notice takes its place.
#include <QString>
#include <functional>

#include "app_export.h"
#include "nuv_ui/controls/kit_widget.h"

class QTimer;

class NUV_APP_EXPORT DoneNotice : public KitWidget {
    Q_OBJECT
  public:
    static constexpr int kShowMs = 4000;
    // Shows it over the bottom of `context`'s window, replacing a notice already there; null when the
    // context has no window.
    static DoneNotice* post(QWidget* context, const QString& title, const QString& detail,
                            std::function<void()> onUndo = {});
    QString title() const { return title_; }
    QString detail() const { return detail_; }
    // Null while the notice stays until acted on.
    QTimer* timer() const { return timer_; }

  protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    DoneNotice(QWidget* window, QString title, QString detail, std::function<void()> onUndo);
    void place();
    QString title_, detail_;
    QTimer* timer_ = nullptr;
};
