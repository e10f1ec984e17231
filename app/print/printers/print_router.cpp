/*
 * Takes finished HTML to a printer through one shared PrintEngine. printLoaded measures the
 * document, lets PrintRoute choose the way from its width and the current settings, and reports
 * the result as a PrintOutcome. showDialog and testPrint skip the measuring and go straight to
 * their target. The engine is created on first use with the channel set at that moment, so
 * useChannel should come before any printing.
 */
#include "print/printers/print_router.h"

#include <memory>

#include "core/async/settled.h"
#include "print/docs/documents.h"
#include "print/engine/print_engine.h"
#include "print/engine/print_font.h"
#include "print/printers/print_route.h"
#include "print/printers/printer_settings.h"

namespace {

struct RouterEngine {
    nuv::MethodChannel* channel = nullptr;
    std::unique_ptr<PrintEngine> engine;
};

RouterEngine& routerEngine() {
    static RouterEngine kept;
    return kept;
}

// The name the user knows the roll printer by; the system name when no display name was saved, so a
// message never reads "Sent to ".
QString rollShownName() {
    const QString name = PrinterSettings::defaultName();
    return name.isEmpty() ? PrinterSettings::defaultMac() : name;
}

}  // namespace

// A new channel discards the engine, and the next call of engine builds another. References
// obtained from engine end there, so the channel must not change while a print is still waiting.
// The channel itself is not owned.
void PrintRouter::useChannel(nuv::MethodChannel* channel) {
    RouterEngine& kept = routerEngine();
    if (kept.channel == channel) return;
    kept.channel = channel;
    kept.engine.reset();
}

PrintEngine& PrintRouter::engine() {
    RouterEngine& kept = routerEngine();
    if (!kept.engine) kept.engine = std::make_unique<PrintEngine>(kept.channel);
    return *kept.engine;
}

QCoro::Task<PrintOutcome> PrintRouter::printLoaded(QString html) {
    PrintEngine& printing = engine();
    QCoro::Task<Sheet> measuring = printing.measure(html);
    const Sheet sheet = co_await measuring;
    const PrintRoute route = PrintRoute::forSheetWidth(sheet.widthMm);

    if (route.way == PrintRoute::Way::Roll) {
        // Read before the wait, so the outcome names the printer this job was sent to even if the
        // settings change meanwhile.
        const QString shown = rollShownName();
        QCoro::Task<Settled<>> rolling = settle(printing.printThermal(
            html, route.printer, PrinterSettings::widthDots(), PrinterSettings::copies(),
            PrinterSettings::cutPaper(), PrinterSettings::feedLines(), PrinterSettings::rasterMode(),
            PrinterSettings::footerText()));
        const Settled<> rolled = co_await rolling;
        // settle hands the failure back as a value, so a failed roll print becomes an outcome
        // instead of an exception leaving this coroutine.
        if (!rolled) co_return PrintOutcome::rollFailed(shown, rolled.failure);
        co_return PrintOutcome::sent(shown);
    }
    if (route.way == PrintRoute::Way::Dialog) {
        QCoro::Task<> asking = printing.showDialog(html);
        co_await asking;
        // Neither field is set: the dialog way reports no printer and no error.
        co_return PrintOutcome{};
    }
    QCoro::Task<std::optional<QString>> printingSheet = printing.printSilent(html, route.printer);
    const std::optional<QString> failure = co_await printingSheet;
    if (!failure) co_return PrintOutcome::sent(route.printer);
    co_return PrintOutcome::sheetFailed(route.printer, *failure);
}

QCoro::Task<> PrintRouter::showDialog(QString html) {
    QCoro::Task<> asking = engine().showDialog(html);
    co_await asking;
}

// Goes to the roll printer whatever the receipt's width, and does not settle the print, so a
// failure reaches the caller as an exception and not as a PrintOutcome.
QCoro::Task<> PrintRouter::testPrint() {
    const QString printer = PrinterSettings::defaultMac();
    const int dots = PrinterSettings::widthDots();
    const int copies = PrinterSettings::copies();
    // The footer is part of the test receipt itself, so the capture adds none.
    const QString html = PrintFont::apply(
        documents::testReceiptHtml(rollShownName(), dots, copies, PrinterSettings::footerText()));
    QCoro::Task<> printing =
        engine().printThermal(html, printer, dots, copies, PrinterSettings::cutPaper(),
                              PrinterSettings::feedLines(), PrinterSettings::rasterMode());
    co_await printing;
}
