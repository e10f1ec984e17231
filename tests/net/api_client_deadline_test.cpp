// One deadline bounds the whole exchange: connect, reply headers and body.
#include <QElapsedTimer>
#include <QTimer>

#include "api_client_fixture.h"
#include "core/log/crash.h"
#include "net/net_state.h"

using namespace api_client_test;
using testing_support::ClinicFault;

namespace {

TEST_F(ApiClientTest, AServerThatSendsHeadersThenStallsFailsAtTheDeadline) {
    signIn();
    server.inject("Med/Essentials", fault(ClinicFault::Kind::StallAfterHeaders, 1));
    // Were the body not bounded, the request would end only when the server goes away, with a
    // closed connection instead of a time-out.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [this] { server.stop(); });
    guard.start(8000);
    const std::exception_ptr failure =
        failureOf(ApiClient::postForm("Med/Essentials", {}, std::chrono::milliseconds(700)));
    const NetFault* net = as<NetFault>(failure);
    ASSERT_TRUE(net);
    EXPECT_EQ(net->message, "timeout");
    EXPECT_EQ(Crash::describe(failure), "NET timeout");
    EXPECT_EQ(NetState::online(), std::optional<bool>(false));
    ASSERT_EQ(pathEntries("/Med/Essentials"), 1);
    const NetLogEntry entry = NetLog::snapshot().back();
    EXPECT_TRUE(entry.fail);
    EXPECT_EQ(entry.err.value_or(QString()), "NET timeout");
    // The headers came: their time is the first-byte time, the rest was spent waiting for the body.
    EXPECT_EQ(entry.status, 200);
    EXPECT_GE(entry.ttfbMs + entry.xferMs, 700);
    EXPECT_EQ(server.count("Med/Essentials"), 1);
}

TEST_F(ApiClientTest, ADelayBeforeTheHeadersFailsAtTheDeadlineToo) {
    signIn();
    ClinicFault slow = fault(ClinicFault::Kind::Delay, 1);
    slow.delay = std::chrono::milliseconds(5000);
    server.inject("Med/Changes", slow);
    const std::exception_ptr failure =
        failureOf(ApiClient::postForm("Med/Changes", {}, std::chrono::milliseconds(400)));
    ASSERT_TRUE(as<NetFault>(failure));
    EXPECT_EQ(as<NetFault>(failure)->message, "timeout");
    const NetLogEntry entry = NetLog::snapshot().back();
    EXPECT_EQ(entry.status, 0);
    EXPECT_GE(entry.ttfbMs, 400);
}

TEST_F(ApiClientTest, AServerThatHoldsTheConnectionWithoutAWordIsSilentUntilItAnswersAgain) {
    signIn();
    NetState::setSilent(false);
    server.inject("Med/Essentials", fault(ClinicFault::Kind::Hang, 1));
    QElapsedTimer clock;
    clock.start();
    const std::exception_ptr failure =
        failureOf(ApiClient::postForm("Med/Essentials", {}, std::chrono::milliseconds(600)));
    ASSERT_TRUE(as<NetFault>(failure));
    EXPECT_EQ(as<NetFault>(failure)->message, "timeout");
    EXPECT_GE(clock.elapsed(), 600);
    EXPECT_TRUE(NetState::silent());
    EXPECT_EQ(NetState::online(), std::optional<bool>(false));
    // Only the request the fault held was lost: the next one is answered, and the server speaks again.
    EXPECT_TRUE(testing_support::run(ApiClient::postForm("Med/Essentials", {})).b("ok"));
    EXPECT_FALSE(NetState::silent());

    // A connection cut at once is a server gone, not a silent one.
    server.inject("Med/Essentials", fault(ClinicFault::Kind::Hang, 1));
    failureOf(ApiClient::postForm("Med/Essentials", {}, std::chrono::milliseconds(300)));
    ASSERT_TRUE(NetState::silent());
    server.stop();
    ASSERT_TRUE(as<NetFault>(failureOf(ApiClient::postForm("Med/Essentials", {}))));
    EXPECT_FALSE(NetState::silent());
}

}  // namespace
