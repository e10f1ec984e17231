/*
 * Sends pages of server rows through the five merge functions of the store and checks how rows
 * that are no record are treated. One table of cases pairs each merge with its database table and
 * two good rows, and each test loops over that table. The tests read the crash log before and
 * after a merge and compare the counts, so what the log already holds does not matter. The good
 * rows must be stored, the bad ones must cost one log entry per page and no query.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <functional>

#include "core/log/crash.h"
#include "data/med_store_fixture.h"

using testing_support::run;

namespace merge_bad_rows_test {

using Merge = std::function<QCoro::Task<>(QString, QList<OJson>)>;

struct MergeCase {
    // Also expected word for word in the log text, so it must match the family name that the merge
    // writes.
    const char* name;
    // Takes the page by value, so one list can be passed to several merges.
    Merge merge;
    const char* table;
    const char* first;  // two good rows of the table, ids "good1" and "good2"
    const char* second;
};

// In each pair the first row has keys with a small first letter and the second with a capital, so
// a page mixes both forms.
const MergeCase mergeCases[] = {
    {"patients", MedStore::applyServer, "MedPatient", R"({"id": "good1", "name": "First"})",
     R"({"Id": "good2", "Name": "Second"})"},
    {"visits", MedStore::applyServerVisits, "MedVisit",
     R"({"id": "good1", "patientId": "p1", "visitDate": "2026-03-02T10:00:00"})",
     R"({"Id": "good2", "PatientId": "p1", "VisitDate": "2026-03-02T11:00:00"})"},
    {"attachments", MedStore::applyServerAttachments, "MedAttachment",
     R"({"id": "good1", "patientId": "p1"})", R"({"Id": "good2", "PatientId": "p1"})"},
    {"appointments", MedStore::applyServerAppts, "MedAppt",
     R"({"id": "good1", "startAt": "2026-03-02T10:00:00"})",
     R"({"Id": "good2", "StartAt": "2026-03-02T11:00:00"})"},
    {"results", MedStore::applyServerResults, "MedResult", R"({"id": "good1", "apptId": "t1"})",
     R"({"Id": "good2", "ApptId": "t1"})"},
};

// Rows a server may send that can be no record: they are not objects, or carry no id.
const char* const badRows[] = {
    "5",
    R"("text")",
    "null",
    "[]",
    R"([{"Id": "inList"}])",
    "{}",
    R"({"Id": ""})",
    R"({"id": null})",
    R"({"Name": "no id"})",
};

// The log is written in the background, hence the wait before reading. A log that can't be opened
// counts as 0 entries. The ": " after the tag keeps a longer tag with the same beginning out of
// the count.
int tagCount(const QString& tag) {
    Crash::waitForWrites();
    QFile log(Crash::filePath());
    if (!log.open(QIODevice::ReadOnly)) return 0;
    return int(log.readAll().count((tag + ": ").toUtf8()));
}

class MedStoreMergeBadRows : public MedStoreTest {};

TEST_F(MedStoreMergeBadRows, RowsThatAreNoObjectOrHaveNoIdAreSkippedAndLoggedOncePerPage) {
    for (const MergeCase& c : mergeCases) {
        SCOPED_TRACE(c.name);
        QList<OJson> rows{OJson::parse(c.first)};
        for (const char* bad : badRows) rows.append(OJson::parse(bad));
        rows.append(OJson::parse(c.second));
        const int logged = tagCount("MedStore.Merge");

        run(c.merge(slug, rows));

        const QString table = QString::fromLatin1(c.table);
        EXPECT_EQ(StoreTest::ids(*db, "SELECT Id FROM " + table), (QStringList{"good1", "good2"}));
        EXPECT_EQ(tagCount("MedStore.Merge"), logged + 1);
        Crash::waitForWrites();
        QFile log(Crash::filePath());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        // With the nine bad rows above, the patients case looks for "9 patients of the page
        // skipped".
        EXPECT_TRUE(log.readAll().contains(QByteArray::number(qsizetype(std::size(badRows))) + " " + c.name +
                                           " of the page skipped"));
        run(db->exec("DELETE FROM " + table));
    }
    EXPECT_EQ(StoreTest::ids(*db, "SELECT Id FROM MedPatientIdent"), QStringList{});
}

TEST_F(MedStoreMergeBadRows, APageOfOnlyBadRowsWritesNothingAndStillLogsOnce) {
    QList<OJson> rows;
    for (const char* bad : badRows) rows.append(OJson::parse(bad));
    for (const MergeCase& c : mergeCases) {
        SCOPED_TRACE(c.name);
        const int logged = tagCount("MedStore.Merge");
        const int before = db->queries();
        run(c.merge(slug, rows));
        // Compared before the COUNT below, which is itself a query.
        EXPECT_EQ(db->queries(), before);
        EXPECT_EQ(value("SELECT COUNT(*) FROM " + QString::fromLatin1(c.table)).toLongLong(), 0);
        EXPECT_EQ(tagCount("MedStore.Merge"), logged + 1);
    }
}

TEST_F(MedStoreMergeBadRows, AGoodPageLogsNothing) {
    for (const MergeCase& c : mergeCases) {
        SCOPED_TRACE(c.name);
        const int logged = tagCount("MedStore.Merge");
        run(c.merge(slug, {OJson::parse(c.first), OJson::parse(c.second)}));
        EXPECT_EQ(tagCount("MedStore.Merge"), logged);
        EXPECT_EQ(value("SELECT COUNT(*) FROM " + QString::fromLatin1(c.table)).toLongLong(), 2);
    }
}

}  // namespace merge_bad_rows_test
