#pragma once
// QuickChip: a choice chip of the quick visit (follow-up, payer, print and pay): rounded, with an
// optional icon; the selected one is filled and outlined in its tint.
#include <QColor>
#include <QString>
#include <functional>
#include <optional>

#include "app_export.h"
#include "nuv_ui/controls/chip_face.h"

class NUV_APP_EXPORT QuickChip : public ChipFace {
    Q_OBJECT
  public:
    enum class Tint { accent, payer };

    QuickChip(QString text, bool selected, std::function<void()> onTap,
              std::optional<int> icon = std::nullopt, Tint tint = Tint::accent, QWidget* parent = nullptr);

    bool selected() const { return selected_; }
    ChipLook look() const override;

  private:
    bool selected_;
    std::optional<int> icon_;
    Tint tint_;
};
