#pragma once
// The note that quick mode has a new name, in the soft tint of category 3; with a close button
// only when there is something to run on closing.
#include <functional>

#include "app_export.h"
#include "nuv_ui/controls/built_widget.h"

class NUV_APP_EXPORT ModeNote : public BuiltWidget {
    Q_OBJECT
  public:
    static constexpr int kNoteGlyph = 57393;   // new releases
    static constexpr int kCloseGlyph = 58829;  // close

    explicit ModeNote(std::function<void()> onClose = {}, QWidget* parent = nullptr);

  protected:
    QWidget* build() override;

  private:
    std::function<void()> onClose_;
};
