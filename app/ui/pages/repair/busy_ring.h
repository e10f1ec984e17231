#pragma once
// The small turning progress circle that screens show below their content while an action runs.
#include <QTimer>

#include "app_export.h"
#include "nuv_ui/controls/kit_widget.h"

class NUV_APP_EXPORT BusyRing : public KitWidget {
    Q_OBJECT
  public:
    // `side` by `side`, drawn with a stroke of `stroke` in the accent colour.
    explicit BusyRing(int side = 26, double stroke = 3, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

  private:
    double stroke_;
    int turn_ = 0;
    QTimer tick_;
};
