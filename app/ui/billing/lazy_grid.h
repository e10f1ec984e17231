#pragma once
// A scrolling grid of equal cells that makes only the cells in view (and a row either side) and
// drops the others, so a list of thousands costs what one screenful does.
#include <QHash>
#include <QScrollArea>
#include <functional>

#include "app_export.h"

class NUV_APP_EXPORT LazyGrid : public QScrollArea {
    Q_OBJECT
  public:
    static constexpr int kGap = 10;
    static constexpr int kPadding = 12;

    // `make(i)` builds cell i; the grid owns what it returns.
    LazyGrid(int columns, int cellHeight, std::function<QWidget*(int)> make, QWidget* parent = nullptr);

    int columns() const { return columns_; }
    int count() const { return count_; }
    // Drops every cell and lays out `count` afresh from the top.
    void setCount(int count);
    // Builds cell i again when it is in view.
    void refreshCell(int index);
    // Cell i when it is built, else null.
    QWidget* cell(int index) const { return cells_.value(index); }
    int builtCount() const { return int(cells_.size()); }
    // Makes the cells in view now (the grid also does so on scrolling and resizing).
    void fill();

  protected:
    void resizeEvent(QResizeEvent* e) override;

  private:
    QRect cellRect(int index) const;
    void dropAll();
    int columns_;
    int cellHeight_;
    std::function<QWidget*(int)> make_;
    int count_ = 0;
    QHash<int, QWidget*> cells_;
    QWidget* canvas_;
};
