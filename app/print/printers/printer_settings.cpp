/*
 * Reads and writes the printer preferences through one shared store pointer, which load fills, so
 * load must complete before a getter or setter is used. Getters go through small helpers that put
 * in a fallback for a value never stored. Whole numbers are kept as decimal text, and one table of
 * ranges serves both the reads and the clamped writes. Setters return the task of a storing
 * coroutine, so a failure reaches the caller only when that task is awaited.
 */
#include "print/printers/printer_settings.h"

#include <algorithm>

#include "core/env/prefs.h"

namespace {

// Null until load completes; nothing here deletes it.
Prefs* kept = nullptr;

// The fallback must itself lie within low and high, because printerInt clamps it too.
struct PrinterIntRange {
    const char* key;
    int fallback;
    int low;
    int high;
};
constexpr PrinterIntRange kWidthDots{"EscPrinterWidth", 384, 8, 2048};
constexpr PrinterIntRange kCopies{"EscPrinterCopies", 1, 1, 5};
constexpr PrinterIntRange kFeedLines{"EscPrinterFeed", 4, 0, 8};
constexpr PrinterIntRange kRasterMode{"EscPrinterRaster", 0, 0, 1};

Prefs& printerPrefs() {
    if (!kept) throw PrinterSettingsError("printer settings read before PrinterSettings::load completed");
    return *kept;
}

QString printerText(const char* key) {
    return printerPrefs().getString(QLatin1String(key)).value_or(QString());
}

bool printerFlag(const char* key, bool fallback) {
    return printerPrefs().getBool(QLatin1String(key)).value_or(fallback);
}

// Text that is not a whole number, or overflows int, gives the fallback and not a bound: for feed
// lines " 3 " reads 3, "20" reads 8, but "abc" or "99999999999" reads 4.
int printerInt(const PrinterIntRange& range) {
    const std::optional<QString> stored = printerPrefs().getString(QLatin1String(range.key));
    bool ok = false;
    const int value = stored ? stored->trimmed().toInt(&ok) : 0;
    return std::clamp(ok ? value : range.fallback, range.low, range.high);
}

// The coroutine keeps only the pointer to the key, so the key must outlive the write; the callers
// here pass string literals.
QCoro::Task<> storePrinterText(const char* key, QString value) {
    QCoro::Task<> storing = printerPrefs().setString(QLatin1String(key), value);
    co_await storing;
}

QCoro::Task<> storePrinterInt(const char* key, int value) {
    QCoro::Task<> storing = printerPrefs().setString(QLatin1String(key), QString::number(value));
    co_await storing;
}

QCoro::Task<> storePrinterFlag(const char* key, bool value) {
    QCoro::Task<> storing = printerPrefs().setBool(QLatin1String(key), value);
    co_await storing;
}

}  // namespace

QCoro::Task<> PrinterSettings::load() {
    auto gettingPrefs = Prefs::instance();
    kept = co_await gettingPrefs;
}

// Unlike the getters this does not throw before load has completed; it returns null.
Prefs* PrinterSettings::store() {
    return kept;
}

QString PrinterSettings::defaultMac() {
    return printerText("EscPrinterMac");
}
// Goes by the system name alone; a stored display name without it does not count.
bool PrinterSettings::hasDefault() {
    return !defaultMac().isEmpty();
}
QString PrinterSettings::defaultName() {
    return printerText("EscPrinterName");
}
int PrinterSettings::widthDots() {
    return printerInt(kWidthDots);
}
int PrinterSettings::copies() {
    return printerInt(kCopies);
}
int PrinterSettings::feedLines() {
    return printerInt(kFeedLines);
}
bool PrinterSettings::cutPaper() {
    return printerFlag("EscPrinterCut", true);
}
int PrinterSettings::rasterMode() {
    return printerInt(kRasterMode);
}
bool PrinterSettings::printDirect() {
    return printerFlag("EscPrinterDirect", false);
}
QString PrinterSettings::footerText() {
    return printerText("EscPrinterFooter");
}
QString PrinterSettings::sheetPrinter() {
    return printerText("WinSheetPrinter");
}

QCoro::Task<> PrinterSettings::setDefaultMac(QString value) {
    return storePrinterText("EscPrinterMac", std::move(value));
}
QCoro::Task<> PrinterSettings::setDefaultName(QString value) {
    return storePrinterText("EscPrinterName", std::move(value));
}
// The range is applied only on reading: 4 is stored as "4", and widthDots then gives 8.
QCoro::Task<> PrinterSettings::setWidthDots(int value) {
    return storePrinterInt(kWidthDots.key, value);
}
QCoro::Task<> PrinterSettings::setCopies(int value) {
    return storePrinterInt(kCopies.key, std::clamp(value, kCopies.low, kCopies.high));
}
QCoro::Task<> PrinterSettings::setFeedLines(int value) {
    return storePrinterInt(kFeedLines.key, std::clamp(value, kFeedLines.low, kFeedLines.high));
}
QCoro::Task<> PrinterSettings::setRasterMode(int value) {
    return storePrinterInt(kRasterMode.key, std::clamp(value, kRasterMode.low, kRasterMode.high));
}
QCoro::Task<> PrinterSettings::setCutPaper(bool value) {
    return storePrinterFlag("EscPrinterCut", value);
}
QCoro::Task<> PrinterSettings::setPrintDirect(bool value) {
    return storePrinterFlag("EscPrinterDirect", value);
}
QCoro::Task<> PrinterSettings::setFooterText(QString value) {
    return storePrinterText("EscPrinterFooter", std::move(value));
}
QCoro::Task<> PrinterSettings::setSheetPrinter(QString value) {
    return storePrinterText("WinSheetPrinter", std::move(value));
}
