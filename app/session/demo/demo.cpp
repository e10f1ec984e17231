/*
 * Switches the running session over to the sample clinic and back. Entering opens the demo
 * database first, then replaces the session state, and only then seeds, reprices and counts,
 * because those last steps work on whichever database and session are current. The role is held in
 * one static text and mirrored in a preference, from which the next entry restores it.
 */
#include "session/demo/demo.h"

#include "core/env/clock.h"
#include "core/env/prefs.h"
#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "data/store/med_store.h"
#include "session/demo/demo_clinic.h"
#include "session/demo/demo_seed.h"
#include "sync/catalogues/pic_store.h"
#include "sync/sync_service.h"

namespace {

const QString demoOnPref = QStringLiteral("tm-demo");
const QString demoRolePref = QStringLiteral("tm-demo-role");

// Returned by reference, so assigning to the call's result changes the one shared role.
QString& demoRole() {
    static QString role = QStringLiteral("doctor");
    return role;
}

QCoro::Task<> applyDemoPictures() {
    QCoro::Task<> applying = PicStore::apply(DemoClinic::slug, AppSession::med().pics, false);
    co_await applying;
}

}  // namespace

QCoro::Task<bool> Demo::isOn() {
    QCoro::Task<Prefs*> gettingPrefs = Prefs::instance();
    Prefs* prefs = co_await gettingPrefs;
    co_return prefs->getBool(demoOnPref).value_or(false);
}

QCoro::Task<> Demo::enter() {
    QCoro::Task<Prefs*> gettingPrefs = Prefs::instance();
    Prefs* prefs = co_await gettingPrefs;
    // Not awaited by this coroutine, unlike the steps below, so entering does not depend on its
    // outcome here.
    Crash::run([prefs]() { return prefs->setBool(demoOnPref, true); }, QStringLiteral("Demo.Enter"));
    QCoro::Task<> opening = LocalStore::useDemo(true);
    co_await opening;
    // Clearing comes before the setters, otherwise it would undo them.
    AppSession::clear();
    AppSession::setDemo(true);
    AppSession::setOffline(true);
    AppSession::setScope(DemoClinic::scope);
    _signInAs(prefs->getString(demoRolePref).value_or(QStringLiteral("doctor")));
    QCoro::Task<> picturing = applyDemoPictures();
    co_await picturing;
    QCoro::Task<> seeding = _seed();
    co_await seeding;
    QCoro::Task<> pricing = MedStore::repriceAll();
    co_await pricing;
    QCoro::Task<> counting = SyncService::refreshPending();
    co_await counting;
}

QCoro::Task<> Demo::setRole(QString role) {
    _signInAs(role);
    QCoro::Task<Prefs*> gettingPrefs = Prefs::instance();
    Prefs* prefs = co_await gettingPrefs;
    // Stores the role as _signInAs settled it, not the argument: an unknown "nurse" is stored as
    // "doctor".
    QCoro::Task<> storing = prefs->setString(demoRolePref, demoRole());
    co_await storing;
    QCoro::Task<> picturing = applyDemoPictures();
    co_await picturing;
    QCoro::Task<> counting = SyncService::refreshPending();
    co_await counting;
}

QCoro::Task<> Demo::leave() {
    QCoro::Task<Prefs*> gettingPrefs = Prefs::instance();
    Prefs* prefs = co_await gettingPrefs;
    QCoro::Task<> removingOn = prefs->remove(demoOnPref);
    co_await removingOn;
    QCoro::Task<> removingRole = prefs->remove(demoRolePref);
    co_await removingRole;
    demoRole() = QStringLiteral("doctor");
    AppSession::clear();
    QCoro::Task<> deleting = LocalStore::deleteDemo();
    co_await deleting;
}

QString Demo::role() {
    return demoRole();
}

void Demo::_signInAs(const QString& role) {
    // Settled first, so the snapshot and the essentials are built for the same valid role.
    demoRole() = DemoClinic::roleOf(role);
    AppSession::setSnapshot(DemoClinic::snapshot(demoRole()));
    AppSession::setMed(DemoClinic::essentials(demoRole()));
}

QCoro::Task<> Demo::_seed() {
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    QCoro::Task<qint64> counting = db->scalarInt(QStringLiteral("SELECT COUNT(*) FROM MedPatient"));
    // One patient is enough to skip seeding, so a later start keeps what was changed in the sample
    // records.
    if (co_await counting >= 1) co_return;
    // The clock and the language are read once here, so the records agree on their dates and
    // texts.
    const DemoBuilders make(Clock::now(), DemoClinic::slug, L::lang());
    QCoro::Task<> writing = DemoSeed::write(*db, DemoSeed::build(make));
    co_await writing;
}
