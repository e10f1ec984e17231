#pragma once
// The header button that opens or closes every section of a page at once.
#include <QPointer>

#include "app_export.h"
#include "nuv_ui/controls/built_widget.h"
#include "ui/parts/fold_group.h"

class RoundBtn;

class NUV_APP_EXPORT FoldAllButton : public BuiltWidget {
    Q_OBJECT
  public:
    static constexpr int kUnfoldMore = 58839;
    static constexpr int kUnfoldLess = 58838;

    explicit FoldAllButton(FoldGroup* group, QWidget* parent = nullptr);

    RoundBtn* button() const { return button_; }

  protected:
    QWidget* build() override;

  private:
    QPointer<FoldGroup> group_;
    RoundBtn* button_ = nullptr;
};
