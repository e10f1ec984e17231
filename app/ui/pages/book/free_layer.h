#pragma once
// The widget that shows a column's FreePainter, in the day grid and the week grid alike: it takes
// taps only on free rows (the rest reach the widgets below it) and gives assistive tools one button
// per free cell.
#include <QWidget>

#include "app_export.h"
#include "ui/pages/book/free_painter.h"

class NUV_APP_EXPORT FreeLayer : public QWidget {
    Q_OBJECT
  public:
    explicit FreeLayer(QWidget* parent = nullptr);

    // Repaints and re-marks the hit rows only when the painter's cells changed.
    void setPainter(FreePainter painter);
    const FreePainter& painter() const { return painter_; }
    // Raised whenever the accessibility buttons must be made again.
    int accessibilityEpoch() const { return epoch_; }
    // Calls the tap handler with the row's start; nothing for a row that is not free.
    void tapRow(int row);

  protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    void remask();

    FreePainter painter_;
    int epoch_ = 0;
};
