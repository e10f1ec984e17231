#pragma once
// A compact strip of columns in one colour, the newest in full colour.
#include <QColor>
#include <QList>
#include <QRectF>

#include <QWidget>
#include "app_export.h"

class NUV_APP_EXPORT MiniColumns : public QWidget {
    Q_OBJECT
  public:
    MiniColumns(QList<double> values, QColor color, double width, double height, QString semanticLabel,
                QWidget* parent = nullptr);

    // The column of value i, for every i, in a box of that size.
    static QList<QRectF> bars(const QList<double>& values, QSizeF box, bool newestLeft);

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QList<double> values_;
    QColor color_;
};
