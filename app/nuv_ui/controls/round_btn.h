#pragma once
// The kit's circular icon button.
#include <optional>

#include "app_export.h"
#include "nuv_ui/cards/shape_pieces.h"
#include "nuv_ui/controls/kit_tap.h"

class NUV_APP_EXPORT RoundBtn : public KitTap {
    Q_OBJECT
  public:
    RoundBtn(int icon, std::function<void()> onTap = {}, double diameter = 38, double iconSize = 20,
             QWidget* parent = nullptr);
    void setTip(std::optional<QString> tooltip);
    QColor iconColor() const;
    QColor fillColor() const;
    // What its disc is painted and kept by, in its colour now.
    ShapeLook chrome() const;

  protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent*) override;

  private:
    int icon_;
    double iconSize_;
};
