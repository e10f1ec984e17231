#pragma once
// A small line chart 40 high across the available width, the newest point marked by a dot.
#include <QColor>
#include <QList>
#include <QPointF>
#include <QSizeF>

#include <QWidget>
#include "app_export.h"

class NUV_APP_EXPORT Sparkline : public QWidget {
    Q_OBJECT
  public:
    Sparkline(QList<double> values, double minSpan, QColor color, QString semanticLabel,
              QWidget* parent = nullptr);

    // The value scale: the smallest and largest value, widened around their middle to `minSpan`.
    static std::pair<double, double> scale(const QList<double>& values, double minSpan);
    // Where each value is plotted in a box of that size.
    static QList<QPointF> points(const QList<double>& values, double minSpan, QSizeF box, bool newestLeft);

    QSize sizeHint() const override { return {200, 40}; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QList<double> values_;
    double minSpan_;
    QColor color_;
};
