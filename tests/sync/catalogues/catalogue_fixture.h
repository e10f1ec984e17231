#pragma once
// Catalogue tests: the store fixture's signed-in user "omar" of "clinic-a", also signed in on a
// clinic server stand-in whose catalogue paths each test answers itself. The catalogues start empty.
#include <gtest/gtest.h>

#include "data/med_store_fixture.h"
#include "net/api_client.h"
#include "net/device_ident.h"
#include "support/async.h"
#include "support/clinic_server.h"
#include "sync/catalogues/consent_forms.h"
#include "sync/catalogues/lab_store.h"
#include "sync/catalogues/pic_store.h"

class CatalogueTest : public MedStoreTest {
  protected:
    using ClinicReply = testing_support::ClinicReply;
    using ClinicRequest = testing_support::ClinicRequest;

    // Once per suite, before any `SetUp` makes a request.
    static void SetUpTestSuite() {
        testing_support::run(DeviceIdent::init());
        testing_support::run(ApiClient::init());
    }
    void SetUp() override {
        MedStoreTest::SetUp();
        LabStore::_reset();
        PicStore::_reset();
        ConsentForms::_reset();
        server.start();
        server.addUser("clinic-a", "omar", "pass word", "Omar Haddad", true);
        // Mode and address must be set before the login, which goes to whichever server they name.
        testing_support::run(ApiClient::setMode("local"));
        testing_support::run(ApiClient::setLocalUrl(server.baseUrl()));
        ApiClient::setReloginHook(nullptr);
        const Js reply = testing_support::run(ApiClient::login("clinic-a", "omar", "pass word", QString()));
        ASSERT_TRUE(reply.b("ok"));
        // Changes made through `med()` are followed by `applyMed()`, which hands them to the
        // session.
        med().ok = true;
        applyMed();
    }
    void TearDown() override {
        server.stop();
        LabStore::_reset();
        PicStore::_reset();
        ConsentForms::_reset();
        MedStoreTest::TearDown();
    }

    testing_support::ClinicServer server;
};
