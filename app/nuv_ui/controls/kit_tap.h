#pragma once
// A kit widget that runs an action on a tap (mouse or Space/Enter), with a pressed highlight
// inside its shape. Without an action it takes no taps.
#include <QPainterPath>
#include <functional>

#include "app_export.h"
#include "nuv_ui/controls/kit_widget.h"

class NUV_APP_EXPORT KitTap : public KitWidget {
    Q_OBJECT
  public:
    explicit KitTap(QWidget* parent = nullptr);

    void setOnTap(std::function<void()> action);
    bool tappable() const { return bool(action_); }
    bool pressed() const { return pressed_; }

  signals:
    void tapped();

  protected:
    // The shape that takes taps and holds the highlight; the whole rectangle by default.
    virtual QPainterPath shape() const;
    // Whether `paintHighlight` paints anything now: pressed or hovered, with an action.
    bool highlighted() const { return action_ && (pressed_ || hovered_); }
    void paintHighlight(QPainter& p) const;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

  private:
    void run();
    std::function<void()> action_;
    bool pressed_ = false;
    bool hovered_ = false;
};
