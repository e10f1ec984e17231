// The sync log and network log screens: the report shown, copied and cleared; the network log
// grouped by path with the newest raw lines.
#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>

#include "core/log/net_log.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/kit_text.h"
#include "sync/sync_trace.h"
#include "ui/pages/admin/admin_fixture.h"
#include "ui/pages/admin/pending/pending_ops_page.h"
#include "ui/pages/logs/net_log_page.h"
#include "ui/pages/logs/sync_log_page.h"
#include "ui/parts/hint_text.h"

using testing_support::run;

// Fills the two process-wide logs directly, opens their screens in the navigator and compares what
// is shown, copied and cleared with the logs themselves. Sync trace lines are written in the
// background, so tests wait for them before a page makes its report; the report also arrives later
// and is waited for through the page. The network log lives in memory and is emptied around each
// test, so that traffic from one test is not counted in another.
class LogPagesTest : public AdminUiTest {
  protected:
    void SetUp() override {
        AdminUiTest::SetUp();
        NetLog::clear();
    }
    void TearDown() override {
        NetLog::clear();
        AdminUiTest::TearDown();
    }
    // Adds n entries for one path, each a millisecond slower to first byte than the one before. A
    // failed entry carries status 0 and an error text, as a request that got no answer.
    static void addNet(int n, const QString& path, bool fail = false) {
        for (int i = 0; i < n; ++i) {
            NetLogEntry e(path, fail,
                          fail ? std::optional<QString>(QStringLiteral("Connection refused")) : std::nullopt);
            e.status = fail ? 0 : 200;
            e.ttfbMs = 100 + i;
            e.xferMs = 10;
            e.chars = 2048;
            NetLog::add(e);
        }
    }
    QString reportShown() {
        auto* text = find<QPlainTextEdit>("syncLogText");
        return text ? text->toPlainText() : QStringLiteral("<none>");
    }
    // Counts the text widgets under the raw list; -1 tells a missing list from an empty one.
    int rawLineCount() {
        QWidget* raw = find("netLogRaw");
        return raw ? static_cast<int>(raw->findChildren<KitText*>().size()) : -1;
    }
};

TEST_F(LogPagesTest, TheSyncReportIsShownAndCopyWaitsUntilItIsReady) {
    signIn();
    SyncTrace::line(QStringLiteral("step one of the transfer"));
    SyncTrace::line(QStringLiteral("step two of the transfer"));
    // The lines must be written before the page is built, or its report could lack them.
    run(SyncTrace::written());
    // The clipboard outlives a test, so it gets a known text first; otherwise an earlier copy
    // could pass for this one.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    {
        // While the report is made there is nothing to copy. (A worker that is quick enough hands
        // the report over before the page is even shown: then Copy is ready with it.)
        SyncLogPage making;
        auto* early = making.findChild<Btn*>("syncLogCopy");
        ASSERT_NE(early, nullptr);
        EXPECT_EQ(early->isEnabled(), making.report().has_value());
    }
    auto* page = open(new SyncLogPage);
    ASSERT_TRUE(waitFor([page] { return page->report().has_value(); }));
    EXPECT_TRUE(reportShown().contains("step two of the transfer"));
    EXPECT_TRUE(find<Btn>("syncLogCopy")->isEnabled());
    picture("sync-log");
    tapKey("syncLogCopy");
    EXPECT_EQ(answerAlert(), L::t("net.copied"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), *page->report());
}

TEST_F(LogPagesTest, ClearingTheSyncLogAsksFirstThenMakesTheReportAgain) {
    signIn();
    SyncTrace::line(QStringLiteral("a line to be cleared"));
    run(SyncTrace::written());
    auto* page = open(new SyncLogPage);
    ASSERT_TRUE(waitFor([page] { return page->report().has_value(); }));
    tapKey("syncLogClear");
    // Answering no must leave the log alone, so the line is still in the report.
    EXPECT_EQ(answerConfirm(false), L::t("synclog.clearAsk"));
    EXPECT_TRUE(reportShown().contains("a line to be cleared"));
    tapKey("syncLogClear");
    answerConfirm(true);
    // While the report is being made again there may be none at all, so the wait asks for a report
    // that exists and no longer holds the line.
    ASSERT_TRUE(waitFor([page] {
        return page->report() && !page->report()->contains(QStringLiteral("a line to be cleared"));
    }));
    // The trace itself must have lost the line, not only the text on the page.
    EXPECT_TRUE(SyncTrace::lines().isEmpty() ||
                !SyncTrace::lines().join('\n').contains("a line to be cleared"));
}

