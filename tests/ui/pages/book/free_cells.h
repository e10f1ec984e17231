#pragma once
// Free cells in book tests: a column paints its free cells in one layer, so a cell is found by its
// name among the layers under a widget, read through accessibility, and tapped at its own rectangle
// through the window, so that whatever lies there takes the tap.
#include <gtest/gtest.h>
#include <QAccessible>
#include <QCoreApplication>
#include <QScrollArea>
#include <QTest>
#include <QWidget>
#include <optional>

#include "ui/pages/book/free_layer.h"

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
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(layer);
        const QRect global(layer->mapToGlobal(cell.rect.topLeft()), cell.rect.size());
        for (int i = 0; node && i < node->childCount(); ++i) {
            QAccessibleInterface* button = node->child(i);
            if (button->role() == QAccessible::Button && button->rect() == global)
                cell.label = button->text(QAccessible::Name).mid(1);
        }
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
    const QPoint middle = cell->rect.center();
    for (QWidget* w = cell->layer->parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w); area && area->widget()) {
            const QPoint in = cell->layer->mapTo(area->widget(), middle);
            area->ensureVisible(in.x(), in.y(), cell->rect.width() / 2, cell->rect.height() / 2);
        }
    QWidget* window = cell->layer->window();
    const QPoint at = cell->layer->mapTo(window, middle);
    QWidget* target = window->childAt(at);
    ASSERT_EQ(target, cell->layer) << name.toStdString();
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window, at));
    QCoreApplication::processEvents();
}

}  // namespace free_cells
