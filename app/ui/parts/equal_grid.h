#pragma once
// Children in rows of N equal cells, gap apart; the last row is filled up with empty cells and
// each child sits at the top of its cell. Full width, only the height it needs.
#include <QList>
#include <QRect>

#include "app_export.h"
#include "nuv_ui/controls/kit_widget.h"

class NUV_APP_EXPORT EqualGrid : public KitWidget {
    Q_OBJECT
  public:
    EqualGrid(int perRow, QList<QWidget*> children, int gap = 8, QWidget* parent = nullptr);

    int perRow() const { return perRow_; }
    int rows() const;
    // Where each child goes in a grid of that width.
    QList<QRect> cells(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent*) override;

  private:
    int childHeight(QWidget* w, int width) const;
    int perRow_;
    QList<QWidget*> children_;
    int gap_;
};
