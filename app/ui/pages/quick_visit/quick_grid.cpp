/*
 * Lays tiles out in a fixed number of equal columns and pads the last row.
 */
#include "ui/pages/quick_visit/quick_grid.h"

#include <QGridLayout>

namespace quick_grid {

QWidget* grid(const QList<QWidget*>& cells, int columns) {
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("quickGrid"));
    auto* lay = new QGridLayout(holder);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setHorizontalSpacing(8);
    lay->setVerticalSpacing(8);
    const int n = static_cast<int>(cells.size());
    // Rounds up to whole rows: 7 cells in 3 columns give (7 + 2) / 3 * 3 = 9, so two empty cells
    // are added. columns must be at least 1.
    const int filled = (n + columns - 1) / columns * columns;
    for (int i = 0; i < filled; ++i) {
        QWidget* cell = i < n ? cells[i] : new QWidget;
        // Equal widths whatever the cells would like to be.
        cell->setSizePolicy(QSizePolicy::Ignored, cell->sizePolicy().verticalPolicy());
        lay->addWidget(cell, i / columns, i % columns);
    }
    for (int c = 0; c < columns; ++c) lay->setColumnStretch(c, 1);
    return holder;
}

}  // namespace quick_grid
