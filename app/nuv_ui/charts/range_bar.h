#pragma once
// A value's place on a reference range, with its previous value as a hollow ring.
#include <QColor>
#include <optional>

#include <QWidget>
#include "app_export.h"

struct NUV_APP_EXPORT RangeDomain {
    double lo;
    double hi;
};

class NUV_APP_EXPORT RangeBar : public QWidget {
    Q_OBJECT
  public:
    RangeBar(double value, std::optional<double> low, std::optional<double> high,
             std::optional<double> previous, QColor color, QWidget* parent = nullptr);

    // The padded scale around the value and whichever bounds and previous value are given.
    static RangeDomain domain(double value, std::optional<double> low, std::optional<double> high,
                              std::optional<double> previous);
    // The x of v on a bar of that width.
    static double position(double v, RangeDomain d, double width, bool ltr);

    QSize sizeHint() const override { return {200, 16}; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    double value_;
    std::optional<double> low_, high_, previous_;
    QColor color_;
};
