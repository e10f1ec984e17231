#pragma once
// The HTTP client signed in to a whole clinic server stand-in (records, bills, claims, reference data)
// as one user of one clinic.
#include <gtest/gtest.h>

#include "net/api_client.h"
#include "net/device_ident.h"
#include "support/async.h"
#include "support/clinic_stand_in.h"

namespace stand_in_test {

class StandInTest : public ::testing::Test {
  protected:
    using OJson = nlohmann::ordered_json;
    static inline const QString clinic = QStringLiteral("alnoor");
    static inline const QString user = QStringLiteral("dr.sami");
    static inline const QString password = QStringLiteral("s3cret pass");

    static void SetUpTestSuite() {
        testing_support::run(DeviceIdent::init());
        testing_support::run(ApiClient::init());
    }
    void SetUp() override {
        stand.addUser(clinic, user, password, QStringLiteral("Dr. Sami"), true);
        testing_support::run(ApiClient::setMode(QStringLiteral("local")));
        testing_support::run(ApiClient::setLocalUrl(stand.server().baseUrl()));
        ApiClient::setReloginHook(nullptr);
        signIn();
    }
    void TearDown() override { ApiClient::setReloginHook(nullptr); }

    void signIn() {
        const Js reply = testing_support::run(ApiClient::login(clinic, user, password, QString()));
        ASSERT_TRUE(reply.b("ok"));
    }
    // Posts an outbox payload as the push does.
    Js save(const QString& path, const OJson& payload) {
        return testing_support::run(ApiClient::postRawJson(path, QString::fromStdString(payload.dump())));
    }

    testing_support::ClinicStandIn stand;
};

}  // namespace stand_in_test
