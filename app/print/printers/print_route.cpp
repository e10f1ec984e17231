/*
 * Checks the roll printer first, so a sheet of exactly 82 mm goes there even when a sheet printer
 * is chosen.
 */
#include "print/printers/print_route.h"

#include "print/printers/printer_settings.h"

PrintRoute PrintRoute::forSheetWidth(double widthMm) {
    if (PrinterSettings::hasDefault() && widthMm <= rollMaxWidthMm)
        return {Way::Roll, PrinterSettings::defaultMac()};
    const QString sheet = PrinterSettings::sheetPrinter();
    if (sheet.isEmpty()) return {Way::Dialog, {}};
    return {Way::Sheet, sheet};
}
