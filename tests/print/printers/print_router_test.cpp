// The router against a stand-in of the host's print view, and for roll documents a real CUPS queue
// whose device is a loopback printer, so the ESC/POS bytes are checked as the printer gets them.
#include <gtest/gtest.h>

#include <memory>

#include "core/env/prefs.h"
#include "core/l10n/l10n.h"
#include "print/engine/print_errors.h"
#include "print/printers/print_router.h"
#include "print/printers/printer_settings.h"
#include "print/spool/cups_test_queue.h"
#include "print/spool/esc_pos_job.h"
#include "print/spool/receipt_picture.h"
#include "print/spool/spool_error.h"
#include "print_view_stand_in.h"
#include "support/async.h"

namespace {

using testing_support::run;

const QString kDocument =
    QStringLiteral("<html><head></head><body><div class=page>Receipt</div></body></html>");

// The router and the settings are static and outlive a test, so each test starts from removed keys
// and a new view, and detaches the view at the end.
class PrintRouterTest : public testing::Test {
  protected:
    void SetUp() override {
        langBefore_ = L::lang();
        run(L::setLang(QStringLiteral("en")));
        L::setQuick(false);
        // The settings have to be loaded before their store is used below.
        run(PrinterSettings::load());
        // Removing the keys brings back the defaults, which some tests rely on: the roll cases
        // never set the cut and expect it to be on.
        for (const char* key :
             {"EscPrinterMac", "EscPrinterName", "EscPrinterWidth", "EscPrinterCopies", "EscPrinterFeed",
              "EscPrinterCut", "EscPrinterRaster", "EscPrinterFooter", "WinSheetPrinter"})
            run(PrinterSettings::store()->remove(QString::fromLatin1(key)));
        // A new view starts with zero counters, an 80 by 120 mm page and the reply ok.
        view_ = std::make_unique<PrintViewStandIn>();
        PrintRouter::useChannel(view_.get());
    }
    void TearDown() override {
        // The router was given a plain pointer, so it has to let go before view_ is destroyed with
        // the fixture.
        PrintRouter::useChannel(nullptr);
        run(L::setLang(langBefore_));
    }

    // A roll printer on a real queue of the tests' own scheduler; false when that cannot run.
    bool rollQueue() {
        // Nothing has been set at this point, so callers assert on the result and show
        // CupsTestQueue::failure() as the reason.
        if (!CupsTestQueue::schedulerReady()) return false;
        queue_ = std::make_unique<CupsTestQueue>();
        // The setting called Mac holds the name of the print queue here, and the display name is
        // kept different so that messages show which one they use.
        run(PrinterSettings::setDefaultMac(queue_->name()));
        run(PrinterSettings::setDefaultName(QStringLiteral("Desk receipts")));
        return true;
    }
    void sheet(double widthMm, double heightMm) {
        view_->pageWidthMm = widthMm;
        view_->pageHeightMm = heightMm;
    }

