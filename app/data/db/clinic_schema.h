#pragma once
// The schema of every local database: the statements that create it, the steps that bring an older
// file up to date, healing, and the per-connection change counters. Runs on the connection's worker.
#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <utility>

#include "app_export.h"

class SqliteConn;

// A file written by a newer program: it is refused and left as it is.
class NUV_APP_EXPORT SchemaTooNewError : public std::runtime_error {
  public:
    SchemaTooNewError(int found, int known);
    int found() const { return found_; }

  private:
    int found_;
};

class NUV_APP_EXPORT ClinicSchema {
  public:
    static constexpr int version = 9;

    // Brings a freshly keyed connection to the current schema: creation (for a new file) or each
    // upgrade step, each in one transaction together with the version it reaches; then the
    // connection's temporary counters and triggers.
    static void prepare(SqliteConn& conn);
    // Re-applies every upgrade step in one transaction, skipping what already exists.
    static void heal(SqliteConn& conn);

    static QStringList createList();
    // (version, statements) for versions 2 to 9, in order.
    static const QList<std::pair<int, QStringList>>& steps();
    // Applies one upgrade statement unless what it makes exists already (or its table does not).
    static void applyStep(SqliteConn& conn, const QString& statement);
    static bool exists(SqliteConn& conn, const QString& type, const QString& name);
    // The table an ALTER TABLE or CREATE INDEX statement works on; empty for any other.
    static QString tableOf(const QString& statement);
    static void beforeOpen(SqliteConn& conn);
};
