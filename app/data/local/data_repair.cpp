/*
 * Drives the repair through LocalStore and logs what goes wrong on the way. An owner has to be
 * chosen before the check or the fresh start, since LocalStore derives its file from the owner:
 * prepareFor does that, and prepare reduces its answer to a bool.
 */
#include "data/local/data_repair.h"

#include "core/async/settled.h"
#include "core/log/crash.h"
#include "data/local/local_store.h"

namespace {
DataRepair::AccountScope& accountScope() {
    static DataRepair::AccountScope s;
    return s;
}
}  // namespace

void DataRepair::setAccountScope(AccountScope source) {
    accountScope() = std::move(source);
}

QCoro::Task<bool> DataRepair::prepare() {
    QCoro::Task<Prepared> preparing = prepareFor();
    const Prepared prepared = co_await preparing;
    co_return prepared.ready;
}

QCoro::Task<DataRepair::Prepared> DataRepair::prepareFor() {
    // The demo or an owner already chosen settles which file is used, so the saved credential is
    // not read.
    if (LocalStore::demo() || !LocalStore::owner().isEmpty()) co_return Prepared{true, nullptr};
    // No installed source is treated like no account: not ready, and no failure to show.
    if (!accountScope()) co_return Prepared{};
    std::exception_ptr failure;
    try {
        QCoro::Task<std::optional<QString>> reading = accountScope()();
        const std::optional<QString> scope = co_await reading;
        if (!scope) co_return Prepared{};
        QCoro::Task<> selecting = LocalStore::useOwner(*scope);
        co_await selecting;
        co_return Prepared{true, nullptr};
    } catch (...) {
        failure = std::current_exception();
    }
    Crash::log(failure, QStringLiteral("DataRepair.Prepare"));
    co_return Prepared{false, failure};
}

QCoro::Task<std::pair<bool, QString>> DataRepair::check() {
    std::exception_ptr failure;
    try {
        // Closing first makes the check run on a newly opened connection instead of the one in
        // use.
        QCoro::Task<> closing = LocalStore::close();
        co_await closing;
        QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
        const std::shared_ptr<ClinicDb> db = co_await opening;
        QCoro::Task<> healing = db->healSchema();
        co_await healing;
        QCoro::Task<QList<DbRow>> checking = db->rows(QStringLiteral("PRAGMA quick_check"));
        const QList<DbRow> rows = co_await checking;
        QStringList lines;
        // quick_check gives the single row "ok" for a sound file and otherwise a row per problem;
        // no rows leave an empty text, which counts as failed.
        for (const DbRow& r : rows) lines << r.first().toString();
        const QString text = lines.join(u'\n').trimmed();
        co_return std::pair<bool, QString>(text == QLatin1String("ok"), text);
    } catch (...) {
        // Only kept here: co_await is not allowed inside a handler, and the closing below needs
        // it.
        failure = std::current_exception();
    }
    Crash::log(failure, QStringLiteral("DataRepair.Check"));
    try {
        QCoro::Task<> closing = LocalStore::close();
        co_await closing;
    } catch (...) {
    }
    co_return std::pair<bool, QString>(false, Crash::describe(failure));
}

QCoro::Task<int> DataRepair::startFresh() {
    QCoro::Task<Settled<int>> fresh = settle(LocalStore::startFresh());
    Settled<int> started = co_await fresh;
    if (!started) Crash::log(started.failure, QStringLiteral("DataRepair.Fresh"));
    co_return started.take();
}
