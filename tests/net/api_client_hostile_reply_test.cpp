// Replies a hostile or broken server may send: nested without end, far too long, never ending, or
// carrying megabytes where a short text belongs. Each fails its request without crashing, without
// holding the UI thread and without a long text travelling on.
#include <QElapsedTimer>
#include <QTimer>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>

#include "api_client_fixture.h"
#include "core/async/settled.h"
#include "core/log/crash.h"
#include "core/text/outside_text.h"

using namespace api_client_test;
using testing_support::ClinicFault;
using testing_support::ClinicReply;
using testing_support::ClinicRequest;
using testing_support::run;

namespace {

// Qt hands the bytes of a reply to the thread that asked, about 10 ms per megabyte here: the bodies
// are kept to 1 MB so that what the client then does with them is what the beat measures.
constexpr qint64 bigBody = 1024 * 1024;

// The longest the UI thread may work at a stretch. The sanitizers' build runs unoptimised with a
// check on every memory access, several times slower at every step: it gets a wider bound, so it
// still finds a reply handled on the UI thread in full.
#if defined(__SANITIZE_ADDRESS__)
constexpr double uiStretchMs = 400;
#else
constexpr double uiStretchMs = 50;
#endif

// The UI thread's own time between two beats of a timer on it: the longest it worked without
// turning its event loop. Its processor time, not the wall clock, so that a busy machine taking the
// processor away counts for nothing.
class UiBeat {
  public:
    UiBeat() {
        ticks_.setTimerType(Qt::PreciseTimer);
        ticks_.setInterval(2);
        QObject::connect(&ticks_, &QTimer::timeout, [this] { tick(); });
        last_ = threadMs();
        ticks_.start();
    }
    double longestGapMs() {
        tick();
        return longest_;
    }

  private:
    static double threadMs() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
    }
    void tick() {
        const double now = threadMs();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    }
    QTimer ticks_;
    double last_ = 0;
    double longest_ = 0;
};

// The request's failure described as the sync screens describe it, or the refusal's message; both
// are made on the event loop so that the beat sees them.
struct Ended {
    std::exception_ptr failure;
    bool refused = false;
    QString described;
};
QCoro::Task<Ended> askAndDescribe(QString path) {
    Ended ended;
    auto asking = settle(ApiClient::postForm(path));
    Settled<Js> answered = co_await asking;
    ended.failure = answered.failure;
    if (answered) {
        ended.refused = !answered.value->b("ok");
        ended.described = answered.value->message().value_or(QString());
    } else {
        ended.described = Crash::describe(ended.failure);
    }
    co_return ended;
}

std::string deepNest(int depth, const std::string& open) {
    std::string text = R"({"ok":true,"patients":)";
    text.reserve(text.size() + open.size() * static_cast<size_t>(depth));
    for (int i = 0; i < depth; ++i) text += open;
    return text;
}

TEST_F(ApiClientTest, AReplyNestedWithoutEndIsRefusedAsNotJson) {
    signIn();
    const std::vector<std::pair<const char*, std::string>> cases{
        {"lists, large", deepNest(200000, "[")},
        {"objects, large", deepNest(200000, R"({"a":)")},
        {"lists and objects, large", deepNest(100000, R"([{"a":)")},
        // Under the size decoded on a worker: on the UI thread, where a deep copy would fail as well.
        {"lists, small", deepNest(20000, "[")},
        {"lists, closed", deepNest(200000, "[") + std::string(200000, ']') + "}"},
    };
    QByteArray body;
    server.handle("Med/Deep", [&body](const ClinicRequest&) {
        ClinicReply reply;
        reply.body = body;
        return reply;
    });
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        body = QByteArray::fromStdString(text);
        const std::exception_ptr failure = failureOf(ApiClient::postForm("Med/Deep"));
        const auto* parse = as<nlohmann::json::parse_error>(failure);
        ASSERT_TRUE(parse);
        EXPECT_NE(std::string(parse->what()).find("nested deeper than"), std::string::npos) << parse->what();
        EXPECT_EQ(server.count("Med/Deep"), 1);
        server.clearLog();
    }
}

