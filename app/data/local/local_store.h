#pragma once
// The local databases: which file serves the current owner, its key, the one open database handed
// to every reader and writer, the move out of the old shared file, the outbox and key-value
// entries, and the repair that starts a damaged file afresh. All state lives on the UI thread.
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "app_export.h"
#include "data/db/clinic_db.h"
#include "data/local/pending_op.h"

class NUV_APP_EXPORT LocalStore {
  public:
    // The lower-cased owner scope; empty when none was chosen.
    static QString owner();
    static bool demo();
    // The open database, or null; read without opening.
    static std::shared_ptr<ClinicDb> current();
    // The new name of the last file set aside as unreadable, taken (and cleared) by its reader.
    static std::optional<QString> takeSetAsideFile();

    // The open database, opening it first; concurrent callers share one opening. While a closing
    // (an account switch's, too) is in progress, it waits for that to end first.
    static QCoro::Task<std::shared_ptr<ClinicDb>> db();
    // Take the new state at once, then close the old database.
    static QCoro::Task<> useOwner(QString scope);
    static QCoro::Task<> useDemo(bool on);
    // Waits for an opening in progress (ignoring its failure), then closes the open database.
    static QCoro::Task<> close();
    // Leaves the demo and removes its database, its attachments and its key.
    static QCoro::Task<> deleteDemo();

    // "clinic-" + 16 hex digits of SHA-256 of the lower-cased owner key + ".db".
    static QString ownerFile(const QString& ownerKey);
    // The file for the current state: demo, owner's, or the shared "clinic.db".
    static QString file();

    // Outbox. enqueue writes inside the caller's transaction, replacing an unsent entry of the same
    // scope, kind and record.
    static QCoro::Task<> enqueue(ClinicTx& tx, PendingOp entry);
    // The statements of `enqueue`, for a caller that runs them in a batch of its own.
    static QList<SqlStep> enqueueSteps(const PendingOp& entry);
    static QCoro::Task<QList<PendingOp>> pending(QString scope);
    static QCoro::Task<qint64> pendingCount(QString scope);
    // (scope, count) for every scope with entries, the largest count first.
    static QCoro::Task<QList<std::pair<QString, qint64>>> pendingScopes();
    static QCoro::Task<> updateOp(PendingOp entry);
    static QCoro::Task<> deleteOp(qint64 id);

    // Key-value entries: JSON text under a key; none for a missing key or text that is not JSON.
    static QCoro::Task<> setJson(QString key, nlohmann::ordered_json value);
    static QCoro::Task<std::optional<nlohmann::ordered_json>> getJson(QString key);

    // Repair. The number of outbox entries in the current file (any scope): 0 without a file, none
    // when it cannot be read. Leaves the database closed.
    static QCoro::Task<std::optional<qint64>> unsentInFile();
    // Carries the outbox and key-value entries (not pull cursors or epochs) of the current file into
    // a new one, each table read on its own and every entry that can still be read; returns how many
    // outbox entries came along, -1 when there was no file or its outbox could not be read at all.
    // Entries that could not be read are counted in the crash log under "LocalStore.startFresh".
    static QCoro::Task<int> startFresh();
    // Moves a damaged file and its companions aside, keeping the two newest copies; synchronous.
    static void setAside(const QString& dataDir, const QString& path);

    // "-wal", "-shm" and "-journal": the engine's files beside a database.
    static const QStringList& companions();

  private:
    static void setCurrent(std::shared_ptr<ClinicDb> db);
    static QString fileFor(bool demo, const QString& owner);
    static QCoro::Task<std::shared_ptr<ClinicDb>> open();
    static QCoro::Task<> takeFromShared(QString dataDir, QString ownerPath, QString key, QString owner);
    static QCoro::Task<QString> key();
};
