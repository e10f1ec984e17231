// How replies are classified and when a request is repeated or the session renewed first.
#include <QCoroTimer>
#include <nlohmann/json.hpp>

#include "api_client_fixture.h"
#include "core/log/crash.h"
#include "net/net_state.h"

using namespace api_client_test;
using testing_support::ClinicFault;
using testing_support::ClinicReply;
using testing_support::ClinicRequest;
using testing_support::run;
using Kind = ClinicFault::Kind;

namespace {

// Checks the two rules directly, without a server. _retryable judges a path by itself; resendFor
// also looks at the record's id and can forbid a repeat that the path alone would allow.
TEST(ApiClientRules, RetryableAndResendRulesFollowThePath) {
    // Letter case and slashes at either end do not matter: "medaccount/stores" and
    // "/MedAccount/Status/" count as the listed paths. Under Med/ a path may be repeated unless it
    // is one of the exceptions, such as UserAdd; under MedAccount/ the sign-in, sign-out and
    // registration are not. A path outside both groups is not repeated.
    const QList<std::pair<QString, bool>> retryable = {
        {"MedAccount/Ping", true},     {"medaccount/stores", true},  {"/MedAccount/Status/", true},
        {"MedAccount/Login", false},   {"MedAccount/Logout", false}, {"MedAccount/Register", false},
        {"Med/RegistryLookup", false}, {"Med/RegistryCard", false},  {"Med/CardIssue", false},
        {"Med/UserAdd", false},        {"med/userupdate", false},    {"Med/UserDelete", true},
        {"Med/Changes", true},         {"/Med/Essentials/", true},   {"Other/Path", false},
    };
    for (const auto& [path, expected] : retryable)
        EXPECT_EQ(ApiClient::_retryable(path), expected) << path.toStdString();

    using R = ApiClient::Resend;
    // Each entry is a path, the record's id and the expected rule. For ServiceSave and
    // InsCompanySave the id decides: "0" stands for a new record and gives UnsentOnly, while "12"
    // or "3" names a stored one and gives ByPath. The claim operations ClaimCreate, ClaimReject
    // and ClaimAct give UnsentOnly whatever the id. ClaimPay is ByPath even with an empty id; its
    // form carries a payId that identifies the payment.
    const QList<std::tuple<QString, QString, R>> resend = {
        {"Med/ClaimCreate", "", R::UnsentOnly},
        {"med/claimreject", "9", R::UnsentOnly},
        {"Med/ClaimAct", "4", R::UnsentOnly},
        {"Med/ServiceSave", "0", R::UnsentOnly},
        {"Med/ServiceSave", "", R::UnsentOnly},
        {"Med/ServiceSave", "12", R::ByPath},
        {"Med/InsCompanySave", "0", R::UnsentOnly},
        {"Med/InsCompanySave", "3", R::ByPath},
        {"Med/ClaimPay", "", R::ByPath},
        {"Med/VisitPay", "", R::ByPath},
    };
    for (const auto& [path, id, expected] : resend)
        EXPECT_EQ(ApiClient::resendFor(path, id), expected) << path.toStdString() << " " << id.toStdString();
}

TEST_F(ApiClientTest, APathWithSlashesIsRetryable) {
    signIn();
    server.inject("Med/Essentials", fault(Kind::Drop));
    EXPECT_TRUE(as<NetFault>(failureOf(ApiClient::postForm("/Med/Essentials/"))));
    // Sent once and repeated twice, by the client or by Qt on its own.
    EXPECT_EQ(server.count("Med/Essentials"), 3);
    // The log has an entry for each request the client sent itself. A request that Qt sent again
    // on its own reaches the server without one, so two or three entries can both go with three
    // arrivals.
    EXPECT_GE(pathEntries("/Med/Essentials"), 2);
}

TEST_F(ApiClientTest, ARequestWhoseConnectionsCloseAfterReadingArrivesThreeTimesAtMost) {
    // A server that closes each connection after reading the request: whatever Qt sends again on
    // its own counts as one of the two repeats.
    server.inject("Med/Essentials", fault(Kind::Drop));
    // This first round runs without a sign-in, so no connection is open yet when the request is
    // made.
    EXPECT_TRUE(as<NetFault>(failureOf(ApiClient::postForm("Med/Essentials"))));
    EXPECT_EQ(server.count("Med/Essentials"), 3);
    // Again on the connection kept alive from a sign-in, where Qt sends it again on its own.
    signIn();
    // Drops the three arrivals of the first round and the sign-in from the record. The injected
    // fault stays, so the second round meets the same closed connections.
    server.clearLog();
    EXPECT_TRUE(as<NetFault>(failureOf(ApiClient::postForm("Med/Essentials"))));
    EXPECT_EQ(server.count("Med/Essentials"), 3);
}

// Screens wait for it to lift a veil while the server answers: once for each time a request left.
TEST_F(ApiClientTest, EachRequestThatLeftIsToldOnce) {
    signIn();
    int out = 0;
    QObject listening;
    // listening is declared after out and so is destroyed before it, which cuts the connection
    // while the counter still exists.
    QObject::connect(ApiClient::requestOut(), &Notifier::changed, &listening, [&out] { ++out; });
    EXPECT_TRUE(run(ApiClient::postForm("Med/Essentials")).b("ok"));
    EXPECT_EQ(out, 1);
    out = 0;
    server.inject("Med/Essentials", fault(Kind::Drop));
    EXPECT_TRUE(as<NetFault>(failureOf(ApiClient::postForm("Med/Essentials"))));
    // On the connection kept from the sign-in, one of the arrivals is Qt's own repeat, which the
    // client does not announce. Three arrivals therefore go with two notices.
    EXPECT_EQ(out, server.count("Med/Essentials") - 1);
    out = 0;
    // With the address emptied, the request fails before anything leaves, so no notice may be
    // given. A screen that lifted its veil here would be waiting for nothing.
    run(ApiClient::setLocalUrl(QString()));
    EXPECT_TRUE(failureOf(ApiClient::postForm("Med/Essentials")));
    EXPECT_EQ(out, 0);
}

TEST_F(ApiClientTest, APathNeverRepeatedArrivesOnceWhenItsConnectionCloses) {
    signIn();
    int added = 0;
    server.handle("Med/UserAdd", [&added](const ClinicRequest&) {
        ++added;
        return ClinicReply::ok();
    });
    // The handler runs first, so added goes up, and then the connection closes without a reply.
    // This is the case where a repeat would add the user twice.
    server.inject("Med/UserAdd", fault(Kind::CommitThenDrop));
    EXPECT_TRUE(as<NetFault>(failureOf(ApiClient::postForm("Med/UserAdd", {{"userName", "rana"}}))));
    EXPECT_EQ(added, 1);
    EXPECT_EQ(server.count("Med/UserAdd"), 1);
    EXPECT_EQ(pathEntries("/Med/UserAdd"), 1);
}

// Nothing listens on the chosen port, so each attempt is refused at once and the time between log
// entries comes from the client's pauses.
TEST_F(ApiClientTest, ARefusedConnectionIsTriedThreeTimesWithGrowingPausesThenNamedAsNetFault) {
    useServerAt("http://127.0.0.1:" + QString::number(closedPort()));
    const std::exception_ptr failure = failureOf(ApiClient::postForm("Med/Essentials"));
    const NetFault* net = as<NetFault>(failure);
    ASSERT_TRUE(net);
    EXPECT_TRUE(net->message.contains("refused", Qt::CaseInsensitive)) << net->message.toStdString();
    // The text may say that the connection was refused, but must not carry the server's address.
    EXPECT_FALSE(net->message.contains("127.0.0.1")) << net->message.toStdString();
    EXPECT_EQ(NetState::online(), std::optional<bool>(false));

    const QList<NetLogEntry> log = NetLog::snapshot();
    ASSERT_EQ(log.size(), 3);
    for (const NetLogEntry& e : log) {
        EXPECT_TRUE(e.fail);
        // Status 0 means that no HTTP answer came.
        EXPECT_EQ(e.status, 0);
        EXPECT_EQ(e.err.value_or(QString()), Crash::describe(failure));
    }
    // Two pauses separate the three attempts, at least 300 ms and then at least 900 ms. There are
    // lower bounds only, because a busy machine can stretch the gaps.
    EXPECT_GE(log[0].at.msecsTo(log[1].at), 300);
    EXPECT_GE(log[1].at.msecsTo(log[2].at), 900);
}

// A repeat belongs to the server the request was made for. If the address changes during the
// pause, the request ends with a NetFault, so data meant for one server does not reach another.
TEST_F(ApiClientTest, ARequestWaitingToRepeatIsNotSentToAServerChosenMeanwhile) {
    useServerAt("http://127.0.0.1:" + QString::number(closedPort()));
    // The task begins its first attempt right here, before anything waits for it.
    QCoro::Task<Js> asking = ApiClient::postForm("Med/Essentials");
    // One log entry means that the first attempt was refused and the request is now in its pause
    // of at least 300 ms. Changing the address earlier could hit the first attempt instead of the
    // repeat.
    ASSERT_TRUE(testing_support::waitUntil([] { return NetLog::snapshot().size() == 1; }));
    useServerAt(server.baseUrl());
    EXPECT_TRUE(as<NetFault>(failureOf(std::move(asking))));
    EXPECT_EQ(server.count("Med/Essentials"), 0);
    // Still one entry: the repeat was dropped altogether, and was not sent to the old address
    // either.
    EXPECT_EQ(NetLog::snapshot().size(), 1);
}

TEST_F(ApiClientTest, SignInFailsAtTheFirstRefusal) {
    useServerAt("http://127.0.0.1:" + QString::number(closedPort()));
    const std::exception_ptr failure = failureOf(ApiClient::login(clinic, user, password, QString()));
    EXPECT_TRUE(as<NetFault>(failure));
    // One entry, where Med/Essentials leaves three on the same closed port: MedAccount/Login is
    // not a retryable path.
    EXPECT_EQ(pathEntries("/MedAccount/Login"), 1);
}

TEST_F(ApiClientTest, ATimeOutIsNotRetriedAndDescribesAsNetTimeout) {
    signIn();
    ClinicFault slow = fault(Kind::Delay, 1);
    // Ten times the 300 ms that the call below allows, so the time-out comes first.
    slow.delay = std::chrono::milliseconds(3000);
    server.inject("Med/Essentials", slow);
    const std::exception_ptr failure =
        failureOf(ApiClient::postForm("Med/Essentials", {}, std::chrono::milliseconds(300)));
    ASSERT_TRUE(as<NetFault>(failure));
    EXPECT_EQ(Crash::describe(failure), "NET timeout");
    EXPECT_EQ(NetState::online(), std::optional<bool>(false));
    // Waits a full second for a second arrival and expects none. That is longer than the 300 ms
    // minimum pause before a first repeat, so a repeat would most likely show up.
    EXPECT_FALSE(testing_support::waitUntil([&] { return server.count("Med/Essentials") > 1; }, 1000));
    // An ASSERT, because the next line takes the last log entry, and the log must not be empty for
    // that.
    ASSERT_EQ(pathEntries("/Med/Essentials"), 1);
    EXPECT_TRUE(NetLog::snapshot().back().fail);
}

TEST_F(ApiClientTest, WithoutAServerAddressNothingIsSentOrLogged) {
    useServerAt("");
    const std::exception_ptr failure = failureOf(ApiClient::login(clinic, user, password, QString()));
    const NetFault* net = as<NetFault>(failure);
    ASSERT_TRUE(net);
    EXPECT_EQ(net->message, "no server address");
    // The missing address is noticed before an exchange begins, so there is nothing to log.
    EXPECT_TRUE(NetLog::snapshot().isEmpty());
}

TEST_F(ApiClientTest, ABaseAddressThatIsNoUrlFailsWithTheParsersErrorUnlogged) {
    // Broken in two ways: a host name cannot contain a space, and 99999 is above the highest port
    // number, 65535.
    useServerAt("http://clinic srv:99999");
    const std::exception_ptr failure = failureOf(ApiClient::postForm("Med/Essentials"));
    ASSERT_TRUE(failure);
    // The error must not look like something the server said, since no server was asked. Beyond
    // that its type is left open.
    EXPECT_FALSE(as<ServerMessage>(failure));
    EXPECT_TRUE(NetLog::snapshot().isEmpty());
}

// One kind of bad answer on one path, with the number of requests and sign-ins it has to lead to
// and how the call ends for its caller.
struct LostSessionCase {
    const char* name;
    const char* path;
    ClinicFault fault;
    int arrivals;  // requests the server saw
    int relogins;  // "http/relogin" entries and sign-ins
    bool succeeds;
};

TEST_F(ApiClientTest, LostSessionsAndServerFaultsFollowThePathsRule) {
    // The last number in fault() is how many answers it spoils. With Redirect once, the first
    // request gets the 302, the client signs in and the repeat succeeds: 2 arrivals, 1 sign-in.
    // With Redirect twice the repeat gets a 302 as well, and there is no second sign-in: again 2
    // and 1, but the caller gets the exception.
    const QList<LostSessionCase> cases = {
        {"302 then success: one re-login and one repeat", "Med/Essentials", fault(Kind::Redirect, 1), 2, 1,
         true},
        {"a second 302 reaches the caller", "Med/Essentials", fault(Kind::Redirect, 2), 2, 1, false},
        {"HTML page with 200 is a lost session", "Med/Changes", fault(Kind::HtmlOk, 1, "Sign in"), 2, 1,
         true},
        {"no re-login on MedAccount paths", "MedAccount/Ping", fault(Kind::Redirect, 1), 1, 0, false},
        {"HTML 500 on a path never repeated fails at once", "Med/UserAdd", fault(Kind::HtmlError, 1, "Oops"),
         1, 0, false},
        {"HTML 500 on a retryable path: re-login and repeat", "Med/Changes",
         fault(Kind::HtmlError, 1, "Oops"), 2, 1, true},
    };
    for (const LostSessionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh session. The records are cleared after this sign-in, so
        // that its own requests are not counted.
        signIn();
        server.clearFaults();
        server.clearLog();
        NetLog::clear();
        // Once the fault is used up the path answers ok, whatever its fields. Without this,
        // Med/UserAdd called with an empty form might be refused for reasons that have nothing to
        // do with the case.
        server.handle(c.path, [](const ClinicRequest&) { return ClinicReply::ok(); });
        // The path no longer checks the session, so a loss of session can come from the injected
        // fault alone.
        server.setNeedsSession(c.path, false);
        ApiClient::setReloginHook(signInAgain);
        server.inject(c.path, c.fault);
        // Taken after signIn(), so the difference below counts just the sign-ins made by the hook.
        const int loginsBefore = server.logins();
        const std::exception_ptr failure = failureOf(ApiClient::postForm(c.path));
        EXPECT_EQ(!failure, c.succeeds);
        EXPECT_EQ(server.count(c.path), c.arrivals);
        EXPECT_EQ(server.logins() - loginsBefore, c.relogins);
        EXPECT_EQ(pathEntries("http/relogin"), c.relogins);
        if (!c.succeeds) {
            // The exception follows the last answer: an HTML page with an error status gives
            // ServerFaultException, a redirect gives SessionLostException. Each failing case has
            // to give one and not the other.
            const bool serverFault = c.fault.kind == Kind::HtmlError;
            EXPECT_EQ(as<ServerFaultException>(failure) != nullptr, serverFault);
            EXPECT_EQ(as<SessionLostException>(failure) != nullptr, !serverFault);
        }
    }
}

TEST_F(ApiClientTest, AnHtmlErrorPageIsLoggedAsFailedWithItsTitle) {
    signIn();
    // The title has spaces at both ends and a line break inside. The log entry below drops the
    // outer spaces and keeps the break as it is.
    server.inject("Med/UserAdd", fault(Kind::HtmlError, 1, "  Service\n Unavailable ", 503));
    const std::exception_ptr failure = failureOf(ApiClient::postForm("Med/UserAdd"));
    const ServerFaultException* serverFault = as<ServerFaultException>(failure);
    ASSERT_TRUE(serverFault);
    EXPECT_EQ(serverFault->status, 503);
    const NetLogEntry entry = NetLog::snapshot().back();
    EXPECT_TRUE(entry.fail);
    EXPECT_EQ(entry.status, 503);
    EXPECT_EQ(entry.err.value_or(QString()), "HTTP 503 html: Service\n Unavailable");
    // An error page is still an answer, so the server counts as reachable although the entry is
    // marked as failed.
    EXPECT_EQ(NetState::online(), std::optional<bool>(true));
}

TEST_F(ApiClientTest, AJsonErrorBodyIsCutTo300Characters) {
    signIn();
    // With the two quotes of a JSON string around it, this makes a body of exactly 1000
    // characters. The exception keeps the first 300: the opening quote and 299 letters.
    const QString text(998, u'e');
    server.inject("Med/Essentials", fault(Kind::JsonError, 1, text, 404));
    const std::exception_ptr failure = failureOf(ApiClient::postForm("Med/Essentials"));
    const HttpStatusException* status = as<HttpStatusException>(failure);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->status, 404);
    const QString body = u'"' + text + u'"';
    ASSERT_EQ(body.size(), 1000);
    EXPECT_EQ(status->body, body.left(300));
    EXPECT_EQ(server.count("Med/Essentials"), 1);
    // An error status with a JSON body is a proper answer from the server, so the entry is not
    // marked as failed, unlike the HTML page in the test above.
    EXPECT_FALSE(NetLog::snapshot().back().fail);
}

