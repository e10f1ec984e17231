#pragma once
// SyncEnded: tells when an explicit sync cycle ends. Its pull brings the other desks' changes as a
// quiet cycle's does, but only the sync service's change notice says so, when the cycle lets go.
#include <QObject>

#include "app_export.h"

class NUV_APP_EXPORT SyncEnded : public QObject {
    Q_OBJECT
  public:
    // Follows the sync service's change notice from now on. UI thread.
    explicit SyncEnded(QObject* parent = nullptr);

  signals:
    void ended();

  private:
    bool running_ = false;
};
