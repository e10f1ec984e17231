#pragma once
// A small rounded label (radius 13), and the dashboard's shortcut pills.
#include <QColor>
#include <functional>
#include <optional>

#include "app_export.h"
#include "nuv_ui/controls/chip_face.h"

class NUV_APP_EXPORT Pill : public ChipFace {
    Q_OBJECT
  public:
    using Colour = std::function<QColor()>;
    // Colours are given as functions so that the pill follows a palette change.
    Pill(QString text, Colour textColor, Colour fill, std::optional<int> icon = std::nullopt,
         std::function<void()> onTap = {}, QWidget* parent = nullptr);
    ChipLook look() const override;

  private:
    Colour textColor_, fill_;
    std::optional<int> icon_;
};

namespace dash {
NUV_APP_EXPORT Pill* plainPill(const QString& text, std::optional<int> icon = std::nullopt);
NUV_APP_EXPORT Pill* catPill(const QString& text, int cat, std::optional<int> icon = std::nullopt,
                             const QString& key = {});
NUV_APP_EXPORT Pill* highPill(const QString& text, std::optional<int> icon = std::nullopt,
                              const QString& key = {});
NUV_APP_EXPORT Pill* critPill(const QString& text, std::optional<int> icon = std::nullopt,
                              const QString& key = {});
NUV_APP_EXPORT Pill* okPill(const QString& text);
}  // namespace dash
