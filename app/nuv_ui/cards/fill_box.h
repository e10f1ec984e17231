#pragma once
// A rounded box filled in a colour read while painting, without a border; what is laid in it sits on
// the fill.
#include <QColor>
#include <functional>

#include "app_export.h"
#include "nuv_ui/controls/kit_widget.h"

class NUV_APP_EXPORT FillBox : public KitWidget {
    Q_OBJECT
  public:
    FillBox(std::function<QColor()> fill, double radius, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    std::function<QColor()> fill_;
    double radius_;
};
