#pragma once
// A value notifier: listeners connect to `changed`, which fires when the value is raised.
#include <QObject>

#include "app_export.h"

class NUV_APP_EXPORT Notifier : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    void notify() { emit changed(); }
  signals:
    void changed();
};
