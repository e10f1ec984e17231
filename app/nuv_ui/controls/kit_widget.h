#pragma once
// Base of the kit's widgets: they read the palette and text styles when they paint and measure,
// and re-measure on a rebuild.
#include <QWidget>

#include "app_export.h"

class NUV_APP_EXPORT KitWidget : public QWidget {
    Q_OBJECT
  public:
    using QWidget::QWidget;

  protected:
    bool event(QEvent* e) override;
    // Re-applies anything a widget keeps from the styles; the default only re-measures.
    virtual void restyle();
};