TEST_F(ApiClientTest, NoReplyHoldsTheUiThreadOrCarriesALongText) {
    signIn();
    struct Case {
        const char* name;
        std::function<void()> arm;
    };
    ClinicReply answer;
    server.handle("Med/Odd", [&answer](const ClinicRequest&) { return answer; });
    const auto answering = [&answer](int status, QByteArray body) {
        return [&answer, status, body] {
            answer = ClinicReply();
            answer.status = status;
            answer.body = body;
        };
    };
    const auto streaming = [this](QString head, qint64 bytes) {
        return [this, head, bytes] {
            ClinicFault f = fault(ClinicFault::Kind::StreamBody, 1, head);
            f.bytes = bytes;
            server.inject("Med/Odd", f);
        };
    };
    const std::vector<Case> cases{
        {"an unclosed string of 1 MB", streaming(QStringLiteral(R"({"ok":")"), bigBody)},
        {"a number of 1 MB", answering(200, "[" + QByteArray(bigBody, '7') + "]")},
        {"50 MB announced", streaming(QStringLiteral("not JSON "), 50 * 1024 * 1024)},
        {"an error page of 1 MB", answering(500, "<html><title>" + QByteArray(bigBody, 'x'))},
        {"an error text of 1 MB", answering(404, QByteArray(bigBody, 'x'))},
        {"a refusal of 1 MB",
         answering(200, R"({"ok":false,"message":")" + QByteArray(bigBody, 'x') + "\"}")},
        {"a nest of 200,000 lists", answering(200, QByteArray::fromStdString(deepNest(200000, "[")))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arm();
        NetLog::clear();
        UiBeat beat;
        const Ended ended = run(askAndDescribe(QStringLiteral("Med/Odd")));
        const double gap = beat.longestGapMs();
        ASSERT_TRUE(ended.failure || ended.refused);
        EXPECT_LT(gap, uiStretchMs);
        EXPECT_FALSE(ended.described.isEmpty());
        EXPECT_LE(ended.described.size(), Crash::maxDescribed);
        if (ended.failure) {
            try {
                std::rethrow_exception(ended.failure);
            } catch (const HttpStatusException& status) {
                EXPECT_LE(status.body.size(), outside_text::maxChars);
            } catch (const std::exception& e) {
                EXPECT_LE(std::strlen(e.what()), static_cast<size_t>(outside_text::maxChars) + 100);
            }
        }
        for (const NetLogEntry& entry : NetLog::snapshot())
            EXPECT_LE(entry.err.value_or(QString()).size(), Crash::maxDescribed);
        server.clearFaults();
    }
}

// The limit lowered to 2 MiB for a test, and put back after it.
class ReplyLimit {
  public:
    ReplyLimit() { ApiClient::_replyLimit = 2 * 1024 * 1024; }
    ~ReplyLimit() { ApiClient::_replyLimit = ApiClient::maxReplyBytes; }
};

TEST_F(ApiClientTest, AReplyPastTheLimitIsAbortedAndFailsWithItsOwnText) {
    EXPECT_EQ(ApiClient::_replyLimit, 32 * 1024 * 1024);
    signIn();
    const ReplyLimit limit;
    const std::vector<std::pair<const char*, qint64>> cases{
        {"a body that never ends", -1},
        {"a body announced one byte too long", ApiClient::_replyLimit + 1},
        {"a body announced far too long", qint64(1) << 40},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        ClinicFault endless = fault(ClinicFault::Kind::StreamBody, 1, QStringLiteral(R"({"ok":true,"x":")"));
        endless.bytes = bytes;
        server.inject("Med/Changes", endless);
        QElapsedTimer clock;
        clock.start();
        const std::exception_ptr failure = failureOf(ApiClient::postForm("Med/Changes"));
        const NetFault* net = as<NetFault>(failure);
        ASSERT_TRUE(net);
        EXPECT_EQ(net->message, "reply too large");
        EXPECT_EQ(Crash::describe(failure), "NET reply too large");
        // Ended by the limit, long before the 60 s deadline that would end it otherwise.
        EXPECT_LT(clock.elapsed(), 20000);
        // The client read no faster than it kept to its limit: the sender, which never pauses, got
        // no further than the limit and what the sockets between them buffer.
        if (bytes < 0) EXPECT_LT(server.streamedBytes(), ApiClient::_replyLimit + 32 * 1024 * 1024);
        // Asking again would bring the same reply.
        EXPECT_EQ(server.count("Med/Changes"), 1);
        const NetLogEntry entry = NetLog::snapshot().back();
        EXPECT_TRUE(entry.fail);
        EXPECT_EQ(entry.err.value_or(QString()), "NET reply too large");
        server.clearLog();
    }
}

TEST_F(ApiClientTest, AReplyOfExactlyTheLimitIsRead) {
    signIn();
    const QByteArray head = R"({"ok":true})";
    for (const bool lowered : {true, false}) {
        SCOPED_TRACE(lowered ? "the lowered limit" : "the limit in force");
        std::optional<ReplyLimit> limit;
        if (lowered) limit.emplace();
        ClinicFault full = fault(ClinicFault::Kind::StreamBody, 1, QString::fromLatin1(head));
        full.bytes = ApiClient::_replyLimit;
        server.inject("Med/Changes", full);
        const Js reply = run(ApiClient::postForm("Med/Changes"));
        EXPECT_TRUE(reply.b("ok"));
        EXPECT_EQ(NetLog::snapshot().back().chars, ApiClient::_replyLimit);
    }
}

}  // namespace