TEST_F(ApiClientTest, TwoXxBodiesDecodeToAnObjectOrFailAsNoJson) {
    signIn();
    QByteArray body;
    // The handler holds body by reference, so each assignment below changes what the next request
    // gets.
    server.handle("Med/Odd", [&body](const ClinicRequest&) {
        ClinicReply reply;
        reply.body = body;
        return reply;
    });
    // An empty body, blanks, a list and a bare number all become an empty object. The caller can
    // then look for fields without checking the type first.
    for (const QByteArray& empty :
         {QByteArray(""), QByteArray(" \n "), QByteArray("[1,2]"), QByteArray("5")}) {
        body = empty;
        const Js reply = run(ApiClient::postForm("Med/Odd"));
        EXPECT_TRUE(reply.raw().empty()) << empty.toStdString();
    }
    body = "ok: yes";
    const std::exception_ptr failure = failureOf(ApiClient::postForm("Med/Odd"));
    EXPECT_TRUE(as<nlohmann::json::parse_error>(failure));
    // Four requests from the loop and one for the text that is no JSON: the parse error did not
    // cause a repeat.
    EXPECT_EQ(server.count("Med/Odd"), 5);
    EXPECT_FALSE(NetLog::snapshot().back().fail);

    // A refusal is returned like other replies and not thrown. Without a message field, message()
    // is empty.
    body = "{\"ok\":false}";
    const Js refused = run(ApiClient::postForm("Med/Odd"));
    EXPECT_FALSE(refused.b("ok"));
    EXPECT_FALSE(refused.message());
}

