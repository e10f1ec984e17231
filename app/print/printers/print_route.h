#pragma once
// Where a measured document goes: the roll printer, the chosen sheet printer, or the system dialog.
#include <QString>

#include "app_export.h"

struct NUV_APP_EXPORT PrintRoute {
    enum class Way { Roll, Sheet, Dialog };
    Way way = Way::Dialog;
    QString printer;  // the roll printer's system name or the sheet printer; empty for the dialog

    // Documents at most this wide are receipts.
    static constexpr double rollMaxWidthMm = 82.0;

    // Decided from the printer settings at the time of the call: a sheet at most 82 mm wide goes to
    // the roll printer when one is set; any other to the sheet printer, or the dialog when none is
    // chosen. Throws PrinterSettingsError before the settings are loaded.
    static PrintRoute forSheetWidth(double widthMm);
};
