// Requests that must not arrive twice, servers that moved, and certificates that are checked.
#include <QDir>

#include "api_client_fixture.h"
#include "core/log/crash.h"
#include "core/log/safe_text.h"
#include "support/tls_server.h"

using namespace api_client_test;
using testing_support::ClinicFault;
using testing_support::ClinicReply;
using testing_support::ClinicRequest;
using testing_support::run;
using Kind = ClinicFault::Kind;

namespace {

// One call whose connection is lost after the server has handled it. With json set, only the first
// field, the id, is used, and the body is built in the test.
struct DropCase {
    const char* path;
    FormFields fields;
    bool json;
    int arrivals;  // requests that reached the server's handler
};

TEST_F(ApiClientTest, RequestsAddingWithoutAnIdOfTheirOwnAreNotRepeatedOnceSent) {
    // The same path can fall on either side. An id of "0" adds a new record, so a repeat could add
    // a second one; id "12" saves over the same record and may be repeated. ClaimPay adds too, but
    // carries a payId of its own and is repeated. ClaimAct names an existing claim and still goes
    // only once.
    const QList<DropCase> cases = {
        {"Med/ClaimCreate", {{"compId", "3"}, {"from", "2026-01-01"}, {"to", "2026-01-31"}}, false, 1},
        {"Med/ClaimReject", {{"id", "8"}, {"visitId", "v1"}, {"amount", "12.5"}}, false, 1},
        {"Med/ClaimAct", {{"id", "8"}, {"act", "submit"}}, false, 1},
        {"Med/ServiceSave", {{"id", "0"}, {"name", "X-ray"}, {"price", "150.0"}}, false, 1},
        {"Med/ServiceSave", {{"id", "12"}, {"name", "X-ray"}, {"price", "150.0"}}, false, 2},
        {"Med/InsCompanySave", {{"id", "0"}}, true, 1},
        {"Med/InsCompanySave", {{"id", "5"}}, true, 2},
        {"Med/ClaimPay", {{"id", "8"}, {"payId", "p-1"}, {"amount", "250"}}, false, 2},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.fields.at(0).second.toStdString());
        signIn();
        server.clearFaults();
        // Counts runs of the handler, and so what the server would have stored, not what the
        // client believes it sent.
        int stored = 0;
        server.handle(c.path, [&stored](const ClinicRequest&) {
            ++stored;
            return ClinicReply::ok({{"id", stored}});
        });
        // The handler runs and then the connection drops, so the client can't tell whether the
        // call took effect. Only one request is hit, so a repeat gets a normal answer.
        server.inject(c.path, fault(Kind::CommitThenDrop, 1));
        std::exception_ptr failure;
        if (c.json) {
            OJson company = OJson::object();
            // Here the id is a number in a JSON object, not form text, and zero must be recognised
            // in this shape too.
            company["id"] = c.fields.at(0).second.toInt();
            company["name"] = "Gulf Health";
            failure = failureOf(ApiClient::postJson(c.path, company));
        } else {
            failure = failureOf(ApiClient::postForm(c.path, c.fields));
        }
        EXPECT_EQ(stored, c.arrivals);
        // Success and a second arrival go together: the first answer is always lost, so only a
        // repeat can bring one back.
        EXPECT_EQ(!failure, c.arrivals == 2);
        if (failure) EXPECT_TRUE(as<NetFault>(failure));
    }
}

TEST_F(ApiClientTest, AClaimBatchIsStillRetriedWhenTheRequestNeverLeft) {
    // Nothing listens on this port, so no connection is made and no part of the request can have
    // been handled. Repeating it can't add a claim twice, unlike a drop after sending.
    useServerAt("http://127.0.0.1:" + QString::number(closedPort()));
    EXPECT_TRUE(as<NetFault>(failureOf(ApiClient::postForm("Med/ClaimCreate", {{"compId", "3"}}))));
    // The first attempt and two repeats.
    EXPECT_EQ(pathEntries("/Med/ClaimCreate"), 3);
}