TEST_F(ApiClientTest, ABodyThatIsNotUtf8IsABadBody) {
    signIn();
    server.handle("Med/Bytes", [](const ClinicRequest&) {
        ClinicReply reply;
        // The bytes FF and FE cannot occur in UTF-8, although the JSON around them is well formed.
        reply.body = QByteArray("{\"ok\":\"\xff\xfe\"}");
        return reply;
    });
    const std::exception_ptr failure = failureOf(ApiClient::postForm("Med/Bytes"));
    const NetFault* net = as<NetFault>(failure);
    ASSERT_TRUE(net);
    EXPECT_EQ(net->message, "bad body");
    // Marked as failed, while valid text that is no JSON, in the test above, is not.
    EXPECT_TRUE(NetLog::snapshot().back().fail);
}

TEST_F(ApiClientTest, TwoRequestsLosingTheSessionShareOneSignIn) {
    signIn();
    ApiClient::setReloginHook(signInAgain);
    // The client still believes it is signed in; both requests below learn of the loss from their
    // answers.
    server.invalidateSessions();
    // A slow sign-in makes sure the second loss is seen while the first re-login is under way.
    ClinicFault slowSignIn = fault(Kind::Delay, 1);
    slowSignIn.delay = std::chrono::milliseconds(400);
    server.inject("MedAccount/Login", slowSignIn);
    const int loginsBefore = server.logins();
    auto both = []() -> QCoro::Task<int> {
        // Both requests are started before either is awaited. Awaiting the first straight away
        // would renew the session before the second was sent, and nothing would be shared.
        auto first = ApiClient::postForm("Med/Essentials");
        auto second = ApiClient::postForm("Med/Essentials");
        const Js a = co_await first;
        const Js b = co_await second;
        co_return int(a.b("ok")) + int(b.b("ok"));
    };
    EXPECT_EQ(run(both()), 2);
    EXPECT_EQ(server.logins() - loginsBefore, 1);
    EXPECT_EQ(pathEntries("http/relogin"), 1);
    // Two requests, each sent once with the lost session and once after the shared sign-in.
    EXPECT_EQ(server.count("Med/Essentials"), 4);
}

