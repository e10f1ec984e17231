// The prints a quick visit's Close leads to, against the clinic server stand-in and a printer of the
// tests' own print scheduler: the invoice the stand-in issued (a clinic that bills online only), then
// the prescription when its chip is on, each reaching the printer before the screen leaves.
#include <QPointer>
#include <chrono>
#include <memory>

#include "host/print_view_fixture.h"
#include "print/printers/print_router.h"
#include "print/printers/printer_settings.h"
#include "print/spool/cups_test_queue.h"
#include "print_channel.h"
#include "ui/pages/print/print_page.h"
#include "ui/pages/quick_visit/quick_visit_fixture.h"

namespace {

using testing_support::waitUntil;

// Closes a quick visit and follows its two prints through to the bytes the printer receives. SetUp
// creates a queue and makes it the sheet printer; printScreen waits for a print page by title, and
// printNow prints it and takes the job from that queue. The two helpers are used in turn, with a
// pop of the print screen after each pair, because the prescription is expected only once the
// invoice's screen has gone.
class QuickVisitPrint : public QuickVisitUiTest {
  protected:
    void SetUp() override {
        QuickVisitUiTest::SetUp();
        // A failed ASSERT here skips the test body, but TearDown still runs, perhaps with queue
        // still null; reset() on a null unique_ptr does nothing.
        ASSERT_TRUE(CupsTestQueue::schedulerReady()) << CupsTestQueue::failure();
        ASSERT_NO_THROW(queue = std::make_unique<CupsTestQueue>());
        PrintRouter::useChannel(&print_fixture::channel());
        run(PrinterSettings::load());
        run(PrinterSettings::setPrintDirect(false));
        run(PrinterSettings::setDefaultMac(QString()));
        // The queue's name exists only after the queue is built above, so this setting cannot move
        // before it.
        run(PrinterSettings::setSheetPrinter(queue->name()));
    }
    void TearDown() override {
        // The setting is cleared first and the queue destroyed last, so the settings do not name a
        // printer that has already gone.
        run(PrinterSettings::setSheetPrinter(QString()));
        QuickVisitUiTest::TearDown();
        queue.reset();
    }
    // The print screen on top once it has its preview, with that title; null when none came.
    PrintPage* printScreen(const QString& title) {
        PrintPage* page = nullptr;
        waitUntil(
            [&] {
                // The top is read anew on each pass because it changes while events run. The cast
                // gives null for another kind of screen, and the title tells the invoice from the
                // prescription, which are both PrintPage.
                page = qobject_cast<PrintPage*>(nav->top());
                return page && page->title() == title;
            },
            30000);
        // The title is checked again because a timeout can leave page pointing at a print screen
        // with another title. The wait for the preview also ends on an error, so the caller can
        // report its text at once.
        if (page && page->title() == title)
            waitUntil([page] { return page->error().has_value() || (page->ready() && !page->busy()); },
                      30000);
        return page && page->title() == title ? page : nullptr;
    }
    // Prints the screen's document and returns the job that reached the printer.
    std::optional<QByteArray> printNow(PrintPage* page) {
        tapKey(QStringLiteral("printNow"));
        // A confirm dialog ends the wait too, so an unexpected question fails just below with its
        // own message and not after the full minute.
        waitUntil([page] { return !page->busy() || dialogOpen(QStringLiteral("confirm")); }, 60000);
        EXPECT_FALSE(dialogOpen(QStringLiteral("confirm")))
            << messageOf(dialog(QStringLiteral("confirm"))).toStdString();
        // Empty when no job arrives in time, which the callers turn into their "reached no
        // printer" failure.
        std::optional<QByteArray> job = queue->printer().nextJob(std::chrono::seconds(60));
        waitUntil([page] { return !page->busy(); });
        return job;
    }

    std::unique_ptr<CupsTestQueue> queue;
};

TEST_F(QuickVisitPrint, CloseWithPayHerePrintsTheIssuedInvoiceThenThePrescription) {
    onlineOnlyBilling();
    run(QuickMode::setChips(true, true));
    // The one drug line gives the visit something to prescribe, and its name is what the
    // prescription's HTML is searched for later.
    const MedVisit draft = storeVisit(
        [](MedVisit& v) {
            v.VisitDate = v.CreatedAt = QDateTime::currentDateTime();
            v.Complaint = QStringLiteral("sore throat");
            MedRx rx(MedStore::newId());
            MedRxLine line;
            line.Drug = QStringLiteral("Amoxicillin");
            line.Strength = QStringLiteral("500 mg");
            line.Dose = QStringLiteral("1");
            rx.Lines = {line};
            v.Rx = rx;
        },
        false);
    QuickVisitPage* page = openQuick(draft.Id);
    // Becomes null by itself if the page is destroyed, so the later check can ask whether it still
    // lives without touching freed memory.
    QPointer<QuickVisitPage> alive(page);
    tapKey(QStringLiteral("qvFee-1"));
    tapKey(QStringLiteral("qvClose"));

    PrintPage* invoice = printScreen(L::t(QStringLiteral("med.billPrint")));
    ASSERT_NE(invoice, nullptr) << "no invoice after the stand-in issued the bill";
    ASSERT_FALSE(invoice->error()) << invoice->error()->toStdString();
    // Read again from the store, because draft is a copy from before the close and cannot show the
    // bill's number.
    const auto billed = stored(draft.Id);
    ASSERT_TRUE(billed);
    EXPECT_GT(billed->BillIid, 0);
    EXPECT_TRUE(invoice->html().contains(QStringLiteral("Consultation")));
    const std::optional<QByteArray> sheet = printNow(invoice);
    ASSERT_TRUE(sheet.has_value()) << "the invoice reached no printer";
    // A PDF begins with these four characters, so this proves the printer got a document of that
    // format; on failure the first 40 bytes are shown.
    EXPECT_TRUE(sheet->startsWith("%PDF")) << sheet->left(40).toStdString();
    EXPECT_TRUE(alive) << "the quick visit waits under its prints";
    nav->pop();

    PrintPage* rx = printScreen(L::t(QStringLiteral("med.rxPrint")));
    ASSERT_NE(rx, nullptr) << "no prescription after the invoice";
    ASSERT_FALSE(rx->error()) << rx->error()->toStdString();
    EXPECT_TRUE(rx->html().contains(QStringLiteral("Amoxicillin")));
    const std::optional<QByteArray> rxSheet = printNow(rx);
    ASSERT_TRUE(rxSheet.has_value()) << "the prescription reached no printer";
    EXPECT_TRUE(rxSheet->startsWith("%PDF")) << rxSheet->left(40).toStdString();
    nav->pop();

    ASSERT_TRUE(left()) << "the screen leaves after its last print";
    EXPECT_EQ(stored(draft.Id)->Status, 1);
}

}  // namespace
