#pragma once
// The background of a book column: closed slots hatched, a line between rows (darker on the hour)
// and the time already past shaded.
#include <QDate>
#include <QDateTime>
#include <QPainter>
#include <QSizeF>

#include "app_export.h"
#include "data/records/work_hours.h"

struct NUV_APP_EXPORT GridPainter {
    int rows = 0;
    WorkHours hours;  // the clinic's, with their weekdays
    WorkHours view;   // the hours the grid shows
    QDate day;
    QDateTime now;

    void paint(QPainter& p, const QSizeF& size) const;
    // A row is open when the clinic works that weekday and the whole clinic slot fits its hours.
    bool open(int row) const;
    // How far down the past reaches, in pixels: the whole height for an earlier day, 0 for a later one.
    double pastHeight(double height) const;
    bool shouldRepaint(const GridPainter& old) const;
};
