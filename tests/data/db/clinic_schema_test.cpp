/*
 * Checks that a clinic database reaches the same version 9 schema whether it is created new,
 * upgraded from an older file or repaired by healSchema, and that the change counters and noted
 * patient ids follow every kind of row change tried here. One table of columns and one of indexes
 * serve two purposes: they are turned into sorted text sets to compare with what SQLite reports,
 * and their version 1 rows build the old files that the upgrade tests start from. Where a test
 * inspects a file that ClinicDb has opened, it closes ClinicDb first and then reads through its
 * own SqliteConn. A schema change therefore needs its rows in those tables, with the version that
 * adds them, and a new expected version number.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <map>
#include <set>

#include "data/db/clinic_db.h"
#include "data/db/clinic_schema.h"
#include "data/db/sqlite_conn.h"
#include "data/db/sqlite_error.h"
#include "data/db_fixture.h"
#include "support/async.h"

using testing_support::run;

namespace {

// Every column of the current schema: table, column, type, not null, default, version that adds it.
struct Col {
    // Left blank in the lists below and filled in by add(), so a row cannot disagree with the
    // table it is listed under.
    const char* table;
    const char* name;
    // Compared as text with the type SQLite reports, so it must be spelled exactly as in the
    // CREATE or ALTER statement.
    const char* type;
    // What SQLite reports for the column's own NOT NULL clause. A primary key does not set it:
    // PendingOp.Id is the key and yet false, while KvRow.Key is true because its definition says
    // NOT NULL as well.
    bool notNull;
    // The default as SQL source text, since SQLite reports the expression and not its value: the
    // default of CoversJson is written with its quotes, as '[]'.
    const char* dflt;  // nullptr: none
    // Only writeVersion1 reads this, to pick the rows with 1. The expected schema takes the rows
    // of all versions.
    int since;
};

// Built once, on the first call, and shared by every later one. Rows of a table stand in the order
// in which writeVersion1 creates its columns, and one test depends on that order by position.
const std::vector<Col>& columns() {
    static const std::vector<Col> all = [] {
        std::vector<Col> c;
        // Appends to whatever is already listed, so a table may be given in several calls, as
        // MedVisit and MedAppt are.
        auto add = [&](const char* t, std::initializer_list<Col> cols) {
            // A copy is taken because the elements of an initializer list are const and the table
            // name still has to be set.
            for (Col x : cols) {
                x.table = t;
                c.push_back(x);
            }
        };
        add("KvRow", {{"", "Key", "TEXT", true, nullptr, 1},
                      {"", "Json", "TEXT", true, nullptr, 1},
                      {"", "UpdatedAt", "TEXT", true, nullptr, 1}});
        add("PendingOp", {{"", "Id", "INTEGER", false, nullptr, 1},
                          {"", "Scope", "TEXT", true, nullptr, 1},
                          {"", "Kind", "TEXT", true, nullptr, 1},
                          {"", "RecordId", "TEXT", true, nullptr, 1},
                          {"", "PayloadJson", "TEXT", true, nullptr, 1},
                          {"", "Descr", "TEXT", true, nullptr, 1},
                          {"", "CreatedAt", "TEXT", true, nullptr, 1},
                          {"", "Attempts", "INTEGER", true, "0", 1},
                          {"", "LastError", "TEXT", false, nullptr, 1}});
        std::initializer_list<Col> patient = {{"", "Id", "TEXT", true, nullptr, 1},
                                              {"", "Scope", "TEXT", true, nullptr, 1},
                                              {"", "FileNo", "INTEGER", true, nullptr, 1},
                                              {"", "Name", "TEXT", true, nullptr, 1},
                                              {"", "NameEn", "TEXT", true, nullptr, 1},
                                              {"", "FatherName", "TEXT", true, nullptr, 1},
                                              {"", "MotherName", "TEXT", true, nullptr, 1},
                                              {"", "Gender", "INTEGER", true, nullptr, 1},
                                              {"", "BirthDate", "TEXT", false, nullptr, 1},
                                              {"", "Phone", "TEXT", true, nullptr, 1},
                                              {"", "Phone2", "TEXT", true, nullptr, 1},
                                              {"", "Country", "TEXT", true, nullptr, 1},
                                              {"", "City", "TEXT", true, nullptr, 1},
                                              {"", "Region", "TEXT", true, nullptr, 1},
                                              {"", "Address", "TEXT", true, nullptr, 1},
                                              {"", "BloodType", "TEXT", true, nullptr, 1},
                                              {"", "GuardianId", "TEXT", false, nullptr, 1},
                                              {"", "GuardianRelation", "TEXT", true, nullptr, 1},
                                              {"", "IsDeceased", "INTEGER", true, nullptr, 1},
                                              {"", "Notes", "TEXT", true, nullptr, 1},
                                              {"", "RegistryState", "INTEGER", true, nullptr, 1},
                                              {"", "CreatedAt", "TEXT", true, nullptr, 1},
                                              {"", "UpdatedAt", "TEXT", true, nullptr, 1},
                                              {"", "ServerStamp", "INTEGER", true, nullptr, 1},
                                              {"", "Dirty", "INTEGER", true, nullptr, 1},
                                              {"", "SafetyJson", "TEXT", true, nullptr, 1},
                                              {"", "CoversJson", "TEXT", true, "'[]'", 6}};
        add("MedPatient", patient);
        add("MedPatientIdent", {{"", "Id", "TEXT", true, nullptr, 1},
                                {"", "PatientId", "TEXT", true, nullptr, 1},
                                {"", "Country", "TEXT", true, nullptr, 1},
                                {"", "IdType", "INTEGER", true, nullptr, 1},
                                {"", "Number", "TEXT", true, nullptr, 1}});
        // The same nine columns go to both MedVisit and MedAppt, so they are written once. Each
        // has a default because SQLite refuses to add a NOT NULL column to an existing table
        // without a non-null one; the same holds for the other NOT NULL columns that a later
        // version adds to a table already there.
        std::initializer_list<Col> bill6 = {
            {"", "BillIns", "REAL", true, "0", 6},       {"", "BillGross", "REAL", true, "0", 6},
            {"", "BillMoved", "REAL", true, "0", 6},     {"", "BillComp", "TEXT", true, "''", 6},
            {"", "BillApproval", "TEXT", true, "''", 6}, {"", "BillClaim", "INTEGER", true, "0", 6},
            {"", "PayCover", "TEXT", true, "''", 6},     {"", "PayManual", "INTEGER", true, "0", 6},
            {"", "PayEst", "REAL", true, "-1", 6}};
        add("MedVisit", {{"", "Id", "TEXT", true, nullptr, 1},
                         {"", "Scope", "TEXT", true, nullptr, 1},
                         {"", "PatientId", "TEXT", true, nullptr, 1},
                         {"", "DoctorUid", "INTEGER", true, nullptr, 1},
                         {"", "DoctorName", "TEXT", true, nullptr, 1},
                         {"", "DoctorUser", "TEXT", true, "''", 2},
                         {"", "DevicesJson", "TEXT", true, "''", 2},
                         {"", "VisitDate", "TEXT", true, nullptr, 1},
                         {"", "Template", "TEXT", true, nullptr, 1},
                         {"", "Complaint", "TEXT", true, nullptr, 1},
                         {"", "History", "TEXT", true, nullptr, 1},
                         {"", "Exam", "TEXT", true, nullptr, 1},
                         {"", "Plan", "TEXT", true, nullptr, 1},
                         {"", "Notes", "TEXT", true, nullptr, 1},
                         {"", "BpSys", "INTEGER", false, nullptr, 1},
                         {"", "BpDia", "INTEGER", false, nullptr, 1},
                         {"", "Pulse", "INTEGER", false, nullptr, 1},
                         {"", "SpO2", "INTEGER", false, nullptr, 1},
                         {"", "TempC", "REAL", false, nullptr, 1},
                         {"", "WeightKg", "REAL", false, nullptr, 1},
                         {"", "HeightCm", "REAL", false, nullptr, 1},
                         {"", "TemplateJson", "TEXT", true, nullptr, 1},
                         {"", "FollowUp", "TEXT", false, nullptr, 1},
                         {"", "Status", "INTEGER", true, nullptr, 1},
                         {"", "CancelReason", "TEXT", true, nullptr, 1},
                         {"", "Version", "INTEGER", true, nullptr, 1},
                         {"", "CreatedAt", "TEXT", true, nullptr, 1},
                         {"", "UpdatedAt", "TEXT", true, nullptr, 1},
                         {"", "ServerStamp", "INTEGER", true, nullptr, 1},
                         {"", "Dirty", "INTEGER", true, nullptr, 1},
                         {"", "DxJson", "TEXT", true, nullptr, 1},
                         {"", "RxJson", "TEXT", true, nullptr, 1},
                         {"", "ChargesJson", "TEXT", true, nullptr, 1},
                         {"", "BillIid", "INTEGER", true, nullptr, 1},
                         {"", "BillTotal", "REAL", true, nullptr, 1},
                         {"", "Paid", "REAL", true, nullptr, 1},
                         {"", "PendingPaid", "REAL", true, nullptr, 1},
                         {"", "BillQueued", "INTEGER", true, nullptr, 1}});
        add("MedVisit", bill6);
        add("MedAppt", {{"", "Id", "TEXT", true, nullptr, 1},
                        {"", "Scope", "TEXT", true, nullptr, 1},
                        {"", "PatientId", "TEXT", false, nullptr, 1},
                        {"", "PatientName", "TEXT", true, nullptr, 1},
                        {"", "Phone", "TEXT", true, nullptr, 1},
                        {"", "DoctorUser", "TEXT", true, nullptr, 1},
                        {"", "DoctorName", "TEXT", true, nullptr, 1},
                        {"", "StartAt", "TEXT", true, nullptr, 1},
                        {"", "DurationMin", "INTEGER", true, nullptr, 1},
                        {"", "Kind", "TEXT", true, nullptr, 1},
                        {"", "Status", "INTEGER", true, nullptr, 1},
                        {"", "QueueDate", "TEXT", false, nullptr, 1},
                        {"", "QueueNo", "INTEGER", true, nullptr, 1},
                        {"", "LocalQueueNo", "INTEGER", true, nullptr, 1},
                        {"", "ArrivedAt", "TEXT", false, nullptr, 1},
                        {"", "VisitId", "TEXT", false, nullptr, 1},
                        {"", "Notes", "TEXT", true, nullptr, 1},
                        {"", "ServerStamp", "INTEGER", true, nullptr, 1},
                        {"", "Dirty", "INTEGER", true, nullptr, 1},
                        {"", "DeptId", "TEXT", true, "''", 3},
                        {"", "ForDoctor", "TEXT", true, "''", 3},
                        {"", "ChargesJson", "TEXT", true, "'[]'", 3},
                        {"", "BillIid", "INTEGER", true, "0", 3},
                        {"", "BillTotal", "REAL", true, "0", 3},
                        {"", "Paid", "REAL", true, "0", 3},
                        {"", "PendingPaid", "REAL", true, "0", 3},
                        {"", "BillQueued", "INTEGER", true, "0", 3}});
        add("MedAppt", bill6);
        add("MedAppt", {{"", "HasResult", "INTEGER", true, "0", 7}});
        add("MedAttachment", {{"", "Id", "TEXT", true, nullptr, 1},
                              {"", "Scope", "TEXT", true, nullptr, 1},
                              {"", "PatientId", "TEXT", true, nullptr, 1},
                              {"", "VisitId", "TEXT", false, nullptr, 1},
                              {"", "Kind", "TEXT", true, nullptr, 1},
                              {"", "Caption", "TEXT", true, nullptr, 1},
                              {"", "FileName", "TEXT", true, nullptr, 1},
                              {"", "Mime", "TEXT", true, nullptr, 1},
                              {"", "SizeBytes", "INTEGER", true, nullptr, 1},
                              {"", "Sha256", "TEXT", true, nullptr, 1},
                              {"", "Removed", "INTEGER", true, nullptr, 1},
                              {"", "TakenAt", "TEXT", true, nullptr, 1},
                              {"", "CreatedBy", "TEXT", true, nullptr, 1},
                              {"", "ServerStamp", "INTEGER", true, nullptr, 1},
                              {"", "Dirty", "INTEGER", true, nullptr, 1},
                              {"", "ApptId", "TEXT", false, nullptr, 3},
                              {"", "FormId", "TEXT", false, nullptr, 9}});
        // No column here is from version 1, so writeVersion1 does not create this table at all.
        // Columns of version 3 come with the table itself and need no default; Lab and Used are
        // added to a table that may hold rows, so they have one.
        add("MedResult", {{"", "Id", "TEXT", true, nullptr, 3},
                          {"", "Scope", "TEXT", true, nullptr, 3},
                          {"", "ApptId", "TEXT", true, nullptr, 3},
                          {"", "PatientId", "TEXT", true, nullptr, 3},
                          {"", "DeptId", "TEXT", true, nullptr, 3},
                          {"", "Text", "TEXT", true, nullptr, 3},
                          {"", "CreatedBy", "TEXT", true, nullptr, 3},
                          {"", "CreatedByName", "TEXT", true, nullptr, 3},
                          {"", "CreatedAt", "TEXT", true, nullptr, 3},
                          {"", "ServerStamp", "INTEGER", true, nullptr, 3},
                          {"", "Dirty", "INTEGER", true, nullptr, 3},
                          {"", "Lab", "TEXT", true, "''", 4},
                          {"", "Used", "TEXT", true, "''", 7}});
        add("MedSetAside", {{"", "Scope", "TEXT", true, nullptr, 8},
                            {"", "Family", "TEXT", true, nullptr, 8},
                            {"", "RowId", "TEXT", true, nullptr, 8},
                            {"", "Reason", "TEXT", true, nullptr, 8},
                            {"", "RawJson", "TEXT", true, nullptr, 8},
                            {"", "SeenAt", "TEXT", true, nullptr, 8}});
        return c;
    }();
    return all;
}

// One expected index. As with Col, the version matters only for building a version 1 file.
struct Idx {
    const char* name;
    const char* table;
    // Column names in index order, joined by commas without spaces, because the text is compared
    // with what indexesIn joins. Scope,FollowUp and FollowUp,Scope are different indexes and
    // compare as different.
    const char* cols;
    int since;
};

// Fifteen of these are from version 1 and the rest come with upgrades. The test of a new database
// also checks the total of 23, so an index added here changes that number too.
const std::vector<Idx> indexes = {
    {"IX_PendingOp_Scope", "PendingOp", "Scope", 1},
    {"IX_PendingOp_RecordId", "PendingOp", "RecordId", 1},
    {"IX_MedPatient_Scope", "MedPatient", "Scope", 1},
    {"IX_MedPatient_Name", "MedPatient", "Name", 1},
    {"IX_MedPatient_Phone", "MedPatient", "Phone", 1},
    {"IX_MedPatientIdent_PatientId", "MedPatientIdent", "PatientId", 1},
    {"IX_MedPatientIdent_Number", "MedPatientIdent", "Number", 1},
    {"IX_MedVisit_Scope", "MedVisit", "Scope", 1},
    {"IX_MedVisit_PatientId", "MedVisit", "PatientId", 1},
    {"IX_MedVisit_VisitDate", "MedVisit", "VisitDate", 1},
    {"IX_MedAttachment_Scope", "MedAttachment", "Scope", 1},
    {"IX_MedAttachment_PatientId", "MedAttachment", "PatientId", 1},
    {"IX_MedAttachment_VisitId", "MedAttachment", "VisitId", 1},
    {"IX_MedAppt_Scope", "MedAppt", "Scope", 1},
    {"IX_MedAppt_StartAt", "MedAppt", "StartAt", 1},
    {"IX_MedAppt_PatientId", "MedAppt", "PatientId", 3},
    {"IX_MedResult_ApptId", "MedResult", "ApptId", 3},
    {"IX_MedResult_PatientId", "MedResult", "PatientId", 3},
    {"IX_MedVisit_FollowUp", "MedVisit", "Scope,FollowUp", 5},
    {"IX_MedVisit_Owed6", "MedVisit",
     "Scope,Status,BillIid,BillTotal,Paid,PendingPaid,PatientId,VisitDate,PayEst,ChargesJson", 6},
    {"IX_MedAppt_Owed6", "MedAppt",
     "Scope,DeptId,Status,BillIid,BillTotal,Paid,PendingPaid,PatientId,StartAt,PayEst,ChargesJson", 6},
    {"IX_MedVisit_ScopeDate", "MedVisit", "Scope,VisitDate", 6},
    {"IX_MedResult_Dept", "MedResult", "DeptId,CreatedAt", 7},
};

// "Table.Column TYPE notnull default pk" for every column of the file, sorted.
std::set<std::string> columnsIn(SqliteConn& c) {
    // A set makes the comparison independent of column order. That is needed because an upgrade
    // can only append columns, while a new file may have them anywhere in the table.
    std::set<std::string> out;
    const SqlResult tables =
        c.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
    // The filter above leaves out SQLite's own tables. The AUTOINCREMENT key of PendingOp makes
    // SQLite create sqlite_sequence, which would otherwise show up as columns nobody listed.
    for (const QVariantList& t : tables.rows) {
        const SqlResult info =
            c.query("SELECT name, type, \"notnull\", dflt_value FROM pragma_table_info(?)", {t[0]});
        for (const QVariantList& r : info.rows) {
            // For example, PendingOp.Attempts gives "PendingOp.Attempts INTEGER 1 0" and
            // PendingOp.LastError gives "PendingOp.LastError TEXT 0 -". The dash stands for no
            // default; a text default keeps its quotes, so it cannot be taken for the dash.
            out.insert((t[0].toString() + "." + r[0].toString() + " " + r[1].toString() + " " +
                        r[2].toString() + " " + (r[3].isNull() ? QString("-") : r[3].toString()))
                           .toStdString());
        }
    }
    return out;
}

// Builds the same text as columnsIn from the list above. The two formats must be changed together,
// or every schema comparison fails.
std::set<std::string> expectedColumns() {
    std::set<std::string> out;
    for (const Col& c : columns())
        out.insert(std::string(c.table) + "." + c.name + " " + c.type + " " + (c.notNull ? "1" : "0") + " " +
                   (c.dflt ? c.dflt : "-"));
    return out;
}

// Reads each index as name, table and ordered columns. Whether an index is unique or partial is
// not part of the text, so a difference in that alone goes unnoticed here.
std::set<std::string> indexesIn(SqliteConn& c) {
    std::set<std::string> out;
    const SqlResult all =
        c.query("SELECT name, tbl_name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL");
    // Indexes that SQLite makes by itself for a primary key have no SQL text. The query drops
    // them, as a TEXT key such as KvRow.Key would otherwise add an index that is not in the list.
    for (const QVariantList& i : all.rows) {
        // Ordered by position within the index, since the joined names must come out as they were
        // declared: IX_MedVisit_FollowUp gives "IX_MedVisit_FollowUp MedVisit Scope,FollowUp".
        const SqlResult cols = c.query("SELECT name FROM pragma_index_info(?) ORDER BY seqno", {i[0]});
        QStringList names;
        for (const QVariantList& r : cols.rows) names << r[0].toString();
        out.insert((i[0].toString() + " " + i[1].toString() + " " + names.join(",")).toStdString());
    }
    return out;
}

// Counterpart of indexesIn, with the same spacing: name, table and columns separated by single
// blanks.
std::set<std::string> expectedIndexes() {
    std::set<std::string> out;
    for (const Idx& i : indexes) out.insert(std::string(i.name) + " " + i.table + " " + i.cols);
    return out;
}

int userVersion(SqliteConn& c) {
    return c.query("PRAGMA user_version").rows[0][0].toInt();
}

// A file as the first version of the program wrote it.
void writeVersion1(const QString& path, const QString& key) {
    // Lives until the end of the function, so a caller can open the file again as soon as this
    // returns.
    SqliteConn c(path, key);
    QMap<QString, QStringList> defs;
    QStringList order;
    for (const Col& col : columns()) {
        // A table with no version 1 column never enters the order list and is not created:
        // MedResult and MedSetAside have to come from the upgrade.
        if (col.since != 1) continue;
        // The map sorts by table name, so this list keeps the order in which the tables first
        // appear in columns().
        if (!order.contains(col.table)) order << col.table;
        QString d = QString("%1 %2").arg(col.name, col.type);
        // SQLite accepts AUTOINCREMENT only on an INTEGER PRIMARY KEY, which among these tables is
        // PendingOp.Id alone. The other Id columns are TEXT keys.
        if (QString(col.name) == "Id")
            d += QString(col.table) == "PendingOp" ? " PRIMARY KEY AUTOINCREMENT" : " PRIMARY KEY";
        // KvRow has no Id column; its key is the Key column.
        if (QString(col.table) == "KvRow" && QString(col.name) == "Key") d += " PRIMARY KEY";
        // Written out for keys too, because SQLite lets a TEXT primary key hold NULL unless the
        // column says otherwise. The result is, for example, "Id TEXT PRIMARY KEY NOT NULL".
        if (col.notNull) d += " NOT NULL";
        if (col.dflt) d += QString(" DEFAULT ") + col.dflt;
        defs[col.table] << d;
    }
    for (const QString& t : order) c.exec("CREATE TABLE " + t + " (" + defs[t].join(", ") + ")");
    for (const Idx& i : indexes)
        if (i.since == 1) c.exec(QString("CREATE INDEX %1 ON %2 (%3)").arg(i.name, i.table, i.cols));
    // The upgrade starts from this number. Left at 0, the file would not present itself as a
    // version 1 database.
    c.exec("PRAGMA user_version = 1");
}

class SchemaTest : public DbFolderTest {};

// Creating a file from nothing and upgrading one are compared with the same expected sets, here
// and in VersionOneUpgradesToTheSameSchema, so the two ways cannot drift apart unnoticed.
TEST_F(SchemaTest, NewDatabaseHasTheWholeSchemaAndIsEncrypted) {
    const QString path = file("new.db");
    auto db = run(ClinicDb::open(path, key()));
    // Closed first so that the checks below see what is stored in the file and not what only this
    // connection holds.
    run(db->close());
    SqliteConn c(path, key());
    EXPECT_EQ(userVersion(c), 9);
    EXPECT_EQ(columnsIn(c), expectedColumns());
    EXPECT_EQ(indexesIn(c), expectedIndexes());
    EXPECT_EQ(indexesIn(c).size(), 23u);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // An unencrypted SQLite file starts with this text in its first 16 bytes; an encrypted one
    // must not show it.
    EXPECT_FALSE(f.read(16).startsWith("SQLite format 3"));
}

// Unsent saves live only in this file until the server accepts them: every opening, new or not,
// logs ahead and syncs each commit before it reports it done.
TEST_F(SchemaTest, EveryOpeningSyncsEachCommitToTheLog) {
    const QString path = file("synced.db");
    // The same path is opened twice, so the first pass creates the file and the second finds it.
    // WAL mode is stored in the file, but the synchronous level belongs to the connection, so the
    // second pass shows that it also holds when nothing is created.
    for (const char* opening : {"new file", "existing file"}) {
        SCOPED_TRACE(opening);
        auto db = run(ClinicDb::open(path, key()));
        EXPECT_EQ(run(db->rows("PRAGMA journal_mode")).value(0).first().toString(), "wal");
        EXPECT_EQ(run(db->scalarInt("PRAGMA synchronous")), 2) << "2 is FULL";
        run(db->close());
    }
}

// Runs all the steps from 2 to 9 in one opening, on a file that already holds data.
TEST_F(SchemaTest, VersionOneUpgradesToTheSameSchema) {
    const QString path = file("old.db");
    writeVersion1(path, key());
    {
        SqliteConn c(path, key());
        // A row written before the upgrade, to show that the steps keep what a table holds. Its
        // connection ends with the block, before ClinicDb opens the file.
        c.exec("INSERT INTO KvRow (Key, Json, UpdatedAt) VALUES ('k', '1', 't')");
    }
    auto db = run(ClinicDb::open(path, key()));
    EXPECT_EQ(run(db->scalarInt("SELECT count(*) FROM KvRow")), 1);
    run(db->close());
    SqliteConn c(path, key());
    EXPECT_EQ(userVersion(c), 9);
    EXPECT_EQ(columnsIn(c), expectedColumns());
    EXPECT_EQ(indexesIn(c), expectedIndexes());
    // Added columns come last in an upgraded table.
    const SqlResult cols = c.query("SELECT name FROM pragma_table_info('MedVisit')");
    // Version 1 gives MedVisit 36 columns, at positions 0 to 35, so position 36 is the first one
    // added, and DoctorUser is the first that version 2 adds. Code that reads this table by
    // position would get different columns from a new file and an upgraded one.
    EXPECT_EQ(cols.rows[36][0].toString(), "DoctorUser");
}

// Covers a file that is partly ahead of its version number: it says 2 but already has one column
// of version 3. SQLite has no "add column if missing" and fails on a duplicate, so the upgrade has
// to find out which columns are there before it adds any.
TEST_F(SchemaTest, VersionTwoGetsOnlyTheMissingColumns) {
    const QString path = file("v2.db");
    writeVersion1(path, key());
    {
        SqliteConn c(path, key());
        // The first entry of steps() holds the statements that lead from version 1 to version 2.
        for (const auto& s : ClinicSchema::steps()[0].second) c.exec(s);
        // Same type and default as the DeptId row in the list above, since the upgrade leaves this
        // column as it finds it and the comparison at the end looks at both.
        c.exec("ALTER TABLE MedAppt ADD COLUMN DeptId TEXT NOT NULL DEFAULT ''");
        c.exec("PRAGMA user_version = 2");
    }
    auto db = run(ClinicDb::open(path, key()));
    run(db->close());
    SqliteConn c(path, key());
    EXPECT_EQ(columnsIn(c), expectedColumns());
}

// An upgrade that fails must report the error and leave the file at the last version it completed,
// so that a later opening can go on from there.
TEST_F(SchemaTest, FailedUpgradeStepKeepsTheVersionItReached) {
    const QString path = file("v4.db");
    writeVersion1(path, key());
    {
        SqliteConn c(path, key());
        for (const auto& [v, statements] : ClinicSchema::steps()) {
            // Steps come in rising version order, so the loop can stop at the first one beyond 4.
            // It applies steps 2, 3 and 4.
            if (v > 4) break;
            for (const auto& s : statements) ClinicSchema::applyStep(c, s);
        }
        c.exec("PRAGMA user_version = 4");
        // Something in the way of step 5's index: a table of that name makes it fail.
        c.exec("CREATE TABLE IX_MedVisit_FollowUp (x)");
    }
    // The error reaches whoever opens the database; no half-upgraded database is handed out.
    EXPECT_THROW(run(ClinicDb::open(path, key())), SqliteError);
    SqliteConn c(path, key());
    EXPECT_EQ(userVersion(c), 4);
    // CoversJson belongs to version 6. Its absence shows that no later step was run after step 5
    // failed.
    EXPECT_EQ(c.query("SELECT 1 FROM pragma_table_info('MedPatient') WHERE name = 'CoversJson'").rows.size(),
              0);
}

// The version is refused on its number alone: 10 is just one above the current 9.
TEST_F(SchemaTest, NewerFileIsRefusedAndLeftUntouched) {
    const QString path = file("newer.db");
    {
        SqliteConn c(path, key());
        c.exec("CREATE TABLE Future (x)");
        c.exec("PRAGMA user_version = 10");
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Read after the block has ended its connection, so that the bytes are those of a file no one
    // is writing to. The comparison is of the main file, byte for byte.
    const QByteArray before = f.readAll();
    f.close();
    EXPECT_THROW(run(ClinicDb::open(path, key())), SchemaTooNewError);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(SchemaTest, HealingACurrentDatabaseChangesNothing) {
    const QString path = file("heal.db");
    auto db = run(ClinicDb::open(path, key()));
    // Takes away one index while the version number stays at 9. An opening that looked only at the
    // number would not notice it, so healSchema has to compare with what is really there.
    run(db->exec("DROP INDEX IX_MedResult_Dept"));
    run(db->healSchema());
    // The second call finds nothing missing and must neither fail nor change anything.
    run(db->healSchema());
    run(db->close());
    SqliteConn c(path, key());
    EXPECT_EQ(columnsIn(c), expectedColumns());
    EXPECT_EQ(indexesIn(c), expectedIndexes());
}

// tableOf finds the table after ALTER TABLE, and after ON in a CREATE INDEX, with or without IF
// NOT EXISTS. DROP INDEX names only the index, so there is no table to find in it.
TEST(SchemaSteps, TableOfStatements) {
    EXPECT_EQ(ClinicSchema::tableOf("ALTER TABLE MedAppt ADD COLUMN X TEXT"), "MedAppt");
    EXPECT_EQ(ClinicSchema::tableOf("CREATE INDEX IF NOT EXISTS IX_A ON MedVisit (Scope)"), "MedVisit");
    EXPECT_EQ(ClinicSchema::tableOf("CREATE INDEX IX_B ON MedResult (ApptId)"), "MedResult");
    EXPECT_EQ(ClinicSchema::tableOf("DROP INDEX IF EXISTS IX_MedVisit_Owed"), "");
    EXPECT_EQ(ClinicSchema::tableOf("CREATE TABLE MedResult (Id TEXT)"), "");
    // The terms add up to 59 statements. Adding a statement to createList, or removing one, means
    // changing this sum.
    EXPECT_EQ(ClinicSchema::createList().size(), 26 + 3 + 1 + 24 + 3 + 1 + 1);
}

// Gives a value to each NOT NULL column that has no default; the columns left out are nullable or
// have one. A new NOT NULL column without a default would make this insert fail. The id is pasted
// into the SQL as it is, so it must not contain a single quote.
QString visitInsert(const QString& id) {
    return "INSERT INTO MedVisit (Id, Scope, PatientId, DoctorUid, DoctorName, VisitDate, Template, "
           "Complaint, "
           "History, Exam, Plan, Notes, TemplateJson, Status, CancelReason, Version, CreatedAt, UpdatedAt, "
           "ServerStamp, Dirty, DxJson, RxJson, ChargesJson, BillIid, BillTotal, Paid, PendingPaid, "
           "BillQueued) "
           "VALUES ('" +
           id +
           "', 's', 'p', 0, '', 't', '', '', '', '', '', '', '', 0, '', 0, 't', 't', 0, 0, '', "
           "'', '', 0, 0, 0, 0, 0)";
}

// Built by the same rule as visitInsert. The bill columns are left to their defaults.
QString apptInsert(const QString& id) {
    return "INSERT INTO MedAppt (Id, Scope, PatientName, Phone, DoctorUser, DoctorName, StartAt, "
           "DurationMin, Kind, "
           "Status, QueueNo, LocalQueueNo, Notes, ServerStamp, Dirty) VALUES ('" +
           id + "', 's', '', '', '', '', 't', 20, 'exam', 0, 0, 0, '', 0, 0)";
}

// MoneyVer moves with MedVisit and MedAppt, and PatVer with the patient tables. Counting is by row
// and not by statement, so one UPDATE may raise a counter by more than one.
TEST_F(SchemaTest, ChangeCountersCountOnePerChangedRow) {
    auto db = run(ClinicDb::open(file("count.db"), key()));
    const auto money = [&] { return run(db->scalarInt("SELECT V FROM MoneyVer")); };
    const auto pat = [&] { return run(db->scalarInt("SELECT V FROM PatVer")); };
    EXPECT_EQ(money(), 0);
    EXPECT_EQ(pat(), 0);
    run(db->exec(visitInsert("v1")));
    EXPECT_EQ(money(), 1);
    for (const char* id : {"a1", "a2", "a3"}) run(db->exec(apptInsert(id)));
    EXPECT_EQ(money(), 4);
    run(db->exec("UPDATE MedAppt SET Status = 1"));
    // One statement changed three appointments: 4 + 3 = 7.
    EXPECT_EQ(money(), 7);
    run(db->exec("DELETE FROM MedVisit"));
    EXPECT_EQ(money(), 8);
    run(
        db->exec("INSERT INTO MedPatientIdent (Id, PatientId, Country, IdType, Number) VALUES ('i', 'p', "
                 "'SY', 1, 'n')"));
    run(db->exec("UPDATE MedPatientIdent SET Number = 'm'"));
    // An insert and an update of one document row give 2. The money counter stays at 8, so a
    // change in one group does not make readers of the other read again.
    EXPECT_EQ(pat(), 2);
    EXPECT_EQ(money(), 8);
    run(db->close());
    // A new connection starts again at 0.
    auto again = run(ClinicDb::open(file("count.db"), key()));
    EXPECT_EQ(run(again->scalarInt("SELECT V FROM MoneyVer")), 0);
    // As the counters start again at 0, a value remembered from one connection means nothing for
    // the next. The serial is higher for a later opening, so a reader that keeps it with the value
    // can tell the two apart.
    EXPECT_GT(again->serial(), db->serial());
    run(again->close());
}

// Each change of a patient or document row notes its patient's id with the counter's value after
// the change; a document that moves names both patients. Rolled back, the counter stays raised: a
// reader sees a value that only grows, and at worst reads an unchanged patient again, but never
// misses a change.
TEST_F(SchemaTest, PatientChangesNoteTheirPatientsWithTheCounterAfterTheChange) {
    auto db = run(ClinicDb::open(file("touched.db"), key()));
    const auto pat = [&] { return run(db->scalarInt("SELECT V FROM PatVer")); };
    // The ids are sorted because the tests do not rely on the order in which they come back. As
    // lists are compared, an id noted several times must still be returned once.
    const auto noted = [&](qint64 after) {
        QStringList ids = run(db->notedSince("PatVer", after));
        ids.sort();
        return ids;
    };
    run(
        db->exec("INSERT INTO MedPatientIdent (Id, PatientId, Country, IdType, Number) VALUES ('i', 'p', "
                 "'SY', 1, 'n')"));
    EXPECT_EQ(noted(0), QStringList{"p"});
    // The bound is exclusive: the insert got 1, so asking for what came after 1 gives nothing. A
    // reader can pass the last counter value it has seen.
    EXPECT_EQ(noted(1), QStringList{});
    run(db->exec("UPDATE MedPatientIdent SET Number = 'm'"));
    EXPECT_EQ(noted(1), QStringList{"p"});
    EXPECT_EQ(noted(2), QStringList{});
    run(db->exec("UPDATE MedPatientIdent SET PatientId = 'q'"));
    // The move from p to q is one row change and takes one value, 3, under which both patients are
    // noted.
    EXPECT_EQ(noted(2), (QStringList{"p", "q"}));
    EXPECT_EQ(pat(), 3);
    // Here the bound is inclusive: everything noted up to and including 3 is dropped. The counter
    // itself does not go back, as the delete below gets 4.
    run(db->forgetNoted("PatVer", 3));
    EXPECT_EQ(noted(0), QStringList{});
    run(db->exec("DELETE FROM MedPatientIdent"));
    EXPECT_EQ(noted(0), QStringList{"q"});
    EXPECT_EQ(pat(), 4);

    // The patient rows themselves, and a forgetting that keeps what was noted after it.
    run(
        db->exec("INSERT INTO MedPatient (Id, Scope, FileNo, Name, NameEn, FatherName, MotherName, Gender, "
                 "Phone, Phone2, Country, City, Region, Address, BloodType, GuardianRelation, IsDeceased, "
                 "Notes, RegistryState, CreatedAt, UpdatedAt, ServerStamp, Dirty, SafetyJson) VALUES ('a', "
                 "'s', 0, 'A', '', '', '', 0, '', '', '', '', '', '', '', '', 0, '', 0, 't', 't', 0, 0, "
                 "'[]')"));
    run(db->exec("UPDATE MedPatient SET Name = 'B' WHERE Id = 'a'"));
    // The insert got 5 and the update 6, both for the same patient, so a is returned once after 4,
    // once after 5 and not after 6.
    EXPECT_EQ(noted(4), QStringList{"a"});
    EXPECT_EQ(noted(5), QStringList{"a"});
    EXPECT_EQ(noted(6), QStringList{});
    // Drops q, noted at 4, and keeps a. A reader can thus forget what it has dealt with and not
    // lose a change made in the meantime.
    run(db->forgetNoted("PatVer", 4));
    EXPECT_EQ(noted(0), QStringList{"a"});
    run(db->exec("DELETE FROM MedPatient WHERE Id = 'a'"));
    // The row is gone by now, so the id must have been noted by the delete itself, with 7; it
    // cannot be looked up in the table afterwards.
    EXPECT_EQ(noted(6), QStringList{"a"});
    EXPECT_EQ(pat(), 7);

    // Rows inserted and then changed or deleted before anyone asked: every patient they named is
    // noted.
    run(
        db->exec("INSERT INTO MedPatientIdent (Id, PatientId, Country, IdType, Number) VALUES ('k', 't', "
                 "'SY', 1, 'n')"));
    run(db->exec("UPDATE MedPatientIdent SET PatientId = 'u' WHERE Id = 'k'"));
    run(
        db->exec("INSERT INTO MedPatientIdent (Id, PatientId, Country, IdType, Number) VALUES ('l', 'v', "
                 "'SY', 1, 'n')"));
    run(db->exec("DELETE FROM MedPatientIdent"));
    // Values 8 to 12: insert for t, move from t to u, insert for v, and one for each of the two
    // deleted rows. The a comes from the delete at 7. No row is left, yet t, which lost its
    // document to u before the delete, is still named.
    EXPECT_EQ(noted(6), (QStringList{"a", "t", "u", "v"}));
    EXPECT_EQ(pat(), 12);

    run(db->forgetNoted("PatVer", 12));
    // The body fails after its insert has been carried out, so the transaction is rolled back and
    // the error is passed on.
    EXPECT_ANY_THROW(run(db->transaction([](ClinicTx& tx) -> QCoro::Task<> {
        QCoro::Task<> adding = tx.exec(
            "INSERT INTO MedPatientIdent (Id, PatientId, Country, IdType, Number) VALUES ('j', 'r', 'SY', 1, "
            "'n')");
        co_await adding;
        throw std::runtime_error("undone");
    })));
    EXPECT_EQ(run(db->scalarInt("SELECT COUNT(*) FROM MedPatientIdent")), 0);
    // The rolled-back insert took 13 and the counter keeps it. Had it gone back to 12, the next
    // insert would get 13 again, and a reader that had already seen 13 would miss it.
    EXPECT_EQ(pat(), 13);
    // A change after the rollback is noted above it, in the row the rolled-back one had.
    run(
        db->exec("INSERT INTO MedPatientIdent (Id, PatientId, Country, IdType, Number) VALUES ('j', 's', "
                 "'SY', 1, 'n')"));
    // The new insert gets 14. Only s is noted above 13; r, whose insert was undone, is not.
    EXPECT_EQ(noted(13), QStringList{"s"});
    // An unknown counter name is an error and not an empty answer, which a reader would take for
    // "nothing has changed".
    EXPECT_ANY_THROW(run(db->notedSince("NoSuchCounter", 0)));
    run(db->close());
}

// A pull of many thousands of documents is noted like a single one: every patient named by an
// inserted row, with the counter's value after its insert, past the chunks the inserted rows are
// read back in; a row deleted or moved before anyone asked names its patients by its own change.
TEST_F(SchemaTest, ThousandsOfInsertedRowsNoteEachOfTheirPatients) {
    auto db = run(ClinicDb::open(file("many.db"), key()));
    // Not a round number, so the last rows read back are unlikely to fill a whole chunk.
    constexpr int inserted = 5003;
    // The recursion adds i + 1 while i is below the limit, so it yields 1 to 5003. One statement
    // inserts them all, and row i names patient p followed by i.
    run(db->exec(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO MedPatientIdent (Id, PatientId, Country, IdType, Number) "
                       "SELECT 'i' || i, 'p' || i, 'SY', 1, 'n' || i FROM n")
            .arg(inserted)));
    // Row i7 can no longer be read back, so p7 has to come from what the delete noted.
    run(db->exec("DELETE FROM MedPatientIdent WHERE Id = 'i7'"));
    // Row i4999 now holds another patient. Reading it back gives only the new one, so p4999 must
    // come from the update.
    run(db->exec("UPDATE MedPatientIdent SET PatientId = 'moved' WHERE Id = 'i4999'"));
    const auto noted = [&](qint64 after) {
        QStringList ids = run(db->notedSince("PatVer", after));
        ids.sort();
        return ids;
    };
    // Each of the 5003 inserted patients and the one moved to, 5004 ids in all. Both lists are
    // sorted as text, where p10 comes before p2, so the expected one is sorted too and not left in
    // counting order.
    QStringList every{"moved"};
    for (int i = 1; i <= inserted; ++i) every << QStringLiteral("p%1").arg(i);
    every.sort();
    EXPECT_EQ(noted(0), every);
    // The inserts gave the counter 1 to 5003, the delete 5004 and the move 5005.
    EXPECT_EQ(noted(5000), (QStringList{"moved", "p4999", "p5001", "p5002", "p5003", "p7"}));
    // After 5004 only the move is left, with its old and its new patient. p7 was noted at 5004
    // itself and falls out because the bound is exclusive.
    EXPECT_EQ(noted(5004), (QStringList{"moved", "p4999"}));
    EXPECT_EQ(noted(5005), QStringList{});
    EXPECT_EQ(run(db->scalarInt("SELECT V FROM PatVer")), 5005);
    run(db->close());
}

}  // namespace