TEST_F(ApiClientTest, AServerFaultOnAClaimBatchGoesToTheCallerWithoutARepeat) {
    signIn();
    // The hook is set so that a new sign-in would be possible; the unchanged login count then
    // shows that the client chose not to make one.
    ApiClient::setReloginHook(signInAgain);
    server.inject("Med/ClaimCreate", fault(Kind::HtmlError, 1, "Gateway"));
    // A repeat would reach this handler and succeed, so the expected exception would be missing.
    server.handle("Med/ClaimCreate", [](const ClinicRequest&) { return ClinicReply::ok(); });
    const int loginsBefore = server.logins();
    EXPECT_TRUE(
        as<ServerFaultException>(failureOf(ApiClient::postForm("Med/ClaimCreate", {{"compId", "3"}}))));
    EXPECT_EQ(server.count("Med/ClaimCreate"), 1);
    EXPECT_EQ(server.logins(), loginsBefore);
}

TEST_F(ApiClientTest, ARedirectToAnotherSchemeOrHostIsANetworkFaultNamingTheHiddenAddress) {
    // The first target differs in host as well as scheme. The second keeps the host and port and
    // changes only the scheme, which is enough to count as another server.
    const QList<QString> targets = {
        "https://clinic-new-home.example.org/Med/Essentials",
        "https://127.0.0.1:" + QString::number(server.port()) + "/Med/Essentials",
    };
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        signIn();
        NetLog::clear();
        server.clearLog();
        server.clearFaults();
        ApiClient::setReloginHook(signInAgain);
        server.inject("Med/Essentials", fault(Kind::Redirect, 1, target));
        const int loginsBefore = server.logins();
        const std::exception_ptr failure = failureOf(ApiClient::postForm("Med/Essentials"));
        const NetFault* net = as<NetFault>(failure);
        ASSERT_TRUE(net);
        // The exception carries the full address for the caller, while the description made from
        // it below must show a blot in its place.
        EXPECT_TRUE(net->message.contains(target)) << net->message.toStdString();
        const QString described = Crash::describe(failure);
        EXPECT_TRUE(described.startsWith("NET ")) << described.toStdString();
        EXPECT_TRUE(described.contains(SafeText::blot())) << described.toStdString();
        EXPECT_FALSE(described.contains("clinic-new-home")) << described.toStdString();
        EXPECT_FALSE(described.contains("127.0.0.1")) << described.toStdString();
        // A moved server isn't a lost session: signing in again or repeating the call would change
        // nothing, so neither may happen even with the hook set.
        EXPECT_EQ(server.logins(), loginsBefore);
        EXPECT_EQ(pathEntries("http/relogin"), 0);
        EXPECT_EQ(server.count("Med/Essentials"), 1);
    }
}

TEST_F(ApiClientTest, ARedirectOnTheSameServerIsALostSession) {
    signIn();
    // Scheme, host and port are those of the base address, so this redirect is read as the server
    // asking for a sign-in and not as a move.
    server.inject("Med/Essentials",
                  fault(Kind::Redirect, -1, server.baseUrl() + "/Account/Login?ReturnUrl=x"));
    EXPECT_TRUE(as<SessionLostException>(failureOf(ApiClient::postForm("Med/Essentials"))));
}

TEST_F(ApiClientTest, AnUntrustedCertificateIsRefusedBeforeAnythingIsSent) {
    testing_support::TlsServer tls;
    ASSERT_TRUE(tls.valid());
    useServerAt(tls.baseUrl());
    // A login is used because it would carry the password; the connection has to fail before the
    // request is written.
    const std::exception_ptr failure = failureOf(ApiClient::login(clinic, user, password, QString()));
    const NetFault* net = as<NetFault>(failure);
    ASSERT_TRUE(net);
    // The wording comes from the TLS library in use, so one of three words in any case is
    // accepted.
    EXPECT_TRUE(net->message.contains("SSL", Qt::CaseInsensitive) ||
                net->message.contains("TLS", Qt::CaseInsensitive) ||
                net->message.contains("certificate", Qt::CaseInsensitive))
        << net->message.toStdString();
    // The failure alone wouldn't show that nothing was sent; the server's own count of answered
    // requests does.
    EXPECT_EQ(tls.answered.load(), 0);
}

}  // namespace
