// Fetching, caching and reading the clinic's print designs.
#include <exception>

#include "core/env/clock.h"
#include "core/log/crash.h"
#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "net/api_client.h"
#include "print/designs/med_print.h"
#include "sync/sync_trace.h"

namespace {

// Process-wide and never stored: the first print after a start always asks the server.
struct DesignsFreshness {
    QDateTime fetchedUtc;
    QString slug;
    std::chrono::milliseconds timeout{20000};
};

DesignsFreshness& designsFreshness() {
    static DesignsFreshness memory;
    return memory;
}

// Reads one kind out of a stored or fresh reply. A reply that is not an object, has no "kinds"
// object or lacks the name gives an empty PrintKind, not an error. The name is looked up as
// written, so "medrx" does not find "MEDRX".
PrintKind kindOf(const std::optional<OJson>& stored, const QString& name) {
    if (!stored || !stored->is_object()) return {};
    const Js reply(*stored);
    const OJson kinds = reply[QStringLiteral("kinds")];
    if (!kinds.is_object()) return {};
    const auto entry = kinds.find(name.toStdString());
    if (entry == kinds.end() || !entry->is_object()) return {};
    const Js kind(*entry);
    PrintKind out;
    for (const Js& d : kind.list(QStringLiteral("designs"))) out.designs.append(PrintDesign::fromJs(d));
    out.labels = kind.strMap();
    return out;
}

}  // namespace

QString MedPrint::_key() {
    return AppSession::clinicScope() + QStringLiteral(":print-designs");
}

std::chrono::milliseconds MedPrint::fetchTimeout() {
    return designsFreshness().timeout;
}

// Stays in force across forgetFetch(), which clears the time and slug but not the timeout.
void MedPrint::setFetchTimeout(std::chrono::milliseconds timeout) {
    designsFreshness().timeout = timeout;
}

void MedPrint::forgetFetch() {
    designsFreshness().fetchedUtc = {};
    designsFreshness().slug.clear();
}

QCoro::Task<PrintKind> MedPrint::kind(QString name) {
    DesignsFreshness& memory = designsFreshness();
    // Key and slug are both taken before the first wait, so the reply is stored under the clinic
    // it was asked for.
    const QString key = _key();
    const QString slug = AppSession::clinicScope();
    const QDateTime now = Clock::nowUtc();
    // The limit is inclusive: a fetch at 10:00:00 still counts at exactly 10:05:00. Another
    // clinic's slug ends freshness at once.
    const bool fresh = memory.fetchedUtc.isValid() && memory.slug == slug &&
                       memory.fetchedUtc.msecsTo(now) <= std::chrono::milliseconds(freshFor).count();
    const bool ask = !AppSession::offline() && !AppSession::pendingReg() && !AppSession::demo() && !fresh;

    std::optional<OJson> reply;
    if (ask) {
        std::exception_ptr failure;
        try {
            auto fetching = ApiClient::printDesigns(ApiClient::Timeout(memory.timeout));
            const Js got = co_await fetching;
            if (got.b(QStringLiteral("ok"))) {
                // Stored before the fetch is remembered: if the write throws, the time stays
                // unchanged and the next call asks again.
                auto storing = LocalStore::setJson(key, got.raw());
                co_await storing;
                // The clock is read again so that the 300 s run from the answer and not from the
                // start of a wait.
                memory.fetchedUtc = Clock::nowUtc();
                memory.slug = slug;
                reply = got.raw();
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) SyncTrace::failure(QStringLiteral("تصاميم الطباعة لم تُحدَّث: "), failure);
    }
    // Reached when the copy is fresh, no question was allowed, or the fetch was refused or failed.
    // It stands outside the try, so a read error goes to the caller. The demo skips it and gets an
    // empty kind.
    if (!reply && !AppSession::demo()) {
        auto reading = LocalStore::getJson(key);
        reply = co_await reading;
    }
    co_return kindOf(reply, name);
}

PrintValues MedPrint::merge(const PrintValues& labels, const PrintValues& scalars) {
    PrintValues out = labels;
    for (auto it = scalars.cbegin(); it != scalars.cend(); ++it) {
        // An empty scalar is still inserted when no label has its key, so the key exists with an
        // empty text.
        if (it.value().isEmpty() && out.contains(it.key())) continue;
        out.insert(it.key(), it.value());
    }
    return out;
}
