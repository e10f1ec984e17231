/*
 * Turns a print failure into text for the user by rethrowing it to learn its type, then picking
 * the localized message by the kind of SpoolError.
 */
#include "print/printers/spool_message.h"

#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "print/spool/spool_error.h"

namespace {

QString spoolErrorMessage(const SpoolError& error) {
    const QString& kind = error.kind();
    if (kind == QLatin1String("missing")) return L::f(QStringLiteral("win.prnMissing"), {error.printer()});
    if (kind == QLatin1String("paper")) return L::f(QStringLiteral("win.prnPaper"), {error.printer()});
    if (kind == QLatin1String("offline")) return L::f(QStringLiteral("win.prnOffline"), {error.printer()});
    if (kind == QLatin1String("error")) return L::f(QStringLiteral("win.prnError"), {error.printer()});
    // "raw" and any kind not tested above end here, the one message that also carries the detail.
    return L::f(QStringLiteral("win.rawFail"), {error.printer(), error.detail()});
}

}  // namespace

QString spoolMessage(std::exception_ptr failure) {
    try {
        // A null pointer must not be rethrown, so it goes straight to the general text below.
        if (failure) std::rethrow_exception(failure);
    } catch (const SpoolError& error) {
        return spoolErrorMessage(error);
    } catch (...) {
    }
    return Crash::textOf(failure);
}
