// The network log as the network log screen writes it: blocks per path and the raw lines.
#include "ui/pages/logs/net_log_lines.h"

#include <gtest/gtest.h>

namespace {

// Checks the text made from network log entries without any screen: entries go in as values, and
// blocks or single lines come out as strings compared whole. The entries share one fixed time, so
// the expected clock text does not depend on when the test runs.
NetLogEntry netEntry(const QString& path, long long ttfb, long long xfer, long long chars, int status = 200,
                     bool fail = false, std::optional<QString> err = std::nullopt) {
    NetLogEntry e(path, fail, std::move(err));
    e.at = QDateTime(QDate(2026, 12, 17), QTime(9, 5, 41));
    e.status = status;
    e.ttfbMs = ttfb;
    e.xferMs = xfer;
    e.chars = chars;
    return e;
}

}  // namespace

TEST(NetLogLines, FourRequestsWithOneFailureSumToOneBlock) {
    const QList<NetLogEntry> log{
        netEntry("Med/Essentials", 530, 40, 4096), netEntry("Med/Essentials", 100, 30, 4096),
        netEntry("Med/Essentials", 110, 35, 4096),
        netEntry("Med/Essentials", 100, 35, 0, 0, true, QStringLiteral("timed out"))};
    // The failed request counts in the averages too: 840 ms over four requests is 210, and 140 ms
    // is 35. The characters add up to 12,288, which is 12 KB.
    const auto blocks = net_log_lines::byPath(log);
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_EQ(blocks[0].path, "Med/Essentials");
    EXPECT_EQ(blocks[0].figures, "n=4 · ttfb 210ms (max 530) · xfer 35ms · 12 KB · FAIL 1");
}

TEST(NetLogLines, BlocksGoByTotalTimeLargestFirstAndAveragesDropTheFraction) {
    const QList<NetLogEntry> log{netEntry("Med/Ping", 10, 0, 10), netEntry("Med/Pull", 300, 200, 100),
                                 netEntry("Med/Ping", 11, 0, 10), netEntry("Med/Stats", 50, 60, 1535)};
    // First-byte and transfer time together give 500 for Pull, 110 for Stats and 21 for Ping,
    // which is neither the order of the log nor that of the alphabet. Ping's mean of 10.5 ms is
    // written as 10.
    const auto blocks = net_log_lines::byPath(log);
    ASSERT_EQ(blocks.size(), 3);
    EXPECT_EQ(blocks[0].path, "Med/Pull");
    EXPECT_EQ(blocks[1].path, "Med/Stats");
    EXPECT_EQ(blocks[2].path, "Med/Ping");
    EXPECT_EQ(blocks[2].figures, "n=2 · ttfb 10ms (max 11) · xfer 0ms · 0 KB");
    EXPECT_EQ(blocks[1].figures, "n=1 · ttfb 50ms (max 50) · xfer 60ms · 1 KB");
}

TEST(NetLogLines, RawLinesShowStatusOrFailAndTheErrorUnderneath) {
    struct Case {
        NetLogEntry entry;
        QString line;
    };
    // Sizes are rounded to the nearest KB: 1535 characters are just under 1.5 and give 1, 1536
    // give 2. The word FAIL follows the fail flag and not the status, so a 500 is shown as a
    // number. The path with %1 must come out unchanged, which filling a template in several passes
    // would break.
    const QList<Case> cases{
        {netEntry("Med/Essentials", 120, 30, 5 * 1024),
         "09:05:41 Med/Essentials 200 · ttfb 120 · xfer 30 · 5KB"},
        {netEntry("Med/Stats", 1, 2, 1535), "09:05:41 Med/Stats 200 · ttfb 1 · xfer 2 · 1KB"},
        {netEntry("Med/Stats", 1, 2, 1536), "09:05:41 Med/Stats 200 · ttfb 1 · xfer 2 · 2KB"},
        {netEntry("Med/Pull", 0, 0, 0, 0, true, QStringLiteral("Connection refused")),
         "09:05:41 Med/Pull FAIL · ttfb 0 · xfer 0 · 0KB\n    Connection refused"},
        {netEntry("Med/%1", 0, 0, 0, 500, false, QString()), "09:05:41 Med/%1 500 · ttfb 0 · xfer 0 · 0KB"},
    };
    for (const Case& c : cases) EXPECT_EQ(net_log_lines::rawLine(c.entry), c.line) << c.line.toStdString();
}

TEST(NetLogLines, TimesAreTwoDigitsEach) {
    EXPECT_EQ(net_log_lines::hms(QDateTime(QDate(2026, 1, 2), QTime(7, 3, 9))), "07:03:09");
    EXPECT_EQ(net_log_lines::hms(QDateTime(QDate(2026, 1, 2), QTime(23, 59, 59))), "23:59:59");
}
