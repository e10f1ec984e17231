#pragma once
// The free cells of one book column drawn as one layer: a dashed outline with a plus per free row,
// hits only on those rows, and one accessibility button per free cell.
#include <QDateTime>
#include <QMap>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>

#include "app_export.h"

struct NUV_APP_EXPORT FreePainter {
    QMap<int, QDateTime> cells;  // row index in the view hours -> the slot's start
    QString dayLabel;            // weekday name and day of month, for accessibility
    std::function<void(const QDateTime&)> onTap;

    void paint(QPainter& p, const QSizeF& size) const;
    // Only a free row's band hits; the row is y / 44, truncated.
    bool hits(const QPointF& point) const;
    // The free row under the point, or -1.
    int rowAt(const QPointF& point) const;
    // The outline of a free row in a column of that width.
    static QRectF cellRect(int row, double width);
    // The day label, a space and the slot's start as HH:MM.
    QString labelOf(int row) const;
    bool shouldRepaint(const FreePainter& old) const;
    bool shouldRebuildAccessibility(const FreePainter& old) const;
};
