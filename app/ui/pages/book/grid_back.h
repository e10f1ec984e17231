#pragma once
// The widget that shows a column's GridPainter under its rows; it takes no taps.
#include <QWidget>

#include "app_export.h"
#include "ui/pages/book/grid_painter.h"

class NUV_APP_EXPORT GridBack : public QWidget {
    Q_OBJECT
  public:
    explicit GridBack(QWidget* parent = nullptr);
    // Repaints only when the painter says so.
    void setPainter(GridPainter painter);
    const GridPainter& painter() const { return painter_; }

  protected:
    void paintEvent(QPaintEvent* e) override;

  private:
    GridPainter painter_;
};