TEST_F(ApiClientTest, ARequestThatStartedBeforeAnotherSignInRepeatsWithoutSigningIn) {
    signIn();
    ApiClient::setReloginHook(signInAgain);
    server.invalidateSessions();
    ClinicFault slow = fault(Kind::Delay, 1);
    // Sets the order of events: the request leaves at 0 ms with the old session, the sign-in
    // starts at about 150 ms, and the refusal arrives at about 600 ms, when a newer session is
    // already there.
    slow.delay = std::chrono::milliseconds(600);
    server.inject("Med/Essentials", slow);
    const int loginsBefore = server.logins();
    auto racing = []() -> QCoro::Task<bool> {
        auto asking = ApiClient::postForm("Med/Essentials");
        auto pausing = QCoro::sleepFor(std::chrono::milliseconds(150));
        co_await pausing;
        auto signingIn = signInAgain();
        co_await signingIn;
        const Js reply = co_await asking;
        co_return reply.b("ok");
    };
    EXPECT_TRUE(run(racing()));
    // The one sign-in is the test's own. The client sees that the session was renewed after its
    // request began and just repeats it, so no http/relogin entry appears.
    EXPECT_EQ(server.logins() - loginsBefore, 1);
    EXPECT_EQ(pathEntries("http/relogin"), 0);
    EXPECT_EQ(server.count("Med/Essentials"), 2);
}

