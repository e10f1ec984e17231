/*
 * Exercises the in-memory network log and the crash file beside it. `NetLog::add` feeds a bounded
 * list that `snapshot`, `summary` and `exportText` present in different ways. `Crash::log` writes
 * to both sides: a text entry in the file and a failed entry in the list, and the export also
 * shows the end of the file. The list and the crash file are shared by the tests, so each test
 * starts from a cleared list, and those that need a known file remove or overwrite it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "core/env/app_paths.h"
#include "core/log/crash.h"
#include "core/log/net_log.h"
#include "net/server_message.h"
#include "support/async.h"

using testing_support::run;

namespace {

class NetLogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        NetLog::clear();
        // The mark that a quiet failure was already logged is separate from the entries, so it has
        // to be cleared as well.
        NetLog::clearQuietFail();
    }
};

NetLogEntry entry(const QString& path, long long ttfb = 0, long long chars = 0, bool fail = false) {
    NetLogEntry e(path, fail);
    e.ttfbMs = ttfb;
    e.chars = chars;
    return e;
}

TEST_F(NetLogTest, KeepsTheLast300) {
    // One more than the list holds: adding number 301 pushes out number 1, so the oldest left is
    // 2.
    for (int i = 1; i <= 301; ++i) NetLog::add(entry("/Med/" + QString::number(i)));
    const auto all = NetLog::snapshot();
    ASSERT_EQ(all.size(), 300);
    EXPECT_EQ(all.front().path, "/Med/2");
    EXPECT_EQ(all.back().path, "/Med/301");
}

TEST_F(NetLogTest, QuietContextKeepsOnlyTheFirstFailure) {
    // Under this context a success is not logged at all, and after one failure the later ones are
    // dropped until `clearQuietFail`. Entries added without a context are kept regardless.
    const AsyncContext quiet{true, true};
    NetLog::add(entry("/ok"), &quiet);
    NetLog::add(entry("/fail1", 0, 0, true), &quiet);
    NetLog::add(entry("/fail2", 0, 0, true), &quiet);
    EXPECT_EQ(NetLog::snapshot().size(), 1);
    NetLog::clearQuietFail();
    NetLog::add(entry("/fail3", 0, 0, true), &quiet);
    NetLog::add(entry("/loud"));
    const auto all = NetLog::snapshot();
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].path, "/fail1");
    EXPECT_EQ(all[1].path, "/fail3");
    EXPECT_EQ(all[2].path, "/loud");
}

TEST_F(NetLogTest, SummaryAveragesByIntegerDivisionAndRoundsKilobytes) {
    EXPECT_EQ(NetLog::summary({}), "لا توجد قياسات بعد؛ استخدم التطبيق ثم عُد إلى هنا.");
    // The average is (100 + 301) / 2 = 200 with the half dropped. The sizes are added before
    // rounding: 1536 + 511 = 2047 characters, just under 2 KB, is shown as 2.
    const QString s = NetLog::summary({entry("/a", 100, 1536), entry("/b", 301, 511, true)});
    EXPECT_EQ(s, "n=2  ttfb avg 200ms / max 301ms  xfer avg 0ms  total 2 KB  fails 1");
}

TEST_F(NetLogTest, ExportListsPathsAndRawEntriesNewestFirst) {
    NetLog::add(entry("/Med/A", 10, 1536));
    NetLog::add(entry("/Med/B", 50, 511, true));
    const QString text = run(NetLog::exportText("http://192.168.1.2:5000/"));
    const QStringList lines = text.split('\n');
    EXPECT_TRUE(lines[0].startsWith("NUV Clinic NetLog "));
    // Only the word "local" or "cloud" is written, so the server's address does not appear on this
    // line.
    EXPECT_EQ(lines[1], "Base: local");
    const qsizetype byPath = lines.indexOf("== By path ==");
    ASSERT_GE(byPath, 0);
    EXPECT_TRUE(lines[byPath + 1].startsWith("/Med/B  n=1  ttfb avg 50ms max 50ms"));
    const qsizetype raw = lines.indexOf("== Raw (newest first) ==");
    ASSERT_GT(raw, byPath);
    // Each size is rounded on its own here: 511 characters give 0 KB and 1536, exactly one and a
    // half, give 2.
    EXPECT_TRUE(lines[raw + 1].contains("  /Med/B  FAIL  ttfb 50ms  xfer 0ms  0 KB"));
    EXPECT_TRUE(lines[raw + 2].endsWith("  /Med/A  0  ttfb 10ms  xfer 0ms  2 KB"));
}

TEST_F(NetLogTest, CrashEntriesReachTheFileAndTheLog) {
    const QString path = Crash::filePath();
    // The pattern below is anchored at both ends, so the file must hold this one entry and nothing
    // older.
    QFile::remove(path);
    Crash::log(std::make_exception_ptr(NetFault("timeout")), "Appts.Sync", "frame 1");
    // The entry may not be on disk when `log` returns; reading before this wait could find no
    // file.
    Crash::waitForWrites();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString content = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(
        QRegularExpression(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] Appts\.Sync: NET timeout\nframe 1\n\n$)")
            .match(content)
            .hasMatch())
        << content.toStdString();
    // Neither the group nor other users may read the file.
    EXPECT_EQ(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    const auto all = NetLog::snapshot();
    ASSERT_FALSE(all.isEmpty());
    EXPECT_EQ(all.back().path, "crash/Appts.Sync");
    EXPECT_TRUE(all.back().fail);
    EXPECT_EQ(all.back().err.value(), "NET timeout");
    const QString exported = run(NetLog::exportText("https://clinic.tarvexworks.com/"));
    EXPECT_TRUE(exported.contains("\nBase: cloud\n"));
    // The entry's three lines are its heading, the stack and the empty line that closes it.
    EXPECT_TRUE(exported.contains("== crash.log (last 3 lines) =="));
}

TEST_F(NetLogTest, CrashTailGivesTheLast60Lines) {
    const QString path = Crash::filePath();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Of 75 lines the last 60 are 16 to 75; the final line end does not count as a further empty
    // line.
    for (int i = 1; i <= 75; ++i) f.write(QByteArray("line ") + QByteArray::number(i) + "\n");
    f.close();
    const QStringList tail = run(Crash::tail());
    ASSERT_EQ(tail.size(), 60);
    EXPECT_EQ(tail.front(), "line 16");
    EXPECT_EQ(tail.back(), "line 75");
    QFile::remove(path);
    // A missing file gives an empty list, not an error.
    EXPECT_TRUE(run(Crash::tail()).isEmpty());
}

TEST_F(NetLogTest, CrashLogIsHalvedAtEntryBoundariesPastItsLimit) {
    const QString path = Crash::filePath();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // One entry is 239 bytes, so the loop stops after 1286 of them, at 307354 bytes, the first
    // size past the limit.
    const QByteArray oneEntry = "[2026-01-01 10:00:00] Old.Tag: " + QByteArray(200, 'x') + "\nstack\n\n";
    while (f.size() <= 307200) f.write(oneEntry);
    f.close();
    const qint64 before = QFileInfo(path).size();
    Crash::log(std::make_exception_ptr(std::runtime_error("fresh")), "New.Tag");
    Crash::waitForWrites();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray content = f.readAll();
    // Half of the old size plus room for two entries: the cut need not fall exactly in the middle,
    // and the new entry is added as well.
    EXPECT_LT(content.size(), before / 2 + 2 * oneEntry.size());
    // Starting with a whole heading shows that the cut did not leave part of an entry at the top.
    EXPECT_TRUE(content.startsWith("[2026-01-01 10:00:00] Old.Tag: "));
    EXPECT_TRUE(content.contains("] New.Tag: fresh\n\n"));
    EXPECT_TRUE(content.endsWith("] New.Tag: fresh\n\n\n"));  // no stack: an empty line of its own
}

}  // namespace
