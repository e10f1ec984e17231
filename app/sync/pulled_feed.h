#pragma once
// The "pulled" stream: one event after each successful quiet pull, with what came.
#include <QObject>

#include "app_export.h"
#include "sync/pull_counts.h"

class NUV_APP_EXPORT PulledFeed : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    void send(const PullCounts& counts) { emit pulled(counts); }
  signals:
    void pulled(const PullCounts& counts);
};