// There is no sign-in here, so Med/Essentials answers with a lost session each time. If the
// session cannot be renewed, the caller has to get that loss and the request must not be repeated.
TEST_F(ApiClientTest, AFailedReloginLeavesTheLostSessionToTheCaller) {
    const QList<std::pair<const char*, ApiClient::ReloginHook>> hooks = {
        {"no hook", nullptr},
        {"hook yields false", []() -> QCoro::Task<bool> { co_return false; }},
        {"hook fails",
         []() -> QCoro::Task<bool> {
             throw std::runtime_error("saved credential unreadable");
             // Not reached, but without a co_return the lambda would be a plain function and the
             // exception would leave the call itself and not travel in the task.
             co_return true;
         }},
    };
    for (const auto& [name, hook] : hooks) {
        SCOPED_TRACE(name);
        server.clearLog();
        ApiClient::setReloginHook(hook);
        const std::exception_ptr failure = failureOf(ApiClient::postForm("Med/Essentials"));
        // The hook's own runtime_error must not replace the lost session: the caller gets the same
        // exception for all three hooks.
        EXPECT_TRUE(as<SessionLostException>(failure));
        EXPECT_EQ(server.count("Med/Essentials"), 1);
    }
}

TEST_F(ApiClientTest, TheOnlineStateFollowsTheLastExchange) {
    signIn();
    EXPECT_EQ(NetState::online(), std::optional<bool>(true));
    int changes = 0;
    QObject::connect(NetState::changed(), &Notifier::changed, NetState::changed(), [&] { ++changes; });
    run(ApiClient::postForm("Med/Essentials"));
    // The state was already online after the sign-in, so another success gives no notice. Notices
    // mark a change of state, not an exchange.
    EXPECT_EQ(changes, 0);
    useServerAt("http://127.0.0.1:" + QString::number(closedPort()));
    failureOf(ApiClient::login(clinic, user, password, QString()));
    EXPECT_EQ(NetState::online(), std::optional<bool>(false));
    EXPECT_EQ(changes, 1);
    // The lambda refers to the local changes counter and the notifier outlives this test, so a
    // connection left in place would write to a variable that is gone.
    QObject::disconnect(NetState::changed(), nullptr, NetState::changed(), nullptr);
}

TEST_F(ApiClientTest, AQuietContextLogsOnlyTheFirstFailure) {
    signIn();
    NetLog::clear();
    // The client remembers that a quiet failure has been logged. Without this reset, one from an
    // earlier test could hide the failure expected here.
    NetLog::clearQuietFail();
    const AsyncContext quiet{true, false};
    run(ApiClient::postForm("Med/Essentials", {}, {}, quiet));
    EXPECT_TRUE(NetLog::snapshot().isEmpty());
    // The -1 keeps the fault for both calls below, so the second fails just like the first and is
    // left out of the log for being quiet.
    server.inject("Med/UserAdd", fault(Kind::HtmlError, -1, "Down"));
    failureOf(ApiClient::postForm("Med/UserAdd", {}, {}, quiet));
    failureOf(ApiClient::postForm("Med/UserAdd", {}, {}, quiet));
    ASSERT_EQ(NetLog::snapshot().size(), 1);
    EXPECT_EQ(NetLog::snapshot().at(0).path, "/Med/UserAdd");
    // Forgets the failure again, so that the next quiet failure in another test is logged as a
    // first one.
    NetLog::clearQuietFail();
}

}  // namespace
