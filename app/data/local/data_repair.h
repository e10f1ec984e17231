#pragma once
// The store side of the repair offer: pick the database to work on, check and heal it, and start a
// damaged one afresh with its unsent outbox and cached entries carried over.
#include <QCoro/QCoroTask>
#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include "app_export.h"

class NUV_APP_EXPORT DataRepair {
  public:
    // The owner scope of the saved credential of the current account, or none; installed by the
    // sign-in services, which own the saved credentials.
    using AccountScope = std::function<QCoro::Task<std::optional<QString>>()>;
    static void setAccountScope(AccountScope source);

    // How choosing the database ended: ready, or not ready with the failure that stopped it (none
    // when the device simply holds no account).
    struct Prepared {
        bool ready = false;
        std::exception_ptr failure;
    };
    // True when there is a database to work on; never fails.
    static QCoro::Task<bool> prepare();
    // As prepare, keeping the failure so that a screen can tell "no account" from "could not choose".
    static QCoro::Task<Prepared> prepareFor();
    // (ok, text): the engine's quick check after healing the schema; never fails.
    static QCoro::Task<std::pair<bool, QString>> check();
    // The number of outbox entries carried into the new file, -1 when the old one could not be read.
    static QCoro::Task<int> startFresh();
};
