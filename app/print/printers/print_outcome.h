#pragma once
// Where a printed document went, or the message to show with the offer of the system print dialog.
#include <QString>
#include <exception>
#include <optional>

#include "app_export.h"

struct NUV_APP_EXPORT PrintOutcome {
    std::optional<QString> sentTo;  // the roll printer's display name or the sheet printer's name
    std::optional<QString> error;   // set when printing failed; the screen offers the system dialog

    static PrintOutcome sent(QString printer);
    // The roll printer `shownName` failed with `failure` ("prn.escFail" with its spoolMessage).
    static PrintOutcome rollFailed(const QString& shownName, std::exception_ptr failure);
    // The silent print on sheet printer `printer` came back with the host's failure text
    // ("win.silentFail"; the host's "unavailable" reads as "win.prnMissing" of the printer).
    static PrintOutcome sheetFailed(const QString& printer, const QString& failureText);
};