    QString langBefore_;
    std::unique_ptr<PrintViewStandIn> view_;
    // Stays empty in tests that need no real queue, so these also run where no scheduler can be
    // started.
    std::unique_ptr<CupsTestQueue> queue_;
};

// The dots are the width of the captured picture in pixels; feed, copies and mode go on to the
// encoder.
struct RollCase {
    double widthMm;
    int dots;
    int copies;
    int feed;
    int mode;
};

class PrintRouterRoll : public PrintRouterTest, public testing::WithParamInterface<RollCase> {};

// Follows a receipt all the way: the page is measured, captured at the roll's dot width, encoded
// and sent through CUPS to a loopback device.
TEST_P(PrintRouterRoll, PrintsAReceiptOnTheRollPrinterWithItsSettings) {
    const RollCase& c = GetParam();
    ASSERT_TRUE(rollQueue()) << CupsTestQueue::failure();
    run(PrinterSettings::setWidthDots(c.dots));
    run(PrinterSettings::setCopies(c.copies));
    run(PrinterSettings::setFeedLines(c.feed));
    run(PrinterSettings::setRasterMode(c.mode));
    // A sheet printer is set as well, so the roll has to win because of the width and not for lack
    // of a choice.
    run(PrinterSettings::setSheetPrinter(QStringLiteral("Laser")));
    sheet(c.widthMm, 60);

    const PrintOutcome outcome = run(PrintRouter::printLoaded(kDocument));

    EXPECT_EQ(outcome.sentTo, QStringLiteral("Desk receipts"));
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(view_->prints, 0);
    EXPECT_EQ(view_->dialogs, 0);
    // The captured picture has to be exactly as wide as the dots setting. An 80 mm page is about
    // 302 CSS pixels, so 576 dots need a scale of about 1.9.
    ASSERT_EQ(view_->captured.width(), c.dots);
    // CUPS delivers in the background after printLoaded has returned, so the bytes have to be
    // waited for.
    const std::optional<QByteArray> arrived = queue_->printer().nextJob(std::chrono::seconds(60));
    ASSERT_TRUE(arrived) << "no job reached the loopback printer";
    // The expected bytes come from the same encoder and the same picture, so this checks that the
    // settings and the transport are right, not the encoding itself. The true stands for the cut,
    // which is on by default.
    EXPECT_EQ(*arrived, receipt_picture::job(view_->captured, c.copies, true, c.feed, c.mode));
}

// The rows take in both raster modes, both ends of the feed range (0 and 8) and the widest page
// that still counts as a roll, 82 mm.
INSTANTIATE_TEST_SUITE_P(Table, PrintRouterRoll,
                         testing::Values(RollCase{80, 576, 1, 4, 0}, RollCase{58, 384, 2, 0, 1},
                                         RollCase{82, 576, 1, 8, 1}));

TEST_F(PrintRouterTest, TheTestReceiptCarriesItsFooterAndPrintsWithTheRollSettings) {
    ASSERT_TRUE(rollQueue()) << CupsTestQueue::failure();
    run(PrinterSettings::setWidthDots(576));
    run(PrinterSettings::setCopies(2));
    run(PrinterSettings::setFeedLines(3));
    // Off is not the default, so this shows that the test receipt reads the setting.
    run(PrinterSettings::setCutPaper(false));
    run(PrinterSettings::setRasterMode(1));
    run(PrinterSettings::setFooterText(QStringLiteral("Open 8-16")));

    run(PrintRouter::testPrint());

    // The test receipt is built from the settings and loaded into the view like any document, so
    // its HTML can be checked there.
    EXPECT_TRUE(view_->lastHtml.contains(QStringLiteral("Desk receipts")));
    EXPECT_TRUE(view_->lastHtml.contains(QStringLiteral("Open 8-16")));
    ASSERT_EQ(view_->captured.width(), 576);
    const std::optional<QByteArray> arrived = queue_->printer().nextJob(std::chrono::seconds(60));
    ASSERT_TRUE(arrived) << "no job reached the loopback printer";
    // The arguments repeat the settings above: two copies, no cut, three feed lines and raster
    // mode 1.
    EXPECT_EQ(*arrived, receipt_picture::job(view_->captured, 2, false, 3, 1));
}

// testPrint lets the SpoolError out to its caller, whereas printLoaded turns the same failure into
// the text of an outcome.
TEST_F(PrintRouterTest, ATestReceiptOnAPrinterThatIsGoneFailsWithTheSpoolError) {
    run(PrinterSettings::setDefaultMac(QStringLiteral("nuv_no_such_roll_printer")));
    try {
        run(PrintRouter::testPrint());
        // Without this the test would pass silently if nothing were thrown.
        ADD_FAILURE() << "the test receipt did not fail";
    } catch (const SpoolError& error) {
        EXPECT_EQ(error.kind(), "missing");
        EXPECT_EQ(error.printer(), "nuv_no_such_roll_printer");
    }
}

// The message holds both names: the display name outside and the queue's name in the spool
// sentence.
TEST_F(PrintRouterTest, ARollPrinterThatIsGoneGivesTheRollMessage) {
    run(PrinterSettings::setDefaultMac(QStringLiteral("nuv_no_such_roll_printer")));
    run(PrinterSettings::setDefaultName(QStringLiteral("Desk receipts")));
    sheet(80, 100);
    const PrintOutcome outcome = run(PrintRouter::printLoaded(kDocument));
    EXPECT_FALSE(outcome.sentTo);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(
        *outcome.error,
        "Printing on Desk receipts failed: The printer \"nuv_no_such_roll_printer\" is not set up in this "
        "system now. Open the system print dialog instead?");
}

TEST_F(PrintRouterTest, APausedRollPrinterGivesTheOfflineMessageAndNoJob) {
    ASSERT_TRUE(rollQueue()) << CupsTestQueue::failure();
    // cupsdisable stops a queue from printing but does not make it refuse jobs, so a job sent now
    // would wait and come out later. The router therefore has to look at the state before it
    // sends.
    ASSERT_NO_THROW(CupsTestQueue::admin(QStringLiteral("cupsdisable"), {queue_->name()}));
    sheet(58, 80);
    const PrintOutcome outcome = run(PrintRouter::printLoaded(kDocument));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(*outcome.error,
              "Printing on Desk receipts failed: The printer \"" + queue_->name() +
                  "\" is offline or paused in this system. Open the system print dialog instead?");
    // The offline message offers the dialog instead. A job left waiting would then print the
    // receipt a second time.
    EXPECT_EQ(queue_->jobCount(), 0);
}

TEST_F(PrintRouterTest, AFailedRollCaptureGivesTheRollMessageWithTheChannelCode) {
    run(PrinterSettings::setDefaultMac(QStringLiteral("POS-80")));
    sheet(80, 100);
    // This names a DevTools command, not a channel method, so loading and measuring still work and
    // the capture alone fails. The roll printer needs no real queue, because the failure comes
    // before anything is spooled.
    view_->refuse = QStringLiteral("Page.captureScreenshot");
    const PrintOutcome outcome = run(PrintRouter::printLoaded(kDocument));
    ASSERT_TRUE(outcome.error);
    // Without a display name the system name is shown.
    EXPECT_EQ(*outcome.error, "Printing on POS-80 failed: cdp_failed. Open the system print dialog instead?");
}

struct SheetCase {
    const char* name;
    const char* rollPrinter;
    const char* sheetPrinter;
    double widthMm;
    double heightMm;
    const char* hostReply;
    int prints;
    int dialogs;
    const char* sentTo;
    const char* error;
};

class PrintRouterSheet : public PrintRouterTest, public testing::WithParamInterface<SheetCase> {};

TEST_P(PrintRouterSheet, SendsSheetDocumentsToTheSheetPrinterOrTheDialog) {
    const SheetCase& c = GetParam();
    // The roll printer is set even for wide pages, to show that it is passed over.
    run(PrinterSettings::setDefaultMac(QString::fromUtf8(c.rollPrinter)));
    run(PrinterSettings::setSheetPrinter(QString::fromUtf8(c.sheetPrinter)));
    sheet(c.widthMm, c.heightMm);
    // Takes effect when the router asks for a silent print; the dialog rows never use it.
    view_->printReply = QString::fromUtf8(c.hostReply);

    const PrintOutcome outcome = run(PrintRouter::printLoaded(kDocument));

    EXPECT_EQ(view_->prints, c.prints);
    EXPECT_EQ(view_->dialogs, c.dialogs);
    EXPECT_EQ(outcome.sentTo.value_or(QStringLiteral("<none>")), QString::fromUtf8(c.sentTo));
    EXPECT_EQ(outcome.error.value_or(QStringLiteral("<none>")), QString::fromUtf8(c.error));
    // lastPrint is filled by a silent print, so the printer's name is checked in just those rows.
    if (c.prints) EXPECT_EQ(view_->lastPrint.value(QStringLiteral("printer")).toString(), c.sheetPrinter);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PrintRouterSheet,
    testing::Values(
        SheetCase{"a5ToSheetPrinter", "POS-80", "Laser", 148, 210, "ok", 1, 0, "Laser", "<none>"},
        SheetCase{"justOverRollWidth", "POS-80", "Laser", 82.01, 100, "ok", 1, 0, "Laser", "<none>"},
        SheetCase{"receiptWithoutRollPrinter", "", "Laser", 80, 100, "ok", 1, 0, "Laser", "<none>"},
        SheetCase{"noSheetPrinterOpensTheDialog", "POS-80", "", 210, 297, "ok", 0, 1, "<none>", "<none>"},
        SheetCase{"noPrinterAtAll", "", "", 80, 100, "ok", 0, 1, "<none>", "<none>"},
        SheetCase{"sheetPrinterUnavailable", "", "HP A4", 210, 297, "unavailable", 1, 0, "<none>",
                  "Printing on \"HP A4\" failed (The printer \"HP A4\" is not set up in this system now). "
                  "Open the print dialog instead?"},
        SheetCase{"sheetPrinterOtherFailure", "", "HP A4", 148, 210, "other", 1, 0, "<none>",
                  "Printing on \"HP A4\" failed (other). Open the print dialog instead?"}),
    [](const testing::TestParamInfo<SheetCase>& info) { return std::string(info.param.name); });

// Until the page is measured no route has been chosen and no printer can be named, so the
// channel's error is passed on instead of becoming an outcome.
TEST_F(PrintRouterTest, AFailureWhileMeasuringReachesTheCaller) {
    run(PrinterSettings::setSheetPrinter(QStringLiteral("Laser")));
    view_->refuse = QStringLiteral("load");
    EXPECT_THROW(run(PrintRouter::printLoaded(kDocument)), PrintChannelError);
    EXPECT_EQ(view_->prints, 0);
    EXPECT_EQ(view_->dialogs, 0);
}

TEST_F(PrintRouterTest, TheEngineIsMadeOnceAndAgainForAnotherChannel) {
    // Addresses are compared, because two engines on the same channel would otherwise look alike.
    PrintEngine* first = &PrintRouter::engine();
    EXPECT_EQ(&PrintRouter::engine(), first);
    PrintViewStandIn other;
    // From here on the router has to talk to the new view, and an engine kept from the first
    // channel would raise the wrong counter.
    PrintRouter::useChannel(&other);
    other.pageWidthMm = 210;
    run(PrintRouter::showDialog(kDocument));
    EXPECT_EQ(other.dialogs, 1);
    EXPECT_EQ(view_->dialogs, 0);
}

}  // namespace
