// The clinic server stand-in's own rules, as the client meets them.
#include "api_client_fixture.h"

using namespace api_client_test;
using testing_support::ClinicReply;
using testing_support::ClinicRequest;
using testing_support::run;

namespace {

// Clinic codes and user names match without regard to case, passwords do not: the attempt with
// code and name in capitals is accepted, the one with the password in capitals is refused.
TEST_F(ApiClientTest, StandInSignsInOnlyKnownUsersOfTheirClinic) {
    const QList<std::tuple<QString, QString, QString, bool>> attempts = {
        {clinic, user, password, true},       {"ALNOOR", "DR.SAMI", password, true},
        {clinic, user, "S3CRET PASS", false}, {"other", user, password, false},
        {clinic, "nobody", password, false},
    };
    for (const auto& [code, name, secret, accepted] : attempts) {
        SCOPED_TRACE((code + " " + name + " " + secret).toStdString());
        const Js reply = run(ApiClient::login(code, name, secret, QString()));
        EXPECT_EQ(reply.b("ok"), accepted);
        if (accepted) {
            const Js signedIn = reply.o("user");
            EXPECT_EQ(signedIn.s("name"), "Dr. Sami");
            // The reply carries the stored user name, not the typed one: signing in as "DR.SAMI"
            // must still give back the spelling in `user`.
            EXPECT_EQ(signedIn.s("userName"), user);
            EXPECT_TRUE(signedIn.b("isAdmin"));
            EXPECT_EQ(signedIn.i("workMode"), 0);
        } else {
            EXPECT_FALSE(reply.s("message").isEmpty());
        }
    }
}

TEST_F(ApiClientTest, StandInSessionEndsWithLogoutOrWhenTheTestEndsAllSessions) {
    signIn();
    EXPECT_TRUE(run(ApiClient::postForm("Med/Essentials")).b("ok"));
    // Logout also empties the client's cookies, so the next post arrives with no session and the
    // server records it with a blank user and clinic.
    run(ApiClient::postForm("MedAccount/Logout"));
    EXPECT_TRUE(ApiClient::cookies().cookies().isEmpty());
    EXPECT_TRUE(as<SessionLostException>(failureOf(ApiClient::postForm("Med/Essentials"))));
    EXPECT_EQ(server.requests("Med/Essentials").back().user, "");
    EXPECT_EQ(server.requests("Med/Essentials").back().clinic, "");

    signIn();
    // This ends the sessions on the server only. The client still holds its cookie and learns of
    // the loss from the refused request, which must not clear the cookie jar.
    server.invalidateSessions();
    EXPECT_TRUE(as<SessionLostException>(failureOf(ApiClient::postForm("Med/Essentials"))));
    EXPECT_FALSE(ApiClient::cookies().cookies().isEmpty());
}

TEST_F(ApiClientTest, StandInAnswersAnUnknownPathWith404AndFaultsRunOutAfterTheirCount) {
    signIn();
    // The failure is kept while the test reads it.
    const std::exception_ptr failure = failureOf(ApiClient::postForm("Med/Nowhere"));
    const HttpStatusException* missing = as<HttpStatusException>(failure);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);

    // Faults queued on one path are used up in the order they were injected: two refusals with a
    // message, then one without, then the normal reply.
    testing_support::ClinicFault refusal =
        fault(testing_support::ClinicFault::Kind::Refuse, 2, "Clinic closed");
    server.inject("Med/Essentials", refusal);
    // The same object is changed and injected again. The first two replies below still expect the
    // message, so this change must not reach the fault already queued.
    refusal.withMessage = false;
    refusal.times = 1;
    server.inject("Med/Essentials", refusal);
    const QList<std::optional<QString>> messages = {QString("Clinic closed"), QString("Clinic closed"),
                                                    std::nullopt};
    for (const std::optional<QString>& message : messages) {
        const Js reply = run(ApiClient::postForm("Med/Essentials"));
        EXPECT_FALSE(reply.b("ok"));
        EXPECT_EQ(reply.message(), message);
    }
    EXPECT_TRUE(run(ApiClient::postForm("Med/Essentials")).b("ok"));
    // Refused requests are counted too: 2 with a message, 1 without and 1 answered make 4.
    EXPECT_EQ(server.count("Med/Essentials"), 4);
}

// A fault after the commit: the handler has done its work, the client sees only the failed status.
TEST_F(ApiClientTest, StandInCanFailAPathAfterItsHandlerRan) {
    signIn();
    int ran = 0;
    // The handler holds `ran` by reference, so the counter must outlive every request that can
    // reach it.
    server.handle("Med/VisitPay", [&ran](const ClinicRequest&) {
        ++ran;
        return ClinicReply::ok({{"paid", 10}});
    });
    // A status of 0 means none was chosen, and the client must then see 500; 502 and 504 come
    // through as given.
    for (const int status : {0, 502, 504}) {
        SCOPED_TRACE(status);
        ran = 0;
        testing_support::ClinicFault failing = fault(testing_support::ClinicFault::Kind::CommitThenError, 1);
        failing.status = status;
        server.inject("Med/VisitPay", failing);
        const std::exception_ptr failure = failureOf(ApiClient::postForm("Med/VisitPay"));
        const HttpStatusException* failed = as<HttpStatusException>(failure);
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->status, status ? status : 500);
        EXPECT_EQ(ran, 1);
        // The fault was good for one request, so this second post runs the handler again and
        // succeeds, taking `ran` from 1 to 2.
        EXPECT_TRUE(run(ApiClient::postForm("Med/VisitPay")).b("ok"));
        EXPECT_EQ(ran, 2);
    }
}

}  // namespace
