#pragma once
// A labelled column chart: one column per value, scaled to the largest, one column highlighted.
#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "app_export.h"
#include "nuv_ui/controls/kit_widget.h"

struct NUV_APP_EXPORT ColumnChartArgs {
    QList<double> values;
    QStringList labels;  // one per value
    std::optional<QStringList> subLabels;
    std::function<QString(double)> format;
    QColor color;
    double height = 120;  // the column area: value text and bar
    bool hatch = false;
    std::function<void(int)> onTap;  // with the value's index
    QString semanticLabel;
    int highlight = -1;  // negative: the last
};

class NUV_APP_EXPORT ColumnChart : public KitWidget {
    Q_OBJECT
  public:
    explicit ColumnChart(ColumnChartArgs args, QWidget* parent = nullptr);

    // The height of the bar of v when the largest value is `max`.
    static double barHeight(double v, double max, double areaHeight);
    int highlighted() const;
    double maxValue() const;
    const ColumnChartArgs& args() const { return args_; }
    // The text above the bar: the formatted value, or "—" for 0 and below.
    QString valueText(int index) const;
    // The column of the value with this index (its place on screen follows the direction).
    QWidget* column(int index) const;
    // The bar of the value with this index, in chart coordinates.
    QRectF barRect(int index) const;

  private:
    ColumnChartArgs args_;
    QList<QWidget*> columns_;
};
