#pragma once
// The product mark, painted from outlines held in the program: a filled shape in one colour.
#include <QColor>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>

#include "app_export.h"

class NUV_APP_EXPORT NuvMarkPainter {
  public:
    static constexpr double kWidth = 594;
    static constexpr double kHeight = 517;

    NuvMarkPainter(double opacity, QColor color) : opacity_(opacity), color_(std::move(color)) {}

    // The three outlines, filled even-odd; built on first use and kept for the run.
    static const QPainterPath& path();
    // The closed outlines of one outline text ("M x y L x y ... Z ...").
    static QList<QPolygonF> parse(const QString& outlines);
    // How many times the outline texts have been read this run.
    static int parseCount();

    // Makes the deep header bands paint this mark as their watermark.
    static void installOnBands();

    // Scales the mark to the height, anchored at the top left of the area.
    void paint(QPainter& p, double height) const;
    bool operator==(const NuvMarkPainter&) const = default;

  private:
    double opacity_;
    QColor color_;
};
