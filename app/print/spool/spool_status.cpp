/*
 * Sorts a queue's state into the kind of problem that blocks a send, by stripping the severity
 * suffix from each reason and comparing the rest with fixed keyword lists.
 */
#include "print/spool/spool_status.h"

#include <QStringList>

namespace spool_status {

namespace {

// A reason keyword without its severity suffix; empty for a mere warning.
QString spoolReasonBase(const QString& reason, bool* isError) {
    *isError = false;
    if (reason.endsWith(QLatin1String("-warning"))) return {};
    if (reason.endsWith(QLatin1String("-error"))) {
        *isError = true;
        // Six is the length of "-error": "media-jam-error" becomes "media-jam".
        return reason.chopped(6);
    }
    if (reason.endsWith(QLatin1String("-report"))) return reason.chopped(7);
    return reason;
}

// With countErrors set, a reason ending in "-error" matches even when its keyword is not in bases.
bool spoolAnyReason(const QStringList& reasons, std::initializer_list<const char*> bases, bool countErrors) {
    for (const QString& reason : reasons) {
        bool isError = false;
        const QString base = spoolReasonBase(reason, &isError);
        if (base.isEmpty()) continue;
        if (countErrors && isError) return true;
        for (const char* wanted : bases)
            if (base == QLatin1String(wanted)) return true;
    }
    return false;
}

constexpr int kPrinterStopped = 5;

}  // namespace

QString kindOf(const platform::CupsQueue::State& state) {
    // An unknown state gives no kind, so it does not hold the job back.
    if (!state.known) return {};
    if (spoolAnyReason(state.reasons, {"media-empty", "media-needed", "media-jam"}, false))
        return QStringLiteral("paper");
    // A stopped queue is what "cupsdisable" (pause) leaves; one that refuses jobs is not available.
    if (state.printerState == kPrinterStopped || !state.acceptingJobs ||
        spoolAnyReason(state.reasons, {"paused", "offline", "shutdown"}, false))
        return QStringLiteral("offline");
    // Comes last because it takes in every remaining "-error" reason; tested earlier, it would
    // turn "media-empty-error" into "error" instead of "paper".
    if (spoolAnyReason(state.reasons, {"door-open", "cover-open", "interlock-open"}, true))
        return QStringLiteral("error");
    return {};
}

}  // namespace spool_status
