#include "sync/catalogues/lab_store.h"

#include "core/log/crash.h"
#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "net/api_client.h"
#include "sync/catalogues/shared_task.h"

namespace {

struct State {
    QList<LabTest> tests;
    QString stamp;
    std::optional<QString> loadedFor;
    SharedTask<void> loading;
    SharedTask<bool> fetching;
};

State& st() {
    static State s;
    return s;
}

// The server is there to ask: a signed-in session, online, that knows a catalogue.
bool serverKnowsCatalogue() {
    return !AppSession::pendingReg() && !AppSession::demo() && !AppSession::offline() &&
           AppSession::med().labKnown();
}

QList<LabTest> testsOf(const Js& holder) {
    QList<LabTest> out;
    for (const Js& t : holder.list(QStringLiteral("tests"))) out.append(LabTest::fromJs(t));
    return out;
}

}  // namespace

const QList<LabTest>& LabStore::tests() {
    return st().tests;
}

QString LabStore::stamp() {
    return st().stamp;
}

ChangeCounter& LabStore::changed() {
    static ChangeCounter counter;
    return counter;
}

QString LabStore::_key() {
    return AppSession::clinicScope() + QStringLiteral(":lab-tests");
}

bool LabStore::_wanted() {
    const MedEssentials& med = AppSession::med();
    return med.isStaff() || med.medical() || AppSession::isAdmin();
}

void LabStore::_reset() {
    st().tests.clear();
    st().stamp.clear();
    st().loadedFor.reset();
    st().loading.forget();
    st().fetching.forget();
}

void LabStore::fromSettings() {
    if (!serverKnowsCatalogue() || !AppSession::med().ok || !_wanted()) return;
    Crash::run([]() -> QCoro::Task<> { return _refresh(); }, QStringLiteral("LabStore.Refresh"));
}

QCoro::Task<> LabStore::_refresh() {
    try {
        QCoro::Task<> loading = load();
        co_await loading;
        if (st().stamp != AppSession::med().labStamp) {
            QCoro::Task<bool> fetching = fetch();
            co_await fetching;
        }
    } catch (...) {
        // A refresh that fails leaves the cached catalogue; the screens say what is missing.
    }
}

QCoro::Task<> LabStore::load() {
    if (st().loadedFor == LocalStore::owner()) co_return;
    QCoro::Task<> loading = st().loading.join([]() -> QCoro::Task<> { return _load(); });
    co_await loading;
}

QCoro::Task<> LabStore::_load() {
    const QString owner = LocalStore::owner();
    QList<LabTest> tests;
    QString stamp;
    try {
        QCoro::Task<std::optional<OJson>> reading = LocalStore::getJson(_key());
        const std::optional<OJson> value = co_await reading;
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
    st().tests = std::move(tests);
    st().stamp = stamp;
    st().loadedFor = owner;
    changed().raise();
}

QCoro::Task<QList<LabTest>> LabStore::ensure() {
    QCoro::Task<> loading = load();
    co_await loading;
    if (serverKnowsCatalogue() && (st().tests.isEmpty() || st().stamp != AppSession::med().labStamp)) {
        QCoro::Task<bool> fetching = fetch();
        co_await fetching;
    }
    co_return QList<LabTest>(st().tests);
}

QCoro::Task<bool> LabStore::fetch() {
    QCoro::Task<bool> fetching = st().fetching.join([]() -> QCoro::Task<bool> { return _fetch(); });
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
        if (LocalStore::owner() != owner || _key() != key) co_return false;
        QCoro::Task<> applying = apply(reply);
        co_await applying;
        co_return true;
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<> LabStore::apply(Js reply) {
    QList<LabTest> tests = testsOf(reply);
    st().tests = std::move(tests);
    st().stamp = reply.s(QStringLiteral("stamp"));
    st().loadedFor = LocalStore::owner();
    OJson list = OJson::array();
    for (const LabTest& t : st().tests) list.push_back(t.toJson());
    OJson entry = OJson::object();
    entry["stamp"] = st().stamp.toStdString();
    entry["tests"] = std::move(list);
    QCoro::Task<> writing = LocalStore::setJson(_key(), std::move(entry));
    co_await writing;
    changed().raise();
}

QStringList LabStore::groups(const std::optional<QList<LabTest>>& tests) {
    QStringList out;
    for (const LabTest& t : tests ? *tests : st().tests) {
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
    for (const LabTest& t : st().tests) {
        for (long long id : t.srv) {
            if (wanted.contains(id)) {
                out.append(t);
                break;
            }
        }
    }
    return out;
}
