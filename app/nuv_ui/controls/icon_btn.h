/*
 * A tap button of fixed size that works out its icon and fill colours anew at each paint, so they
 * follow its surroundings.
 */
#pragma once
// The kit's square icon button (40 by 38, radius 12).
#include <QColor>
#include <optional>

#include "app_export.h"
#include "nuv_ui/controls/kit_tap.h"

class NUV_APP_EXPORT IconBtn : public KitTap {
    Q_OBJECT
  public:
    IconBtn(int icon, std::function<void()> onTap = {}, QWidget* parent = nullptr);

    void setColor(std::optional<QColor> color);
    void setIconSize(double size);
    void setTip(const QString& tooltip);
    // The icon colour it paints with now.
    QColor iconColor() const;
    QColor fillColor() const;

    QSize sizeHint() const override { return QSize(40, 38); }

  protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent*) override;

  private:
    int icon_;
    // Unset means the accent colour, or onDeep() where OnDeep::of() holds.
    std::optional<QColor> color_;
    double size_ = 18;
};
