#pragma once
// A caption above a control (12.5, secondary ink, 2 apart), stretched to the width.
#include <QWidget>

#include "app_export.h"

class NUV_APP_EXPORT Labeled : public QWidget {
    Q_OBJECT
  public:
    Labeled(const QString& caption, QWidget* child, QWidget* parent = nullptr);
};
