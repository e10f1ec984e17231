/*
 * Builds print results in which either the printer name or the error text is set, never both.
 */
#include "print/printers/print_outcome.h"

#include "core/l10n/l10n.h"
#include "print/printers/spool_message.h"

PrintOutcome PrintOutcome::sent(QString printer) {
    PrintOutcome out;
    out.sentTo = std::move(printer);
    return out;
}

PrintOutcome PrintOutcome::rollFailed(const QString& shownName, std::exception_ptr failure) {
    PrintOutcome out;
    out.error = L::f(QStringLiteral("prn.escFail"), {shownName, spoolMessage(failure)});
    return out;
}

PrintOutcome PrintOutcome::sheetFailed(const QString& printer, const QString& failureText) {
    // The match is exact; other failure texts, even an empty one, enter the message unchanged.
    const QString reason = failureText == QLatin1String("unavailable")
                               ? L::f(QStringLiteral("win.prnMissing"), {printer})
                               : failureText;
    PrintOutcome out;
    out.error = L::f(QStringLiteral("win.silentFail"), {printer, reason});
    return out;
}
