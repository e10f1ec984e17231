#pragma once
// A thin stacked bar: segments side by side, each as wide as its share of the total weight.
#include <QColor>
#include <QList>
#include <QRectF>
#include <utility>

#include <QWidget>
#include "app_export.h"

class NUV_APP_EXPORT SegBar : public QWidget {
    Q_OBJECT
  public:
    using Segment = std::pair<int, QColor>;
    SegBar(QList<Segment> segments, double height, QString semanticLabel, QWidget* parent = nullptr);

    // The kept segments (weight above 0), in order.
    const QList<Segment>& segments() const { return kept_; }
    // Their rectangles across a bar of that size, the first at the start edge.
    static QList<QRectF> layout(const QList<Segment>& kept, QSizeF box, bool rtl);

    QSize sizeHint() const override { return {200, height_}; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QList<Segment> kept_;
    int height_;
    double radius_;
};
