#pragma once
// Visit rows in patient file tests: the visits card paints its rows in one list, so a row is found
// by its visit's Id among the lists under a widget, read through accessibility, and tapped at its
// own rectangle through the window, so that whatever lies there takes the tap.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QWidget>
#include <optional>

#include "ui/pages/patient/patient_visit_list.h"
#include "ui/painted_items.h"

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
        row.label = painted_items::nameAt(list, row.rect);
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
    painted_items::tap(row->list, row->rect, visitId.toStdString());
}

}  // namespace visit_rows
