#pragma once
// A small turning arc in the accent colour that shows work in progress; it turns only while visible.
#include <QTimer>

#include "app_export.h"
#include "nuv_ui/controls/kit_widget.h"

class NUV_APP_EXPORT BusySpinner : public KitWidget {
    Q_OBJECT
  public:
    explicit BusySpinner(int size = 28, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

  private:
    QTimer turn_;
    int angle_ = 0;
};
