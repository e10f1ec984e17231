#pragma once
// The free cells of one book column drawn as one layer: a dashed outline around a plus (and, when
// asked, the slot's time) per free row, hits only on those rows, and one accessibility button per
// free cell.
#include <QDateTime>
#include <QMap>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <functional>

#include "app_export.h"

struct NUV_APP_EXPORT FreePainter {
    QMap<int, QDateTime> cells;  // row index in the view hours -> the slot's start
    QString label;               // the accessibility label, before the slot time
    QString key;                 // names the cells: "free-" + key + "-" + HH:MM
    bool showTime = false;       // the slot's time beside the plus
    std::function<void(const QDateTime&)> onTap;

    // Paints the cells that meet `exposed` in a column of that width; the plus stands on the
    // reading-start side of the time, which reads left to right.
    void paint(QPainter& p, const QRectF& exposed, double width, Qt::LayoutDirection dir) const;
    // Only a free row's band hits; the row is y / 44, truncated.
    bool hits(const QPointF& point) const;
    // The free row under the point, or -1.
    int rowAt(const QPointF& point) const;
    // The outline of a free row in a column of that width.
    static QRectF cellRect(int row, double width);
    // The label, a space and the slot's start as HH:MM.
    QString labelOf(int row) const;
    // "free-" + key + "-" + the slot's start as HH:MM.
    QString nameOf(int row) const;
    // The free row of that name, or -1.
    int rowNamed(const QString& name) const;
    bool shouldRepaint(const FreePainter& old) const;
    bool shouldRebuildAccessibility(const FreePainter& old) const;
};
