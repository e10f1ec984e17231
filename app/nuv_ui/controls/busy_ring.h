#pragma once
// The turning progress circle: an accent arc that walks round a square box, turning only while the
// circle is shown so a hidden one costs no timer ticks.
#include "app_export.h"
#include "nuv_ui/controls/kit_widget.h"

class QTimer;

class NUV_APP_EXPORT BusyRing : public KitWidget {
    Q_OBJECT
  public:
    // A circle `side` by `side`.
    explicit BusyRing(int side, QWidget* parent = nullptr);

    // Whether the arc is turning now: only while the circle is shown.
    bool _turning() const;
    // Where the arc starts now, in degrees counter-clockwise from three o'clock.
    int _angle() const;
    // Turns the arc one step, as each tick of the circle's timer does.
    void _step();

  protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

  private:
    int angle_ = 0;
    QTimer* turn_;
};
