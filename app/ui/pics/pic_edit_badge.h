#pragma once
// An avatar with a small round edit badge at its bottom end corner that opens the picture dialog;
// without an action, the avatar alone.
#include <functional>

#include "app_export.h"
#include "nuv_ui/controls/kit_tap.h"

class PicAvatar;

class NUV_APP_EXPORT PicEditBadge : public KitTap {
    Q_OBJECT
  public:
    static constexpr int kEditGlyph = 58386;

    // Takes the avatar; `size` is the avatar's.
    PicEditBadge(PicAvatar* avatar, std::function<void()> onTap, double size, QWidget* parent = nullptr);

    PicAvatar* avatar() const { return avatar_; }
    bool hasBadge() const { return tappable(); }
    // The badge's diameter: 0.42 × size, kept within 14 to 20.
    static double badgeOf(double size);
    // The badge's circle in this widget's coordinates (it reaches 2 past the end and bottom edges).
    QRectF badgeRect() const;

  protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent*) override;

  private:
    PicAvatar* avatar_;
    double size_;
};
