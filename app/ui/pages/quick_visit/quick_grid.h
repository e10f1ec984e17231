#pragma once
// The quick visit's grid of tiles: rows of equal-width cells, 8 pixels apart.
#include <QList>
#include <QWidget>

#include "app_export.h"

namespace quick_grid {

// The cells row by row, `columns` to a row, each as wide as the others and as tall as the tallest
// of its row; the last row is filled up with empty cells. The grid takes the cells.
NUV_APP_EXPORT QWidget* grid(const QList<QWidget*>& cells, int columns);

}  // namespace quick_grid
