/*
 * Checks how printer settings are stored, limited and read back. Some tests write raw text
 * straight into the Prefs store and read it through PrinterSettings, others save through a setter
 * and look at the stored text, so the limits on reading and on writing are tested apart. The store
 * outlives a test, so the fixture clears the printer keys before each one.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/env/prefs.h"
#include "print/printers/printer_settings.h"
#include "support/async.h"

namespace {

using testing_support::run;

// Has to name every key these tests write, or a value would leak into the next test and break the
// check of the defaults.
const QStringList kPrinterKeys = {
    "EscPrinterMac", "EscPrinterName",   "EscPrinterWidth",  "EscPrinterCopies", "EscPrinterFeed",
    "EscPrinterCut", "EscPrinterRaster", "EscPrinterDirect", "EscPrinterFooter", "WinSheetPrinter"};

class PrinterSettingsTest : public testing::Test {
  protected:
    void SetUp() override {
        // The store is fetched after loading, and the assertion stops the test before the loop
        // would use a null pointer.
        run(PrinterSettings::load());
        prefs_ = PrinterSettings::store();
        ASSERT_NE(prefs_, nullptr);
        for (const QString& key : kPrinterKeys) run(prefs_->remove(key));
    }
    // Goes round the setters on purpose, to store text they would not write, such as many or
    // 1000000.
    void stored(const QString& key, const QString& text) { run(prefs_->setString(key, text)); }
    QString storedText(const QString& key) {
        // The marker tells a missing key from one stored as an empty string.
        return prefs_->getString(key).value_or(QStringLiteral("<unset>"));
    }

    // Borrowed from PrinterSettings, so the fixture never deletes it.
    Prefs* prefs_ = nullptr;
};

// hasDefault is false because the roll printer's name is empty; there is no separate switch for
// it.
TEST_F(PrinterSettingsTest, ReadsTheDefaultsWhenNothingWasStored) {
    EXPECT_EQ(PrinterSettings::defaultMac(), "");
    EXPECT_FALSE(PrinterSettings::hasDefault());
    EXPECT_EQ(PrinterSettings::defaultName(), "");
    EXPECT_EQ(PrinterSettings::widthDots(), 384);
    EXPECT_EQ(PrinterSettings::copies(), 1);
    EXPECT_EQ(PrinterSettings::feedLines(), 4);
    EXPECT_TRUE(PrinterSettings::cutPaper());
    EXPECT_EQ(PrinterSettings::rasterMode(), 0);
    EXPECT_FALSE(PrinterSettings::printDirect());
    EXPECT_EQ(PrinterSettings::footerText(), "");
    EXPECT_EQ(PrinterSettings::sheetPrinter(), "");
}

// The number is given as text because that is how it is stored, which also allows cases that are
// not numbers.
struct StoredIntCase {
    const char* key;
    const char* stored;
    std::function<int()> read;
    int expected;
};

class PrinterSettingsStoredInt : public PrinterSettingsTest,
                                 public testing::WithParamInterface<StoredIntCase> {};

TEST_P(PrinterSettingsStoredInt, ClampsTheStoredValueOnEveryRead) {
    const StoredIntCase& c = GetParam();
    stored(QString::fromLatin1(c.key), QString::fromLatin1(c.stored));
    EXPECT_EQ(c.read(), c.expected);
    // Reading limits the result but leaves the stored text alone, so a value out of range stays as
    // it was until a setter replaces it.
    EXPECT_EQ(storedText(QString::fromLatin1(c.key)), QString::fromLatin1(c.stored))
        << "a read never rewrites";
}

// The ranges are 1 to 5 copies, 0 to 8 feed lines, 0 or 1 for the raster mode and 8 to 2048 dots.
// Text that is no number gives the default, not the lower limit: an empty width reads as 384,
// while a stored 0 reads as 8.
INSTANTIATE_TEST_SUITE_P(
    Table, PrinterSettingsStoredInt,
    testing::Values(StoredIntCase{"EscPrinterCopies", "9", &PrinterSettings::copies, 5},
                    StoredIntCase{"EscPrinterCopies", "0", &PrinterSettings::copies, 1},
                    StoredIntCase{"EscPrinterCopies", "3", &PrinterSettings::copies, 3},
                    StoredIntCase{"EscPrinterCopies", "many", &PrinterSettings::copies, 1},
                    StoredIntCase{"EscPrinterFeed", "-3", &PrinterSettings::feedLines, 0},
                    StoredIntCase{"EscPrinterFeed", "12", &PrinterSettings::feedLines, 8},
                    StoredIntCase{"EscPrinterFeed", "0", &PrinterSettings::feedLines, 0},
                    StoredIntCase{"EscPrinterRaster", "7", &PrinterSettings::rasterMode, 1},
                    StoredIntCase{"EscPrinterRaster", "-1", &PrinterSettings::rasterMode, 0},
                    StoredIntCase{"EscPrinterWidth", "576", &PrinterSettings::widthDots, 576},
                    StoredIntCase{"EscPrinterWidth", "100", &PrinterSettings::widthDots, 100},
                    // No stored width can make an empty job or a giant picture.
                    StoredIntCase{"EscPrinterWidth", "0", &PrinterSettings::widthDots, 8},
                    StoredIntCase{"EscPrinterWidth", "-384", &PrinterSettings::widthDots, 8},
                    StoredIntCase{"EscPrinterWidth", "1000000", &PrinterSettings::widthDots, 2048},
                    StoredIntCase{"EscPrinterWidth", "", &PrinterSettings::widthDots, 384}));

// The setters are coroutines, so the function returns a task that has to be run before the store
// is read.
struct SetterCase {
    const char* key;
    std::function<QCoro::Task<>(int)> set;
    int given;
    const char* stored;
};

class PrinterSettingsSetter : public PrinterSettingsTest, public testing::WithParamInterface<SetterCase> {};

TEST_P(PrinterSettingsSetter, StoresTheValueAfterItsClamp) {
    const SetterCase& c = GetParam();
    run(c.set(c.given));
    EXPECT_EQ(storedText(QString::fromLatin1(c.key)), QString::fromLatin1(c.stored));
}

// Copies, feed and raster mode are limited before they are stored, but the width is not: 5000 is
// stored as it is and would be cut to 2048 when read.
INSTANTIATE_TEST_SUITE_P(
    Table, PrinterSettingsSetter,
    testing::Values(SetterCase{"EscPrinterCopies", &PrinterSettings::setCopies, 9, "5"},
                    SetterCase{"EscPrinterCopies", &PrinterSettings::setCopies, 0, "1"},
                    SetterCase{"EscPrinterCopies", &PrinterSettings::setCopies, 2, "2"},
                    SetterCase{"EscPrinterFeed", &PrinterSettings::setFeedLines, -1, "0"},
                    SetterCase{"EscPrinterFeed", &PrinterSettings::setFeedLines, 9, "8"},
                    SetterCase{"EscPrinterFeed", &PrinterSettings::setFeedLines, 6, "6"},
                    SetterCase{"EscPrinterRaster", &PrinterSettings::setRasterMode, 3, "1"},
                    SetterCase{"EscPrinterRaster", &PrinterSettings::setRasterMode, -2, "0"},
                    SetterCase{"EscPrinterWidth", &PrinterSettings::setWidthDots, 100, "100"},
                    SetterCase{"EscPrinterWidth", &PrinterSettings::setWidthDots, 5000, "5000"}));

TEST_F(PrinterSettingsTest, TextAndSwitchSettersStoreTheirValueUnchanged) {
    run(PrinterSettings::setDefaultMac(QStringLiteral("POS-80 (USB)")));
    run(PrinterSettings::setDefaultName(QStringLiteral("Desk receipts")));
    // The outer spaces, the line break and the Arabic letters would show any trimming or loss of
    // encoding.
    run(PrinterSettings::setFooterText(QStringLiteral("  Thank you\nشكرًا  ")));
    run(PrinterSettings::setSheetPrinter(QStringLiteral("HP LaserJet")));
    run(PrinterSettings::setCutPaper(false));
    run(PrinterSettings::setPrintDirect(true));
    EXPECT_EQ(PrinterSettings::defaultMac(), "POS-80 (USB)");
    EXPECT_TRUE(PrinterSettings::hasDefault());
    EXPECT_EQ(PrinterSettings::defaultName(), "Desk receipts");
    EXPECT_EQ(PrinterSettings::footerText(), QStringLiteral("  Thank you\nشكرًا  "));
    EXPECT_EQ(PrinterSettings::sheetPrinter(), "HP LaserJet");
    EXPECT_FALSE(PrinterSettings::cutPaper());
    EXPECT_TRUE(PrinterSettings::printDirect());
    // Switches are kept as the words false and true, so the stored form is checked as well as the
    // value read.
    EXPECT_EQ(storedText("EscPrinterCut"), "false");
    EXPECT_EQ(storedText("EscPrinterDirect"), "true");
}

// Turning the roll off stores an empty string and does not remove the key, hence the empty text
// here and not the unset marker.
TEST_F(PrinterSettingsTest, AnEmptyRollPrinterNameTurnsRollPrintingOff) {
    run(PrinterSettings::setDefaultMac(QStringLiteral("POS-58")));
    ASSERT_TRUE(PrinterSettings::hasDefault());
    run(PrinterSettings::setDefaultMac(QString()));
    EXPECT_FALSE(PrinterSettings::hasDefault());
    EXPECT_EQ(storedText("EscPrinterMac"), "");
}

// The second change follows a read, so a value cached by that read would show up as 2 where 4 is
// expected.
TEST_F(PrinterSettingsTest, ASavedChangeCountsAtTheNextRead) {
    run(PrinterSettings::setCopies(2));
    EXPECT_EQ(PrinterSettings::copies(), 2);
    run(PrinterSettings::setCopies(4));
    EXPECT_EQ(PrinterSettings::copies(), 4);
}

}  // namespace
