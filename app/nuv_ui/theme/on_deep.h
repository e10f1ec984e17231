#pragma once
// Marks content that stands on a deep header band; the kit's controls inside take band colours.
#include <QWidget>

#include "app_export.h"

class NUV_APP_EXPORT OnDeep : public QWidget {
    Q_OBJECT
  public:
    using QWidget::QWidget;
    // True when an OnDeep lies above the widget, however deep.
    static bool of(const QWidget* w);
};
