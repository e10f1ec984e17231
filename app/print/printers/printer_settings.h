#pragma once
// The device's printer settings, read from the preferences store that `load` opened at start-up.
#include <QCoro/QCoroTask>
#include <QString>
#include <stdexcept>

#include "app_export.h"

class Prefs;

class NUV_APP_EXPORT PrinterSettingsError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Each getter reads its preference at every call, so a saved change counts at the next print; a value
// never stored reads as its default, and the ranged values are clamped on every read. Every getter and
// setter throws PrinterSettingsError before `load` has completed. The setters write the preference,
// after the same clamp as the getter for copies, feed lines and raster mode, and complete once it is
// on disk (they fail with PrefsError when it cannot be written).
class NUV_APP_EXPORT PrinterSettings {
  public:
    // Opens and keeps the preferences store; fails only when the store fails.
    static QCoro::Task<> load();
    static Prefs* store();

    // The roll printer's system name ("EscPrinterMac"); empty when the workstation has none.
    static QString defaultMac();
    static bool hasDefault();
    // The roll printer's name in messages ("EscPrinterName").
    static QString defaultName();
    // Dots per printed line ("EscPrinterWidth", 384), read within 8 to 2048 so that no stored value
    // makes an empty job or a giant picture.
    static int widthDots();
    static int copies();          // "EscPrinterCopies", 1, within 1 to 5
    static int feedLines();       // "EscPrinterFeed", 4, within 0 to 8: lines fed after each copy
    static bool cutPaper();       // "EscPrinterCut", true: cut after each copy
    static int rasterMode();      // "EscPrinterRaster", 0, within 0 to 1: 0 raster blocks, 1 column images
    static bool printDirect();    // "EscPrinterDirect", false: print once the first preview is ready
    static QString footerText();  // "EscPrinterFooter": printed under every roll document
    // The printer for sheet documents ("WinSheetPrinter"); empty means the system print dialog.
    static QString sheetPrinter();

    static QCoro::Task<> setDefaultMac(QString value);
    static QCoro::Task<> setDefaultName(QString value);
    static QCoro::Task<> setWidthDots(int value);  // stored as given
    static QCoro::Task<> setCopies(int value);
    static QCoro::Task<> setFeedLines(int value);
    static QCoro::Task<> setRasterMode(int value);
    static QCoro::Task<> setCutPaper(bool value);
    static QCoro::Task<> setPrintDirect(bool value);
    static QCoro::Task<> setFooterText(QString value);
    static QCoro::Task<> setSheetPrinter(QString value);
};
