#pragma once
// A tooth state's name on its colour, as the dental chart's legend lists them.
#include <QColor>

#include "app_export.h"
#include "nuv_ui/controls/chip_face.h"

class NUV_APP_EXPORT ToothLegendChip : public ChipFace {
    Q_OBJECT
  public:
    ToothLegendChip(QString name, QColor fill, QWidget* parent = nullptr);
    ChipLook look() const override;

  private:
    QColor fill_;
};
