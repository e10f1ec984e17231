#pragma once
// A small rounded chip that acts as a button.
#include <optional>

#include "app_export.h"
#include "nuv_ui/controls/chip_face.h"

class NUV_APP_EXPORT ChipBtn : public ChipFace {
    Q_OBJECT
  public:
    ChipBtn(QString label, std::function<void()> onTap = {}, std::optional<int> icon = std::nullopt,
            QWidget* parent = nullptr);
    ChipLook look() const override;

  private:
    std::optional<int> icon_;
};
