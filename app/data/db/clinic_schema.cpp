/*
 * Brings an SQLite file to the schema this program knows and sets up change counters that live as
 * long as the connection. prepare reads the version stored in the file, refuses a newer one,
 * builds an empty file in one transaction or walks an older one up step by step, then calls
 * beforeOpen for the counters. The numbered steps are shared: createList appends the later ones to
 * its base tables, prepare runs those above the stored version, and heal reruns them all. Upgrades
 * and heal pass each statement through applyStep, which recognises statements by their text, so
 * the steps must keep the form its patterns read.
 */
#include "data/db/clinic_schema.h"

#include <QRegularExpression>

#include "data/db/sqlite_conn.h"

namespace {

// Names and definitions go into the SQL unquoted, because SQLite cannot bind identifiers; pass
// only fixed text from this code. applyStep finds the table name by the single space on either
// side of it, so keep that spacing.
QString table(const QString& name, const QStringList& columns) {
    return QStringLiteral("CREATE TABLE ") + name + QStringLiteral(" (") +
           columns.join(QStringLiteral(", ")) + QStringLiteral(")");
}

// For example ("IX_PendingOp_Scope", "PendingOp", "Scope") gives CREATE INDEX IX_PendingOp_Scope
// ON PendingOp (Scope). There is no IF NOT EXISTS, so running it where the index already exists
// fails.
QString index(const QString& name, const QString& on, const QString& columns) {
    return QStringLiteral("CREATE INDEX ") + name + QStringLiteral(" ON ") + on + QStringLiteral(" (") +
           columns + QStringLiteral(")");
}

// Shared by step 3 and createList, so it must stay as the table was at version 3. Lab and Used
// come from steps 4 and 7; adding either here would make a new file fail on a duplicate column
// when createList reaches that step.
QString medResultTable() {
    return table(QStringLiteral("MedResult"),
                 {"Id TEXT PRIMARY KEY NOT NULL", "Scope TEXT NOT NULL", "ApptId TEXT NOT NULL",
                  "PatientId TEXT NOT NULL", "DeptId TEXT NOT NULL", "Text TEXT NOT NULL",
                  "CreatedBy TEXT NOT NULL", "CreatedByName TEXT NOT NULL", "CreatedAt TEXT NOT NULL",
                  "ServerStamp INTEGER NOT NULL", "Dirty INTEGER NOT NULL"});
}

// SQLite adds one column per ALTER TABLE, and separate statements let applyStep skip just the
// columns a table already has. Each definition must start with the column name and a space, and a
// NOT NULL column needs a default that is not null, or SQLite refuses to add it.
QStringList addColumns(const QString& on, const QStringList& definitions) {
    QStringList out;
    for (const QString& d : definitions)
        out << QStringLiteral("ALTER TABLE ") + on + QStringLiteral(" ADD COLUMN ") + d;
    return out;
}

QStringList v3() {
    QStringList s =
        addColumns(QStringLiteral("MedAppt"),
                   {"DeptId TEXT NOT NULL DEFAULT ''", "ForDoctor TEXT NOT NULL DEFAULT ''",
                    "ChargesJson TEXT NOT NULL DEFAULT '[]'", "BillIid INTEGER NOT NULL DEFAULT 0",
                    "BillTotal REAL NOT NULL DEFAULT 0", "Paid REAL NOT NULL DEFAULT 0",
                    "PendingPaid REAL NOT NULL DEFAULT 0", "BillQueued INTEGER NOT NULL DEFAULT 0"});
    // The table has to come before its indexes: applyStep silently skips an index whose table is
    // missing, and the step would still be recorded as done, leaving MedResult without them.
    s << QStringLiteral("ALTER TABLE MedAttachment ADD COLUMN ApptId TEXT") << medResultTable()
      << QStringLiteral("CREATE INDEX IX_MedResult_ApptId ON MedResult (ApptId)")
      << QStringLiteral("CREATE INDEX IX_MedResult_PatientId ON MedResult (PatientId)")
      << QStringLiteral("CREATE INDEX IX_MedAppt_PatientId ON MedAppt (PatientId)");
    return s;
}

QStringList v6() {
    QStringList s{QStringLiteral("ALTER TABLE MedPatient ADD COLUMN CoversJson TEXT NOT NULL DEFAULT '[]'")};
    // Both tables get the same nine columns. Existing rows start with PayEst at -1 while the other
    // numbers start at 0, so a row where it was never set can be told from one holding 0.
    for (const QString on : {QStringLiteral("MedVisit"), QStringLiteral("MedAppt")}) {
        s << addColumns(on, {"BillIns REAL NOT NULL DEFAULT 0", "BillGross REAL NOT NULL DEFAULT 0",
                             "BillMoved REAL NOT NULL DEFAULT 0", "BillComp TEXT NOT NULL DEFAULT ''",
                             "BillApproval TEXT NOT NULL DEFAULT ''", "BillClaim INTEGER NOT NULL DEFAULT 0",
                             "PayCover TEXT NOT NULL DEFAULT ''", "PayManual INTEGER NOT NULL DEFAULT 0",
                             "PayEst REAL NOT NULL DEFAULT -1"});
    }
    // The step 4 indexes give way to ones that also hold PayEst. IF NOT EXISTS compares only the
    // name, so changing an index's columns under a name already in use would leave the old index
    // in place. IF EXISTS is needed because the old index may be absent, for instance when step 4
    // was run without its table.
    s << QStringLiteral("DROP INDEX IF EXISTS IX_MedVisit_Owed")
      << QStringLiteral("DROP INDEX IF EXISTS IX_MedAppt_Owed")
      << QStringLiteral(
             "CREATE INDEX IF NOT EXISTS IX_MedVisit_Owed6 ON MedVisit (Scope, Status, BillIid, BillTotal, "
             "Paid, "
             "PendingPaid, PatientId, VisitDate, PayEst, ChargesJson)")
      << QStringLiteral(
             "CREATE INDEX IF NOT EXISTS IX_MedAppt_Owed6 ON MedAppt (Scope, DeptId, Status, BillIid, "
             "BillTotal, "
             "Paid, PendingPaid, PatientId, StartAt, PayEst, ChargesJson)")
      << QStringLiteral("CREATE INDEX IF NOT EXISTS IX_MedVisit_ScopeDate ON MedVisit (Scope, VisitDate)");
    return s;
}

// SQLite keeps this number in the file itself and reports 0 for a file where it was never set,
// which prepare takes to mean that nothing has been built yet.
int userVersion(SqliteConn& conn) {
    const SqlResult r = conn.query(QStringLiteral("PRAGMA user_version"));
    return r.rows.isEmpty() ? 0 : r.rows[0][0].toInt();
}

// Runs the work and the version it reaches as one transaction.
template <typename F>
void inTransaction(SqliteConn& conn, int reaches, F work) {
    // IMMEDIATE takes the write lock at the start, so a competing writer is met here and not
    // halfway through the work.
    conn.exec(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        work();
        conn.exec(QStringLiteral("PRAGMA user_version = ") + QString::number(reaches));
        conn.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        // SQLite ends the transaction itself on some errors, such as a full disk. A ROLLBACK with
        // none open would fail in turn and replace the error that is about to be rethrown.
        if (conn.inTransaction()) conn.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

// A table that a counter watches, and the column of its rows that names the record they belong to
// (empty when the counter does not note the changed records).
struct Watched {
    const char* table;
    const char* record;
};

// A temporary counter, raised by every row inserted, changed or deleted in the watched tables. With
// `notes`, the counter is held by the connection (read through a view of the same name), and each
// change also notes the record's id there with the counter's value after the change, so that a cache
// can ask which records changed since its own value (SqliteConn::notedSince); a changed row then
// writes no table at all, and an inserted row runs no trigger (SqliteConn::noteInserts).
void counter(SqliteConn& conn, const QString& name, const QString& prefix, const QList<Watched>& tables,
             bool notes = false) {
    // A plain counter is a temporary table with a single row. Like its triggers it belongs to this
    // connection, so it starts at 0 on each opening and does not see changes made through other
    // connections.
    if (!notes) {
        conn.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS ") + name +
                  QStringLiteral(" (V INTEGER NOT NULL)"));
        // The row is added only when the table is empty, so setting up the counter again on the
        // same connection keeps its value and never leaves two rows.
        conn.exec(QStringLiteral("INSERT INTO ") + name +
                  QStringLiteral(" (V) SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM ") + name +
                  QStringLiteral(")"));
    } else {
        // The view gives both kinds of counter the same shape: SELECT V FROM PatVer reads through
        // PatVer_value(), just as SELECT V FROM MoneyVer reads its table. The function names are
        // built from the counter's name here and in the triggers below, so they must match what
        // the connection provides.
        conn.addCounter(name);
        conn.exec(QStringLiteral("CREATE TEMP VIEW IF NOT EXISTS ") + name + QStringLiteral(" AS SELECT ") +
                  name + QStringLiteral("_value() AS V"));
    }
    for (const Watched& w : tables) {
        const QString t = QLatin1String(w.table);
        // Creating a trigger on a missing table would fail and stop the whole opening, so such a
        // table is left unwatched.
        if (!ClinicSchema::exists(conn, QStringLiteral("table"), t)) continue;
        for (const QString op :
             {QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE")}) {
            // With notes, the connection watches inserts itself, so each table gets only two
            // triggers, for UPDATE and DELETE; a plain counter gets three.
            if (notes && op == QLatin1String("INSERT")) {
                conn.noteInserts(name, t, QLatin1String(w.record));
                continue;
            }
            QString body;
            if (!notes) {
                body = QStringLiteral("UPDATE ") + name + QStringLiteral(" SET V = V + 1;");
            } else {
                // An update names the record of its old row and of its new one: a row that moved to
                // another record changed both.
                const QString record = QLatin1String(w.record);
                // A changed MedPatientIdent row calls PatVer_note(OLD.PatientId, NEW.PatientId), a
                // deleted one PatVer_note(OLD.PatientId), since a delete trigger has no NEW row.
                const QString named = op == QLatin1String("DELETE") ? QStringLiteral("OLD.") + record
                                                                    : QStringLiteral("OLD.") + record +
                                                                          QStringLiteral(", NEW.") + record;
                body = QStringLiteral("SELECT ") + name + QStringLiteral("_note(") + named +
                       QStringLiteral(");");
            }
            // SQLite triggers run once per row, so an update of three rows raises a plain counter
            // by 3. The trigger must be temporary, because one stored in the file could not reach
            // a temporary table. A full name looks like Money_MedVisit_UPDATE; the prefix keeps
            // two counters on the same table from sharing a trigger name, where IF NOT EXISTS
            // would drop the second.
            conn.exec(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS ") + prefix + t + u'_' + op +
                      QStringLiteral(" AFTER ") + op + QStringLiteral(" ON main.") + t +
                      QStringLiteral(" BEGIN ") + body + QStringLiteral(" END"));
        }
    }
}

}  // namespace

SchemaTooNewError::SchemaTooNewError(int found, int known)
    : std::runtime_error("the database file has schema version " + std::to_string(found) +
                         ", newer than this program's " + std::to_string(known) +
                         "; it was left untouched (update the program to open it)"),
      found_(found) {}

// The tables are written out as they stood after step 3, and the later steps are appended. The
// statements run directly and not through applyStep, so each must succeed on an empty file, in
// this order.
QStringList ClinicSchema::createList() {
    QStringList s;
    s << table("KvRow", {"Key TEXT PRIMARY KEY NOT NULL", "Json TEXT NOT NULL", "UpdatedAt TEXT NOT NULL"})
      << table("PendingOp",
               {"Id INTEGER PRIMARY KEY AUTOINCREMENT", "Scope TEXT NOT NULL", "Kind TEXT NOT NULL",
                "RecordId TEXT NOT NULL", "PayloadJson TEXT NOT NULL", "Descr TEXT NOT NULL",
                "CreatedAt TEXT NOT NULL", "Attempts INTEGER NOT NULL DEFAULT 0", "LastError TEXT"})
      << index("IX_PendingOp_Scope", "PendingOp", "Scope")
      << index("IX_PendingOp_RecordId", "PendingOp", "RecordId")
      << table("MedPatient",
               {"Id TEXT PRIMARY KEY NOT NULL", "Scope TEXT NOT NULL",     "FileNo INTEGER NOT NULL",
                "Name TEXT NOT NULL",           "NameEn TEXT NOT NULL",    "FatherName TEXT NOT NULL",
                "MotherName TEXT NOT NULL",     "Gender INTEGER NOT NULL", "BirthDate TEXT",
                "Phone TEXT NOT NULL",          "Phone2 TEXT NOT NULL",    "Country TEXT NOT NULL",
                "City TEXT NOT NULL",           "Region TEXT NOT NULL",    "Address TEXT NOT NULL",
                "BloodType TEXT NOT NULL",      "GuardianId TEXT",         "GuardianRelation TEXT NOT NULL",
                "IsDeceased INTEGER NOT NULL",  "Notes TEXT NOT NULL",     "RegistryState INTEGER NOT NULL",
                "CreatedAt TEXT NOT NULL",      "UpdatedAt TEXT NOT NULL", "ServerStamp INTEGER NOT NULL",
                "Dirty INTEGER NOT NULL",       "SafetyJson TEXT NOT NULL"})
      << index("IX_MedPatient_Scope", "MedPatient", "Scope")
      << index("IX_MedPatient_Name", "MedPatient", "Name")
      << index("IX_MedPatient_Phone", "MedPatient", "Phone")
      << table("MedPatientIdent",
               {"Id TEXT PRIMARY KEY NOT NULL", "PatientId TEXT NOT NULL", "Country TEXT NOT NULL",
                "IdType INTEGER NOT NULL", "Number TEXT NOT NULL"})
      << index("IX_MedPatientIdent_PatientId", "MedPatientIdent", "PatientId")
      << index("IX_MedPatientIdent_Number", "MedPatientIdent", "Number")
      << table("MedVisit", {"Id TEXT PRIMARY KEY NOT NULL",
                            "Scope TEXT NOT NULL",
                            "PatientId TEXT NOT NULL",
                            "DoctorUid INTEGER NOT NULL",
                            "DoctorName TEXT NOT NULL",
                            "DoctorUser TEXT NOT NULL DEFAULT ''",
                            "DevicesJson TEXT NOT NULL DEFAULT ''",
                            "VisitDate TEXT NOT NULL",
                            "Template TEXT NOT NULL",
                            "Complaint TEXT NOT NULL",
                            "History TEXT NOT NULL",
                            "Exam TEXT NOT NULL",
                            "Plan TEXT NOT NULL",
                            "Notes TEXT NOT NULL",
                            "BpSys INTEGER",
                            "BpDia INTEGER",
                            "Pulse INTEGER",
                            "SpO2 INTEGER",
                            "TempC REAL",
                            "WeightKg REAL",
                            "HeightCm REAL",
                            "TemplateJson TEXT NOT NULL",
                            "FollowUp TEXT",
                            "Status INTEGER NOT NULL",
                            "CancelReason TEXT NOT NULL",
                            "Version INTEGER NOT NULL",
                            "CreatedAt TEXT NOT NULL",
                            "UpdatedAt TEXT NOT NULL",
                            "ServerStamp INTEGER NOT NULL",
                            "Dirty INTEGER NOT NULL",
                            "DxJson TEXT NOT NULL",
                            "RxJson TEXT NOT NULL",
                            "ChargesJson TEXT NOT NULL",
                            "BillIid INTEGER NOT NULL",
                            "BillTotal REAL NOT NULL",
                            "Paid REAL NOT NULL",
                            "PendingPaid REAL NOT NULL",
                            "BillQueued INTEGER NOT NULL"})
      << index("IX_MedVisit_Scope", "MedVisit", "Scope")
      << index("IX_MedVisit_PatientId", "MedVisit", "PatientId")
      << index("IX_MedVisit_VisitDate", "MedVisit", "VisitDate")
      << table("MedAttachment",
               {"Id TEXT PRIMARY KEY NOT NULL", "Scope TEXT NOT NULL", "PatientId TEXT NOT NULL",
                "VisitId TEXT", "Kind TEXT NOT NULL", "Caption TEXT NOT NULL", "FileName TEXT NOT NULL",
                "Mime TEXT NOT NULL", "SizeBytes INTEGER NOT NULL", "Sha256 TEXT NOT NULL",
                "Removed INTEGER NOT NULL", "TakenAt TEXT NOT NULL", "CreatedBy TEXT NOT NULL",
                "ServerStamp INTEGER NOT NULL", "Dirty INTEGER NOT NULL", "ApptId TEXT"})
      << index("IX_MedAttachment_Scope", "MedAttachment", "Scope")
      << index("IX_MedAttachment_PatientId", "MedAttachment", "PatientId")
      << index("IX_MedAttachment_VisitId", "MedAttachment", "VisitId")
      << table("MedAppt", {"Id TEXT PRIMARY KEY NOT NULL",
                           "Scope TEXT NOT NULL",
                           "PatientId TEXT",
                           "PatientName TEXT NOT NULL",
                           "Phone TEXT NOT NULL",
                           "DoctorUser TEXT NOT NULL",
                           "DoctorName TEXT NOT NULL",
                           "StartAt TEXT NOT NULL",
                           "DurationMin INTEGER NOT NULL",
                           "Kind TEXT NOT NULL",
                           "Status INTEGER NOT NULL",
                           "QueueDate TEXT",
                           "QueueNo INTEGER NOT NULL",
                           "LocalQueueNo INTEGER NOT NULL",
                           "ArrivedAt TEXT",
                           "VisitId TEXT",
                           "Notes TEXT NOT NULL",
                           "ServerStamp INTEGER NOT NULL",
                           "Dirty INTEGER NOT NULL",
                           "DeptId TEXT NOT NULL DEFAULT ''",
                           "ForDoctor TEXT NOT NULL DEFAULT ''",
                           "ChargesJson TEXT NOT NULL DEFAULT '[]'",
                           "BillIid INTEGER NOT NULL DEFAULT 0",
                           "BillTotal REAL NOT NULL DEFAULT 0",
                           "Paid REAL NOT NULL DEFAULT 0",
                           "PendingPaid REAL NOT NULL DEFAULT 0",
                           "BillQueued INTEGER NOT NULL DEFAULT 0"})
      << index("IX_MedAppt_Scope", "MedAppt", "Scope") << index("IX_MedAppt_StartAt", "MedAppt", "StartAt")
      << medResultTable() << index("IX_MedResult_ApptId", "MedResult", "ApptId")
      << index("IX_MedResult_PatientId", "MedResult", "PatientId")
      << index("IX_MedAppt_PatientId", "MedAppt", "PatientId");
    // Steps 2 and 3 are already contained in the tables above, and running them again would fail
    // on duplicate columns. For the same reason a column added by a step from 4 on must not also
    // be written into those tables.
    for (const auto& [v, statements] : steps()) {
        if (v >= 4) s << statements;
    }
    return s;
}

// Built once, on first use. The order must stay ascending, since prepare records each number as it
// goes. A file past a step does not run it again on opening, so a change to the schema belongs in
// a new step, with the program's version raised to its number: createList includes every later
// step but records that version.
const QList<std::pair<int, QStringList>>& ClinicSchema::steps() {
    static const QList<std::pair<int, QStringList>> all{
        {2,
         {"ALTER TABLE MedVisit ADD COLUMN DoctorUser TEXT NOT NULL DEFAULT ''",
          "ALTER TABLE MedVisit ADD COLUMN DevicesJson TEXT NOT NULL DEFAULT ''"}},
        {3, v3()},
        {4,
         {"ALTER TABLE MedResult ADD COLUMN Lab TEXT NOT NULL DEFAULT ''",
          "CREATE INDEX IF NOT EXISTS IX_MedVisit_Owed ON MedVisit (Scope, Status, BillIid, BillTotal, Paid, "
          "PendingPaid, PatientId, VisitDate, ChargesJson)",
          "CREATE INDEX IF NOT EXISTS IX_MedAppt_Owed ON MedAppt (Scope, DeptId, Status, BillIid, BillTotal, "
          "Paid, "
          "PendingPaid, PatientId, StartAt, ChargesJson)"}},
        {5, {"CREATE INDEX IF NOT EXISTS IX_MedVisit_FollowUp ON MedVisit (Scope, FollowUp)"}},
        {6, v6()},
        {7,
         {"ALTER TABLE MedAppt ADD COLUMN HasResult INTEGER NOT NULL DEFAULT 0",
          "ALTER TABLE MedResult ADD COLUMN Used TEXT NOT NULL DEFAULT ''",
          "CREATE INDEX IF NOT EXISTS IX_MedResult_Dept ON MedResult (DeptId, CreatedAt)"}},
        {8,
         {"CREATE TABLE MedSetAside (Scope TEXT NOT NULL, Family TEXT NOT NULL, RowId TEXT NOT NULL, "
          "Reason TEXT NOT NULL, RawJson TEXT NOT NULL, SeenAt TEXT NOT NULL, PRIMARY KEY (Scope, Family, "
          "RowId))"}},
        {9, {"ALTER TABLE MedAttachment ADD COLUMN FormId TEXT"}},
    };
    return all;
}

// Looks in the main database's own catalogue, so temporary tables and views are not found. The
// comparison is case sensitive: names must be spelled as they were created.
bool ClinicSchema::exists(SqliteConn& conn, const QString& type, const QString& name) {
    return !conn.query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = ? AND name = ?"),
                       {type, name})
                .rows.isEmpty();
}

// Returns the table a statement needs to exist beforehand. CREATE TABLE and DROP INDEX match
// neither pattern and give an empty name, which applyStep takes as no requirement.
QString ClinicSchema::tableOf(const QString& statement) {
    static const QRegularExpression alter(QStringLiteral("^ALTER TABLE (\\w+) "));
    static const QRegularExpression createIndex(
        QStringLiteral("^CREATE INDEX (?:IF NOT EXISTS )?\\w+ ON (\\w+) "));
    if (const auto m = alter.match(statement); m.hasMatch()) return m.captured(1);
    if (const auto m = createIndex.match(statement); m.hasMatch()) return m.captured(1);
    return {};
}

// Makes a step repeatable: a statement whose result is already present, or whose table is missing,
// is skipped without an error. Anything the patterns do not recognise is run as it stands, so a
// new kind of statement must itself tolerate being run twice.
void ClinicSchema::applyStep(SqliteConn& conn, const QString& statement) {
    static const QRegularExpression addColumn(QStringLiteral("^ALTER TABLE \\w+ ADD COLUMN (\\w+) "));
    static const QRegularExpression createTable(QStringLiteral("^CREATE TABLE (\\w+) "));
    // Matches only the plain form. With IF NOT EXISTS the pattern fails, and the statement goes on
    // to exec, where SQLite makes the same check.
    static const QRegularExpression createIndex(QStringLiteral("^CREATE INDEX (\\w+) ON "));
    const QString t = tableOf(statement);
    if (!t.isEmpty() && !exists(conn, QStringLiteral("table"), t)) return;
    if (const auto m = addColumn.match(statement); m.hasMatch()) {
        // SQLite has no IF NOT EXISTS for a column, so the table's columns are looked up first.
        // The table name sits inside quotes in the text, which works because the pattern that
        // found it admits word characters only.
        const SqlResult has = conn.query(
            QStringLiteral("SELECT 1 FROM pragma_table_info('") + t + QStringLiteral("') WHERE name = ?"),
            {m.captured(1)});
        if (!has.rows.isEmpty()) return;
    }
    if (const auto m = createTable.match(statement);
        m.hasMatch() && exists(conn, QStringLiteral("table"), m.captured(1)))
        return;
    if (const auto m = createIndex.match(statement);
        m.hasMatch() && exists(conn, QStringLiteral("index"), m.captured(1)))
        return;
    conn.exec(statement);
}

// Must run outside a transaction: SQLite cannot switch to a write-ahead log inside one, and
// inTransaction opens its own.
void ClinicSchema::prepare(SqliteConn& conn) {
    const int stored = userVersion(conn);
    if (stored > version) throw SchemaTooNewError(stored, version);
    // Every acknowledgement and outbox deletion is its own commit: with a write-ahead log a commit
    // appends to one file instead of syncing a rollback journal and the database each time. The log
    // is synced at every commit: until the server accepts a save, this file is its only copy, and a
    // save reported done must outlive a power cut. (A newer file is left as it is, mode included.)
    conn.query(QStringLiteral("PRAGMA journal_mode = WAL"));
    conn.exec(QStringLiteral("PRAGMA synchronous = FULL"));
    // A new file gets everything in one transaction, so a failure leaves it at version 0 and the
    // next opening starts over.
    if (stored == 0) {
        inTransaction(conn, version, [&] { conn.execAll(createList()); });
    } else {
        for (const auto& [v, statements] : steps()) {
            // A file at version 5 skips steps 2 to 5 and runs 6, 7, 8 and 9, each in its own
            // transaction. If 7 fails, the file stays at 6 and the next opening resumes with 7.
            if (v <= stored) continue;
            // Named apart: clang before 16 cannot capture a structured binding (the fuzz build uses it).
            const auto& step = statements;
            inTransaction(conn, v, [&] {
                for (const QString& s : step) applyStep(conn, s);
            });
        }
    }
    // Comes last because counter passes over tables that do not exist yet; on a new file an
    // earlier call would watch nothing.
    beforeOpen(conn);
}

// Restores columns, indexes and tables that the steps add, whatever version the file records, and
// leaves that version alone. A lost MedResult, for example, is created by step 3 and gets Lab in
// step 4 and Used in step 7. Tables that only createList makes are not rebuilt; statements for a
// missing one are skipped.
void ClinicSchema::heal(SqliteConn& conn) {
    conn.exec(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        // Order matters here too: step 4 creates the old Owed indexes again and step 6 drops them.
        // One transaction around all steps keeps that in-between state from being committed.
        for (const auto& [v, statements] : steps()) {
            for (const QString& s : statements) applyStep(conn, s);
        }
        conn.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        if (conn.inTransaction()) conn.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

// Needed on every connection, since nothing it sets up is stored in the file. The storage setting
// has to precede the counters, because SQLite discards existing temporary tables, views and
// triggers when it changes.
void ClinicSchema::beforeOpen(SqliteConn& conn) {
    // The counters below are written by every change of a watched row: kept in memory they cost no
    // page of a temporary file (which the engine would encrypt and write like any other).
    conn.exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
    // Only counts changes, so the record columns are empty and never read.
    counter(conn, QStringLiteral("MoneyVer"), QStringLiteral("Money_"), {{"MedVisit", ""}, {"MedAppt", ""}});
    // Identity rows are noted under their PatientId, so a changed document number counts as a
    // change of the patient it belongs to.
    counter(conn, QStringLiteral("PatVer"), QStringLiteral("Pat_"),
            {{"MedPatient", "Id"}, {"MedPatientIdent", "PatientId"}}, true);
}
