/*
 * Checks the two places a trace line goes, a list in memory and a file, and the report built from
 * them together with the session and the outbox. The file is appended to in the background, so the
 * helpers here wait for SyncTrace::written() before they open it. The sync fixture clears the
 * trace after signing in, which is why the tests can expect exact line counts.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "core/log/safe_text.h"
#include "sync/sync_fixture.h"

using testing_support::run;

namespace {

class SyncTraceTest : public SyncTest {
  protected:
    // Puts a file of known content in place without going through the trace, so the memory list
    // does not change. Each line is its index padded with x to the width, plus a newline: width
    // 102 makes 103 bytes. Waiting first keeps an append still under way from landing in the new
    // content.
    void writeFile(int lines, int width) {
        run(SyncTrace::written());
        QFile f(SyncTrace::filePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (int i = 0; i < lines; ++i) f.write(QByteArray::number(i).leftJustified(width, 'x') + '\n');
    }
    QStringList fileLines() {
        run(SyncTrace::written());
        QFile f(SyncTrace::filePath());
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList all = QString::fromUtf8(f.readAll()).split('\n');
        // The text ends with a newline, so the split leaves an empty last piece that would count
        // as one line too many.
        if (!all.isEmpty() && all.back().isEmpty()) all.pop_back();
        return all;
    }
};

TEST_F(SyncTraceTest, TheMemoryListKeepsTheNewestFourHundredLines) {
    for (int i = 1; i <= 401; ++i) SyncTrace::line("step " + QString::number(i));
    const QStringList lines = SyncTrace::lines();
    ASSERT_EQ(lines.size(), 400);
    EXPECT_TRUE(lines.first().endsWith("  step 2"));
    EXPECT_TRUE(lines.last().endsWith("  step 401"));
    // Only the memory list is cut at 400: "step 1" is gone from it but still in the file.
    EXPECT_EQ(fileLines().size(), 401);
}

TEST_F(SyncTraceTest, AFilePastItsLimitKeepsItsNewerHalfBeforeTheNextLine) {
    writeFile(3001, 102);  // 3,001 lines of 103 bytes: 309,103 bytes
    ASSERT_GT(QFile(SyncTrace::filePath()).size(), 307200);
    SyncTrace::line("after");
    const QStringList lines = fileLines();
    ASSERT_EQ(lines.size(), 1502);
    EXPECT_TRUE(lines.first().startsWith("1500x"));
    EXPECT_TRUE(lines.last().endsWith("  after"));
}

TEST_F(SyncTraceTest, TheFileIsReadableByItsUserOnly) {
    SyncTrace::line("one");
    run(SyncTrace::written());
    // The mask covers the read, write and execute bits of group and others; none of them may be
    // set.
    EXPECT_EQ(QFile(SyncTrace::filePath()).permissions() & 0x0077, QFileDevice::Permissions());
}

TEST_F(SyncTraceTest, AQuietContextDropsLines) {
    const AsyncContext quiet{.netQuiet = true, .traceQuiet = true};
    SyncTrace::line("hidden", &quiet);
    SyncTrace::begin("shown");
    // One line proves both halves: the one given the quiet context was dropped, and the heading
    // written without a context was kept.
    EXPECT_EQ(SyncTrace::lines().size(), 1);
    EXPECT_TRUE(SyncTrace::lines().first().endsWith("════ shown ════"));
}

TEST_F(SyncTraceTest, TheReportWithoutSessionAndWithAnEmptyOutbox) {
    AppSession::setSnapshot(std::nullopt);
    AppSession::setScope("");
    const QString report = run(SyncTrace::exportText());
    EXPECT_TRUE(report.contains("النطاق الحالي: (بلا جلسة)"));
    EXPECT_TRUE(report.contains("   جلسة: لا"));
    EXPECT_TRUE(report.contains("\n   (فارغ)\n"));
    EXPECT_TRUE(report.contains("(لا خطوات في هذه الجلسة)"));
    // The fixture's clear left no file and nothing is traced here, so the report leaves out the
    // whole file section.
    EXPECT_FALSE(report.contains("== الملف"));
}

TEST_F(SyncTraceTest, TheReportNamesEachScopeOfTheOutboxAndHidesTheServerAddress) {
    queued("patient", "p1", "{}");
    queued("patient", "p2", "{}");
    // Inserted directly because queued() writes under the fixture's own scope, and this entry must
    // belong to another user.
    run(
        db->exec("INSERT INTO PendingOp (Scope, Kind, RecordId, PayloadJson, Descr, CreatedAt) VALUES "
                 "('clinic-a:lina', 'patient', 'p3', '{}', '', '2026-03-01T09:00:00')"));
    const QString report = run(SyncTrace::exportText());
    EXPECT_TRUE(report.contains("   clinic-a:omar = 2   ← النطاق الحالي"));
    EXPECT_TRUE(report.contains("   clinic-a:lina = 1   ← ⚠ نطاق آخر: لا يُرحَّل بهذا الدخول"));
    EXPECT_TRUE(report.contains("الخادم: " + SafeText::blot()));
    EXPECT_FALSE(report.contains(server.baseUrl()));
    // The bare host is looked for as well as the full URL, since it could show up in another line
    // without the scheme and port.
    EXPECT_FALSE(report.contains("127.0.0.1"));
}

TEST_F(SyncTraceTest, TheReportShowsAtMostTheLastTwoHundredFileLines) {
    for (const auto& [written, shown] : QList<std::pair<int, int>>{{50, 50}, {900, 200}}) {
        writeFile(written, 10);
        const QString report = run(SyncTrace::exportText());
        EXPECT_TRUE(report.contains("== الملف (آخر " + QString::number(shown) + " سطراً) =="));
        EXPECT_TRUE(report.contains(QByteArray::number(written - shown).leftJustified(10, 'x')));
        if (written > shown)
            EXPECT_FALSE(
                report.contains("\n" + QByteArray::number(written - shown - 1).leftJustified(10, 'x')));
    }
}

TEST_F(SyncTraceTest, ClearingEmptiesBothTheListAndTheFile) {
    SyncTrace::line("one");
    run(SyncTrace::clear());
    const QString report = run(SyncTrace::exportText());
    EXPECT_TRUE(report.contains("(لا خطوات في هذه الجلسة)"));
    EXPECT_FALSE(report.contains("== الملف"));
    EXPECT_FALSE(QFile::exists(SyncTrace::filePath()));
}

}  // namespace

// Lines written faster than the file is appended to share appends; the file still gets each line
// once, in order, and a clear started between two lines removes only those before it.
TEST_F(SyncTraceTest, ABurstOfLinesReachesTheFileInOrderAndAClearDropsOnlyTheLinesBeforeIt) {
    for (int i = 1; i <= 1000; ++i) SyncTrace::line("burst " + QString::number(i));
    const QStringList burst = fileLines();
    ASSERT_EQ(burst.size(), 1000);
    for (int i = 1; i <= 1000; ++i) EXPECT_TRUE(burst[i - 1].endsWith("  burst " + QString::number(i))) << i;
    // The memory list shows the time of day of the file's stamp.
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d  burst 1000$")
                    .match(burst.back())
                    .hasMatch())
        << burst.back().toStdString();
    // The first 11 characters are the date and the space after it; the rest is the line as the
    // memory list holds it.
    EXPECT_EQ(SyncTrace::lines().back(), burst.back().mid(11));

    for (int i = 1; i <= 500; ++i) SyncTrace::line("before " + QString::number(i));
    // The task is kept and not waited for yet, so the next three lines are written after the clear
    // was called but before the test knows it has finished.
    QCoro::Task<> clearing = SyncTrace::clear();
    for (int i = 1; i <= 3; ++i) SyncTrace::line("after " + QString::number(i));
    run(std::move(clearing));
    const QStringList kept = fileLines();
    ASSERT_EQ(kept.size(), 3);
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(kept[i - 1].endsWith("  after " + QString::number(i))) << i;
    // The memory list must be emptied as soon as the clear is called; emptied any later, it would
    // lose some of the three lines.
    EXPECT_EQ(SyncTrace::lines().size(), 3);
}
