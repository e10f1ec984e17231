#pragma once
// The product mark as a picture of its own (start, welcome and sign-in pages): the mark's outlines
// filled in the palette's accent, keeping the design box's 594 : 517 proportions.
#include "app_export.h"
#include "nuv_ui/controls/kit_widget.h"

class NUV_APP_EXPORT BrandMark : public KitWidget {
    Q_OBJECT
  public:
    explicit BrandMark(double height = 96, QWidget* parent = nullptr);
    double markHeight() const { return height_; }
    QColor color() const;

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    double height_;
};
