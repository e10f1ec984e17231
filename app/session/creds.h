#pragma once
// The current credential of this workstation and the accounts remembered on it, newest first. Both
// are protected secrets since they hold passwords. Called on the UI thread, one change at a time.
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

#include "app_export.h"
#include "session/saved_cred.h"

class NUV_APP_EXPORT Creds {
  public:
    // None when absent or unreadable.
    static QCoro::Task<std::optional<SavedCred>> get();
    // Makes the credential current and remembers its account. A credential without a server address
    // is bound to the one addressed now (it has just been accepted there).
    static QCoro::Task<> save(SavedCred credential);
    static QCoro::Task<> clear();
    // (clinic code, clinic name) of the last saved credential.
    static QCoro::Task<std::optional<std::pair<QString, QString>>> lastStore();
    // Lets the sync service's silent re-login and the data repair find the current account.
    static void installHooks();
};

class NUV_APP_EXPORT Accounts {
  public:
    static QCoro::Task<QList<SavedCred>> all();
    static QCoro::Task<> put(SavedCred credential);
    static QCoro::Task<> note(QString scope, std::optional<QString> name = std::nullopt,
                              std::optional<long long> pending = std::nullopt);
    static QCoro::Task<> remove(QString scope);
    static QCoro::Task<> migrate();

  private:
    // The readable entries, in stored order; `damaged` when the stored list or one of its entries
    // could not be read (those entries are skipped and logged under "Accounts.Read").
    struct Stored {
        QList<SavedCred> entries;
        bool damaged = false;
    };
    static QCoro::Task<Stored> _read();
    // A damaged list is moved aside before it is replaced, so no unreadable account is lost for good.
    static QCoro::Task<> _write(QList<SavedCred> entries, bool damaged);
};
