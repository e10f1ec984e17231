#pragma once
// A small outlined chip with a text and an optional dot or icon.
#include <QColor>
#include <optional>

#include "app_export.h"
#include "nuv_ui/controls/chip_face.h"

struct NUV_APP_EXPORT TagChipOptions {
    std::optional<QColor> dot;
    std::optional<int> icon;
    std::optional<QColor> iconColor, textColor, fill, border;
};

class NUV_APP_EXPORT TagChip : public ChipFace {
    Q_OBJECT
  public:
    TagChip(QString text, TagChipOptions options = {}, QWidget* parent = nullptr);
    ChipLook look() const override;

  private:
    TagChipOptions o_;
};
