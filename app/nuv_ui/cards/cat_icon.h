#pragma once
// An icon on a tile in a category's soft tint.
#include <optional>

#include "app_export.h"
#include "nuv_ui/controls/kit_widget.h"

class NUV_APP_EXPORT CatIcon : public KitWidget {
    Q_OBJECT
  public:
    CatIcon(int icon, int cat, double size, double radius, std::optional<double> iconSize = std::nullopt,
            bool circle = false, QWidget* parent = nullptr);
    double glyphSize() const { return iconSize_.value_or(0.56 * size_); }
    // Draws the same tile into any painter (the kit's composite parts paint it inline).
    static void paintTile(QPainter& p, const QRectF& r, int icon, int cat, double radius, double glyphSize,
                          bool circle);

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    int icon_, cat_;
    double size_, radius_;
    std::optional<double> iconSize_;
    bool circle_;
};
