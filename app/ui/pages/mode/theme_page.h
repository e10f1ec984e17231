#pragma once
// The theme page: the kit's palette grid, and a header button that picks another palette at random.
#include <QPointer>

#include "app_export.h"
#include "nuv_ui/controls/built_widget.h"
#include "nuv_ui/theme/nuv_theme_grid.h"

class NUV_APP_EXPORT ThemePage : public BuiltWidget {
    Q_OBJECT
  public:
    static constexpr int kShuffleGlyph = 57411;

    explicit ThemePage(QWidget* parent = nullptr);
    NuvThemeGrid* grid() const { return grid_; }
    // Asks the grid for a random other palette; nothing when the grid is not shown.
    void shuffle();

  protected:
    QWidget* build() override;
    void changeEvent(QEvent* event) override;

  private:
    QPointer<NuvThemeGrid> grid_;
};
