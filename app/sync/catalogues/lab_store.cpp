/*
 * Holds the current owner's lab test catalogue in memory, backed by one cached entry and renewed
 * from the server. fromSettings() starts a background refresh and ensure() serves a caller that
 * waits; both load the cache first and then compare its stamp with the one in the session's
 * essentials. A fetched reply goes through apply(), which replaces the memory and then writes the
 * entry. Loads and fetches note the owner before they wait and drop their result if it has
 * changed.
 */
#include "sync/catalogues/lab_store.h"

#include "core/log/crash.h"
#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "net/api_client.h"
#include "sync/catalogues/shared_task.h"

namespace {

struct LabState {
    QList<LabTest> tests;
    QString stamp;
    // The owner whose catalogue is in memory; a different current owner makes load() read again.
    std::optional<QString> loadedFor;
    SharedTask<void> loading;
    SharedTask<bool> fetching;
};

LabState& labState() {
    static LabState s;
    return s;
}

// The server is there to ask: a signed-in session, online, that knows a catalogue.
bool serverKnowsCatalogue() {
    return !AppSession::pendingReg() && !AppSession::demo() && !AppSession::offline() &&
           AppSession::med().labKnown();
}

QList<LabTest> labTestsOf(const Js& holder) {
    QList<LabTest> out;
    for (const Js& t : holder.list(QStringLiteral("tests"))) out.append(LabTest::fromJs(t));
    return out;
}

}  // namespace

const QList<LabTest>& LabStore::tests() {
    return labState().tests;
}

QString LabStore::stamp() {
    return labState().stamp;
}

ChangeCounter& LabStore::changed() {
    // Kept outside LabState, so _reset() leaves the counter and its listeners in place.
    static ChangeCounter counter;
    return counter;
}

QString LabStore::_key() {
    return AppSession::clinicScope() + QStringLiteral(":lab-tests");
}

// Only the background refresh asks this; ensure() fetches for whoever calls it.
bool LabStore::_wanted() {
    const MedEssentials& med = AppSession::med();
    return med.isStaff() || med.medical() || AppSession::isAdmin();
}

void LabStore::_reset() {
    labState().tests.clear();
    labState().stamp.clear();
    labState().loadedFor.reset();
    labState().loading.forget();
    labState().fetching.forget();
}

void LabStore::fromSettings() {
    if (!serverKnowsCatalogue() || !AppSession::med().ok || !_wanted()) return;
    Crash::run([]() -> QCoro::Task<> { return _refresh(); }, QStringLiteral("LabStore.Refresh"));
}

QCoro::Task<> LabStore::_refresh() {
    try {
        QCoro::Task<> loading = load();
        co_await loading;
        // Compared after the load, because until then the stamp in memory may be empty or belong
        // to another owner and would cause a needless fetch.
        if (labState().stamp != AppSession::med().labStamp) {
            QCoro::Task<bool> fetching = fetch();
            co_await fetching;
        }
    } catch (...) {
        // A refresh that fails leaves the cached catalogue; the screens say what is missing.
    }
}

QCoro::Task<> LabStore::load() {
    if (labState().loadedFor == LocalStore::owner()) co_return;
    QCoro::Task<> loading = labState().loading.join([]() -> QCoro::Task<> { return _load(); });
    co_await loading;
}

QCoro::Task<> LabStore::_load() {
    const QString owner = LocalStore::owner();
    QList<LabTest> tests;
    QString stamp;
    try {
        QCoro::Task<std::optional<OJson>> reading = LocalStore::getJson(_key());
        const std::optional<OJson> value = co_await reading;
        // A missing entry, or one that is not an object, still counts as loaded, with no tests and
        // an empty stamp.
        if (value && value->is_object()) {
            const Js entry(*value);
            stamp = entry.s(QStringLiteral("stamp"));
            const OJson list = entry[QStringLiteral("tests")];
            if (list.is_array()) {
                for (const OJson& t : list) {
                    if (t.is_object()) tests.append(LabTest::fromJs(Js(t)));
                }
            }
        }
    } catch (...) {
        // An unreadable entry is an empty catalogue; a stamp read before the fault is kept.
        tests.clear();
    }
    // A slow read must not install the catalogue of an account that is no longer current.
    if (LocalStore::owner() != owner) co_return;
    // Not reached after an account switch; loadedFor then stays as it was and the next load()
    // reads for the new owner.
    labState().tests = std::move(tests);
    labState().stamp = stamp;
    labState().loadedFor = owner;
    changed().raise();
}

QCoro::Task<QList<LabTest>> LabStore::ensure() {
    QCoro::Task<> loading = load();
    co_await loading;
    // An empty list is fetched even when the stamps agree, which covers a cached entry whose stamp
    // was readable but whose tests were not.
    if (serverKnowsCatalogue() &&
        (labState().tests.isEmpty() || labState().stamp != AppSession::med().labStamp)) {
        QCoro::Task<bool> fetching = fetch();
        co_await fetching;
    }
    co_return QList<LabTest>(labState().tests);
}

QCoro::Task<bool> LabStore::fetch() {
    QCoro::Task<bool> fetching = labState().fetching.join([]() -> QCoro::Task<bool> { return _fetch(); });
    co_return co_await fetching;
}

QCoro::Task<bool> LabStore::_fetch() {
    // The reply belongs to the account that asked: after a switch it would fill another clinic's cache.
    const QString owner = LocalStore::owner();
    const QString key = _key();
    try {
        QCoro::Task<Js> asking = ApiClient::labTests();
        const Js reply = co_await asking;
        if (!reply.b(QStringLiteral("ok"))) co_return false;
        // The key is compared as well as the owner, since it carries the clinic and one owner's
        // clinic may change during the request.
        if (LocalStore::owner() != owner || _key() != key) co_return false;
        QCoro::Task<> applying = apply(reply);
        co_await applying;
        co_return true;
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<> LabStore::apply(Js reply) {
    // The whole reply is converted before the state is touched, so an unusable test leaves the old
    // catalogue and stamp standing.
    QList<LabTest> tests = labTestsOf(reply);
    labState().tests = std::move(tests);
    labState().stamp = reply.s(QStringLiteral("stamp"));
    // Marks the reply as this owner's catalogue, so a later load() does not put the cached entry
    // over it.
    labState().loadedFor = LocalStore::owner();
    OJson list = OJson::array();
    for (const LabTest& t : labState().tests) list.push_back(t.toJson());
    OJson entry = OJson::object();
    entry["stamp"] = labState().stamp.toStdString();
    entry["tests"] = std::move(list);
    QCoro::Task<> writing = LocalStore::setJson(_key(), std::move(entry));
    co_await writing;
    changed().raise();
}

QStringList LabStore::groups(const std::optional<QList<LabTest>>& tests) {
    QStringList out;
    // A list that is given but empty yields no groups; only a missing argument falls back to the
    // catalogue. Groups B, empty, A, B give B, A.
    for (const LabTest& t : tests ? *tests : labState().tests) {
        if (!t.grp.isEmpty() && !out.contains(t.grp)) out.append(t.grp);
    }
    return out;
}

QList<LabTest> LabStore::forServices(const QList<long long>& serviceIds) {
    QList<long long> wanted;
    for (long long id : serviceIds) {
        if (id > 0) wanted.append(id);
    }
    QList<LabTest> out;
    if (wanted.isEmpty()) return out;
    for (const LabTest& t : labState().tests) {
        for (long long id : t.srv) {
            if (wanted.contains(id)) {
                out.append(t);
                // One match is enough: a test linked to services 7 and 9 appears once when both
                // are asked for.
                break;
            }
        }
    }
    return out;
}
