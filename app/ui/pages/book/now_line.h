#pragma once
// The red line at the current time across a book grid, with its time badge; it takes no taps.
#include <QDateTime>
#include <QWidget>
#include <optional>

#include "app_export.h"

class NUV_APP_EXPORT NowLine : public QWidget {
    Q_OBJECT
  public:
    // `top` from the rows' top, `start` from the reading-start edge; no width reaches the end edge.
    NowLine(double top, double start, std::optional<double> width, QDateTime now, QWidget* parent = nullptr);
    double top() const { return top_; }

  protected:
    void paintEvent(QPaintEvent* e) override;

  private:
    double top_;
    double start_;
    std::optional<double> width_;
    QDateTime now_;
};
