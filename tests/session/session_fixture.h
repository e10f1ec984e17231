#pragma once
// Session tests: a data folder and a preferences store of their own, the clinic server stand-in on
// loopback addressed in local mode, and every in-memory state of sign-in, PIN lock and sync fresh.
#include <QTemporaryDir>
#include <QTimeZone>

#include "core/env/clock.h"
#include "core/env/prefs.h"
#include "data/local/app_session.h"
#include "data/store_fixture.h"
#include "net/api_client.h"
#include "net/net_state.h"
#include "session/creds.h"
#include "session/onboard.h"
#include "session/pin_lock.h"
#include "session/sign_in.h"
#include "session/update_service.h"
#include "support/clinic_stand_in.h"
#include "sync/catalogues/pic_store.h"
#include "sync/sync_service.h"
#include "sync/sync_trace.h"

class SessionTest : public StoreTest {
  protected:
    using ClinicFault = testing_support::ClinicFault;
    using ClinicReply = testing_support::ClinicReply;
    using ClinicRequest = testing_support::ClinicRequest;

    void SetUp() override {
        StoreTest::SetUp();
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        Prefs::forget();
        standIn.addUser("clinic-a", "omar", "pw-omar", "Omar Haddad", true);
        standIn.addUser("clinic-a", "lina", "pw-lina", "Lina Saad");
        testing_support::run(ApiClient::init());
        testing_support::run(ApiClient::setMode("local"));
        testing_support::run(ApiClient::setLocalUrl(server.baseUrl()));
        AppSession::clear();
        AppSession::setScope("");
        PinLock::clearMemory();
        PinLock::setSystemDerivation(true);
        SignIn::clearMemory();
        SyncService::clearMemory();
        // A server an earlier test left unanswered is not this test's.
        NetState::setSilent(false);
        testing_support::run(SyncTrace::clear());
        server.clearLog();
    }
    void TearDown() override {
        // A cycle a test started in the background (a save's sync) ends here, while its server still
        // answers: left running, it would hold the one gate into the next test, whose sign-in's sync
        // would then be turned away as busy.
        testing_support::waitUntil([] { return !SyncService::gate().busy(); }, 20000);
        // The pictures of the essentials the sign-in loaded are applied in the background: left
        // running, they would land in the next test's picture index and folder.
        testing_support::waitUntil([] { return PicStore::_applying() == 0; }, 20000);
        SignIn::setOnSessionEnded({});
        SyncService::setSavedLogin({});
        SyncService::clearMemory();
        PinLock::clearMemory();
        PinLock::setSystemDerivation(true);
        UpdateService::clearMemory();
        UpdateService::setOnOffer({});
        Clock::setSource({});
        AppSession::clear();
        AppSession::setScope("");
        StoreTest::TearDown();
        Prefs::forget();
        qputenv("XDG_CONFIG_HOME", savedConfig);
    }

    static SavedCred cred(const QString& user, const QString& password, const QString& slug = "clinic-a") {
        SavedCred c;
        c.slug = slug;
        c.storeName = "Clinic A";
        c.userName = user;
        c.password = password;
        return c;
    }
    // Omar signed in online once, so his snapshot, credential and account are stored; then no session.
    void signedInOnceAsOmar() {
        const SignInResult r = testing_support::run(SignIn::online(cred("omar", "pw-omar")));
        ASSERT_EQ(r.outcome, SignInOutcome::ok) << r.message.value_or("").toStdString();
        settleAfterLogin();
        AppSession::clear();
        clearLog();
    }
    void clearLog() {
        server.clearLog();
        changesSeen = 0;
    }
    // The sync started by an online sign-in has pulled once and gone idle.
    void settleAfterLogin() {
        ASSERT_TRUE(testing_support::waitUntil(
            [this] { return server.count("Med/Changes") > changesSeen && !SyncService::syncing(); }, 20000));
        changesSeen = server.count("Med/Changes");
        testing_support::run(SyncService::waitIdle());
    }
    static std::optional<SavedCred> saved() { return testing_support::run(Creds::get()); }
    static QList<SavedCred> accounts() { return testing_support::run(Accounts::all()); }
    static bool traced(const QString& text) {
        for (const QString& line : SyncTrace::lines())
            if (line.contains(text)) return true;
        return false;
    }
    void serverDown() { server.stop(); }

    int changesSeen = 0;
    QTemporaryDir config;
    QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    testing_support::ClinicStandIn standIn;
    testing_support::ClinicServer& server = standIn.server();
};