TEST_F(LogPagesTest, ThePendingScreenOpensTheSyncLog) {
    signIn();
    open(new PendingOpsPage);
    tapKey("pendSyncLog");
    EXPECT_TRUE(waitFor([this] { return qobject_cast<SyncLogPage*>(nav->top()) != nullptr; }));
}

TEST_F(LogPagesTest, AnEmptyNetworkLogShowsOnlyTheEmptyLine) {
    signIn();
    // Signing in may have logged requests of its own, so the log is emptied again after it.
    NetLog::clear();
    auto* page = open(new NetLogPage);
    QTest::qWait(20);
    EXPECT_EQ(page->findChild<QWidget*>("netLogRawTitle"), nullptr);
    EXPECT_EQ(page->findChild<QWidget*>("netLogBlock-0"), nullptr);
    EXPECT_NE(page->findChild<HintText*>(), nullptr);
}

TEST_F(LogPagesTest, ThreeHundredEntriesAreSummedWholeButOnlyTheNewest120ListedNewestFirst) {
    signIn();
    NetLog::clear();
    // 240 + 59 + 1 make 300. The failure is added last, so it is the newest entry and must head
    // the raw list.
    addNet(240, "Med/Pull");
    addNet(59, "Med/Ping");
    addNet(1, "Med/Stats", true);
    open(new NetLogPage);
    EXPECT_EQ(rawLineCount(), NetLogPage::rawLines);
    EXPECT_TRUE(find<KitText>("netLogSummary")->text().startsWith("n=300"));
    // This path alone has more entries than the raw list shows, so its count can be right only if
    // the sums run over the whole log.
    EXPECT_TRUE(find<KitText>("netLogGroup-Med/Pull")->text().startsWith("n=240 · "));
    EXPECT_TRUE(find<KitText>("netLogGroup-Med/Stats")->text().endsWith(" · FAIL 1"));
    QWidget* raw = find("netLogRaw");
    const auto lines = raw->findChildren<KitText*>();
    EXPECT_TRUE(lines.first()->text().contains("Med/Stats FAIL")) << lines.first()->text().toStdString();
    EXPECT_TRUE(lines.first()->text().endsWith("\n    Connection refused"));
    picture("net-log");
}

TEST_F(LogPagesTest, CopyPutsTheReportOnTheClipboardAndClearEmptiesTheLog) {
    signIn();
    NetLog::clear();
    addNet(3, "Med/Essentials");
    auto* page = open(new NetLogPage);
    EXPECT_EQ(find<Btn>("netLogCopy")->label(), L::t("net.copy"));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    tapKey("netLogCopy");
    // The copy finishes some time after the tap; the label and clipboard are read once the page
    // reports it.
    ASSERT_TRUE(waitFor([page] { return page->copied(); }));
    EXPECT_EQ(find<Btn>("netLogCopy")->label(), L::t("net.copied"));
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_NE(copied, "before");
    EXPECT_TRUE(copied.contains("Med/Essentials")) << copied.toStdString();
    tapKey("netLogClear");
    EXPECT_TRUE(NetLog::snapshot().isEmpty());
    // The log is empty at once, but the raw list leaves the screen with a later redraw, hence the
    // wait.
    EXPECT_TRUE(waitFor([this] { return nav->top()->findChild<QWidget*>("netLogRaw") == nullptr; }));
    // Still copied while the screen is open.
    EXPECT_EQ(find<Btn>("netLogCopy")->label(), L::t("net.copied"));
}
