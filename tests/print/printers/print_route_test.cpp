/*
 * Checks how a document's width and the two stored printers decide where it is printed. Each case
 * writes the settings first and then asks PrintRoute::forSheetWidth, which takes just the width
 * and finds the printers in those settings. No printer or queue has to exist, since nothing is
 * sent.
 */
#include <gtest/gtest.h>

#include "core/env/prefs.h"
#include "print/printers/print_route.h"
#include "print/printers/printer_settings.h"
#include "support/async.h"

namespace {

using testing_support::run;

// The name becomes part of the test's name, where googletest takes letters, digits and
// underscores. The last field is the expected system name, empty for the dialog.
struct RouteCase {
    const char* name;
    const char* rollPrinter;
    const char* sheetPrinter;
    double widthMm;
    PrintRoute::Way way;
    const char* printer;
};

class PrintRouteTest : public testing::TestWithParam<RouteCase> {};

TEST_P(PrintRouteTest, SendsEachDocumentWidthToItsPrinter) {
    const RouteCase& c = GetParam();
    run(PrinterSettings::load());
    // Both printers are written in every case, even when empty, because a stored setting would
    // otherwise carry over from the case before.
    run(PrinterSettings::setDefaultMac(QString::fromUtf8(c.rollPrinter)));
    // A display name unlike any system name shows up if the route returns the wrong one.
    run(PrinterSettings::setDefaultName(QStringLiteral("Desk")));
    run(PrinterSettings::setSheetPrinter(QString::fromUtf8(c.sheetPrinter)));
    const PrintRoute route = PrintRoute::forSheetWidth(c.widthMm);
    EXPECT_EQ(route.way, c.way);
    EXPECT_EQ(route.printer, QString::fromUtf8(c.printer));
}

using Way = PrintRoute::Way;

// A receipt of up to 82 mm may fall back from the roll to the sheet printer and then to the
// dialog. A wider page never falls back to the roll: A4 with POS-80 set and no sheet printer opens
// the dialog.
INSTANTIATE_TEST_SUITE_P(
    Table, PrintRouteTest,
    testing::Values(RouteCase{"receipt80ToRoll", "POS-80", "Laser", 80, Way::Roll, "POS-80"},
                    RouteCase{"receipt58ToRoll", "POS-80", "", 58, Way::Roll, "POS-80"},
                    RouteCase{"exactly82ToRoll", "POS-80", "Laser", 82, Way::Roll, "POS-80"},
                    RouteCase{"justOver82ToSheet", "POS-80", "Laser", 82.01, Way::Sheet, "Laser"},
                    RouteCase{"a5ToSheet", "POS-80", "Laser", 148, Way::Sheet, "Laser"},
                    RouteCase{"a4WithoutSheetPrinterToDialog", "POS-80", "", 210, Way::Dialog, ""},
                    RouteCase{"receiptWithoutRollToSheet", "", "Laser", 80, Way::Sheet, "Laser"},
                    RouteCase{"receiptWithoutAnyPrinterToDialog", "", "", 80, Way::Dialog, ""},
                    RouteCase{"a4WithoutAnyPrinterToDialog", "", "", 297, Way::Dialog, ""}),
    [](const testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.name); });

}  // namespace
