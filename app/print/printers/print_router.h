#pragma once
// The printer router: sends a document to the roll printer, the chosen sheet printer or the system
// print dialog, holds the process's one print engine and prints the roll printer's test receipt.
#include <QCoro/QCoroTask>
#include <QString>

#include "app_export.h"
#include "host_context.h"
#include "print/printers/print_outcome.h"

class PrintEngine;

class NUV_APP_EXPORT PrintRouter {
  public:
    // The host's print channel the engine is made with; set by the wiring at start-up. A later call
    // with another channel makes the next use start a new engine on it. UI thread only.
    static void useChannel(nuv::MethodChannel* channel);
    // The one print engine of the process, made at its first use (on the channel set so far; without
    // one every engine job fails with "no_webview").
    static PrintEngine& engine();

    // Prints the document: a sheet at most 82 mm wide on the roll printer when one is set (sentTo its
    // display name, or error "prn.escFail" on any roll failure); any other on the chosen sheet printer
    // without a dialog (sentTo it, or error "win.silentFail" when the host reports a failure); with no
    // sheet printer chosen it opens the system print dialog and gives neither. Fails when measuring,
    // the dialog or the silent print fails in an unexpected way. UI thread.
    static QCoro::Task<PrintOutcome> printLoaded(QString html);
    // The system print dialog on the document.
    static QCoro::Task<> showDialog(QString html);
    // Prints the roll printer's test receipt (its name, width, copies and footer) with the roll
    // settings; fails with the roll printing failure (a SpoolError or another error). The caller checks
    // first that a roll printer is chosen and saved.
    static QCoro::Task<> testPrint();
};
