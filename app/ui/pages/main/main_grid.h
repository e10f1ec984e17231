#pragma once
// The home's grid: items in rows of N cells of equal width, each row as high as its tallest cell and
// every cell stretched to that height; the last row is filled up with empty cells.
#include <QGridLayout>
#include <QList>
#include <QWidget>
#include <algorithm>

class MainGrid : public QWidget {
  public:
    MainGrid(QList<QWidget*> items, int columns, int gap = 10, QWidget* parent = nullptr)
        : QWidget(parent), columns_(std::max(1, columns)) {
        auto* grid = new QGridLayout(this);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(gap);
        const qsizetype cells = (items.size() + columns_ - 1) / columns_ * columns_;
        for (qsizetype i = 0; i < cells; ++i) {
            QWidget* item = i < items.size() ? items[i] : new QWidget;
            // Widths come from the equal stretches alone; heights fill the row.
            item->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            grid->addWidget(item, int(i / columns_), int(i % columns_));
        }
        for (int c = 0; c < columns_; ++c) grid->setColumnStretch(c, 1);
    }
    int columns() const { return columns_; }

  private:
    int columns_;
};
