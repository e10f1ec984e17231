#pragma once
// Visit rows in patient file tests: the visits card paints its rows in one list, so a row is found
// by its visit's Id among the lists under a widget, read through accessibility, and tapped at its
// own rectangle through the window, so that whatever lies there takes the tap.
#include <gtest/gtest.h>
#include <QAccessible>
#include <QCoreApplication>
#include <QScrollArea>
#include <QTest>
#include <QWidget>
#include <optional>

#include "ui/pages/patient/patient_visit_list.h"

namespace visit_rows {

struct Row {
    PatientVisitList* list = nullptr;
    int index = -1;
    QRect rect;     // the outlined box, in the list
    QString label;  // what assistive tools read for it
};

inline std::optional<Row> find(QWidget* root, const QString& visitId) {
    if (!root) return std::nullopt;
    for (PatientVisitList* list : root->findChildren<PatientVisitList*>()) {
        const int index = list->indexOf(visitId);
        if (index < 0) continue;
        Row row{list, index, list->rowRect(index), {}};
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(list);
        const QRect global(list->mapToGlobal(row.rect.topLeft()), row.rect.size());
        for (int i = 0; node && i < node->childCount(); ++i) {
            QAccessibleInterface* button = node->child(i);
            if (button && button->role() == QAccessible::Button && button->rect() == global)
                row.label = button->text(QAccessible::Name);
        }
        return row;
    }
    return std::nullopt;
}

// The visit Ids of every row under the widget, top to bottom.
inline QStringList ids(QWidget* root) {
    QStringList out;
    for (PatientVisitList* list : root->findChildren<PatientVisitList*>()) out << list->rowIds();
    return out;
}

// The row scrolled into view, then a click in its middle given to the widget the window holds at
// that point, which must be the row's list.
inline void tap(QWidget* root, const QString& visitId) {
    // A card just rebuilt is laid out first, as it would be before a user could see it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    const std::optional<Row> row = find(root, visitId);
    ASSERT_TRUE(row) << visitId.toStdString();
    const QPoint middle = row->rect.center();
    for (QWidget* w = row->list->parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w); area && area->widget()) {
            const QPoint in = row->list->mapTo(area->widget(), middle);
            area->ensureVisible(in.x(), in.y(), row->rect.width() / 2, row->rect.height() / 2);
        }
    QWidget* window = row->list->window();
    const QPoint at = row->list->mapTo(window, middle);
    QWidget* target = window->childAt(at);
    ASSERT_EQ(target, row->list) << visitId.toStdString();
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window, at));
    QCoreApplication::processEvents();
}

}  // namespace visit_rows
