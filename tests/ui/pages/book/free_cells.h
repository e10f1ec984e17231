#pragma once
// Free cells in book tests: a column paints its free cells in one layer, so a cell is found by its
// name among the layers under a widget, read through accessibility, and tapped at its own rectangle
// through the window, so that whatever lies there takes the tap.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QWidget>
#include <optional>

#include "ui/pages/book/free_layer.h"
#include "ui/painted_items.h"

namespace free_cells {

struct Cell {
    FreeLayer* layer = nullptr;
    int row = -1;
    QRect rect;     // the outline, in the layer
    QString label;  // what assistive tools read for it, without the direction mark
};

inline std::optional<Cell> find(QWidget* root, const QString& name) {
    if (!root) return std::nullopt;
    for (FreeLayer* layer : root->findChildren<FreeLayer*>()) {
        const int row = layer->painter().rowNamed(name);
        if (row < 0) continue;
        Cell cell{layer, row, FreePainter::cellRect(row, layer->width()).toAlignedRect(), {}};
        cell.label = painted_items::nameAt(layer, cell.rect).mid(1);
        return cell;
    }
    return std::nullopt;
}

// Every free cell under the widget.
inline int count(QWidget* root) {
    int n = 0;
    for (FreeLayer* layer : root->findChildren<FreeLayer*>())
        n += static_cast<int>(layer->painter().cells.size());
    return n;
}

// The cell scrolled into view, then a click in its middle given to the widget the window holds at
// that point, which must be the cell's layer.
inline void tap(QWidget* root, const QString& name) {
    // A grid just rebuilt is laid out first, as it would be before a user could see it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    const std::optional<Cell> cell = find(root, name);
    ASSERT_TRUE(cell) << name.toStdString();
    painted_items::tap(cell->layer, cell->rect, name.toStdString());
}

}  // namespace free_cells
