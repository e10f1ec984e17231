#pragma once
// A miniature screen drawn in one palette: band, two cards and an accent block.
#include <QWidget>
#include "app_export.h"
#include "nuv_ui/theme/nuv_palette.h"

class NUV_APP_EXPORT ThemePreview : public QWidget {
    Q_OBJECT
  public:
    explicit ThemePreview(const NuvPalette& palette, QWidget* parent = nullptr);

    const NuvPalette& palette() const { return *palette_; }
    // Whether the band gets a line under it (a transparent band line draws none).
    static bool drawsBandLine(const NuvPalette& p);

    QSize sizeHint() const override { return {160, 110}; }
    QSize minimumSizeHint() const override { return {0, 0}; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    const NuvPalette* palette_;
};
