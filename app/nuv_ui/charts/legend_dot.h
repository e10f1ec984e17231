/*
 * Declares a ChipFace that stores one colour and overrides look() to show it as a dot.
 */
#pragma once
// A coloured dot with a label.
#include <QColor>

#include "app_export.h"
#include "nuv_ui/controls/chip_face.h"

class NUV_APP_EXPORT LegendDot : public ChipFace {
    Q_OBJECT
  public:
    LegendDot(QColor color, QString label, QWidget* parent = nullptr);
    ChipLook look() const override;

  private:
    QColor color_;
};
