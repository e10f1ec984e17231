#pragma once
// The tappable field frame shared by the date and time fields: an icon and a left-to-right text.
#include <functional>

#include "app_export.h"
#include "nuv_ui/controls/kit_tap.h"

class NUV_APP_EXPORT PickBox : public KitTap {
    Q_OBJECT
  public:
    PickBox(QString text, int icon, bool enabled, std::function<void()> onTap, QWidget* parent = nullptr);

    QString text() const { return text_; }
    bool active() const { return enabled_; }
    // Accent icon and ink text while enabled, both muted when not.
    QColor iconColor() const;
    QColor textColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent*) override;

  private:
    QString text_;
    int icon_;
    bool enabled_;
};
