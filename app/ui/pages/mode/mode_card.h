#pragma once
// The card of one working mode on the mode page: the kit's mode card with the mode's title, hint
// and the four sample squares of the quick home.
#include <functional>

#include "app_export.h"
#include "nuv_ui/controls/built_widget.h"

class NUV_APP_EXPORT ModeCard : public BuiltWidget {
    Q_OBJECT
  public:
    // Walk-in, booking, referral and payment: the quick home's icons and category colours.
    static constexpr int kWalkInGlyph = 58678;
    static constexpr int kBookGlyph = 59512;
    static constexpr int kReferGlyph = 57526;
    static constexpr int kPayGlyph = 59553;

    ModeCard(bool quick, bool selected, std::function<void()> onTap, QWidget* parent = nullptr);
    bool quick() const { return quick_; }
    bool selected() const { return selected_; }

  protected:
    QWidget* build() override;

  private:
    bool quick_;
    bool selected_;
    std::function<void()> onTap_;
};
