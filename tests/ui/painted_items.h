#pragma once
// Items a widget paints itself, in screen tests: read through accessibility at their own
// rectangle, and tapped there through the window, so that whatever lies there takes the tap.
#include <gtest/gtest.h>
#include <QAccessible>
#include <QCoreApplication>
#include <QRect>
#include <QScrollArea>
#include <QString>
#include <QTest>
#include <QWidget>
#include <string>

namespace painted_items {

// What assistive tools read for the button the widget shows at `rect` (in the widget); empty
// when it shows none there.
inline QString nameAt(QWidget* widget, const QRect& rect) {
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
    const QRect global(widget->mapToGlobal(rect.topLeft()), rect.size());
    QString name;
    for (int i = 0; node && i < node->childCount(); ++i) {
        QAccessibleInterface* button = node->child(i);
        if (button && button->role() == QAccessible::Button && button->rect() == global)
            name = button->text(QAccessible::Name);
    }
    return name;
}

// The item at `rect` (in the widget) scrolled into view, then a click in its middle given to the
// widget the window holds at that point, which must be `widget`; `what` names the item on failure.
inline void tap(QWidget* widget, const QRect& rect, const std::string& what) {
    const QPoint middle = rect.center();
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w); area && area->widget()) {
            const QPoint in = widget->mapTo(area->widget(), middle);
            area->ensureVisible(in.x(), in.y(), rect.width() / 2, rect.height() / 2);
        }
    QWidget* window = widget->window();
    const QPoint at = widget->mapTo(window, middle);
    QWidget* target = window->childAt(at);
    ASSERT_EQ(target, widget) << what;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window, at));
    QCoreApplication::processEvents();
}

}  // namespace painted_items
