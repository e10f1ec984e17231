// Large reply bodies (decoded on a worker thread) end exactly as small ones do: the same value or
// failure, and the same network-log entry.
#include <nlohmann/json.hpp>

#include "api_client_fixture.h"
#include "core/log/crash.h"

using namespace api_client_test;
using testing_support::ClinicReply;
using testing_support::ClinicRequest;
using testing_support::run;

namespace {

// Object and Empty return a value; each of the other endings throws its own kind of exception.
enum class Ends { Object, Empty, NoJson, LostSession, BadBody, ServerFault, HttpStatus };

struct ReplyCase {
    const char* name;
    int status;
    QByteArray body;
    Ends ends;
};

// Spaces after the body, enough to take it past the size decoded away from the UI thread.
QByteArray padded(const QByteArray& body, bool large) {
    // JSON allows white space after the value, so the padding changes the size and not the
    // meaning. The padding alone is as long as the threshold, so even the shortest body reaches
    // it.
    return large ? body + QByteArray(ApiClient::decodeAwayFrom, ' ') : body;
}

TEST_F(ApiClientTest, ALargeReplyEndsAsTheSameReplySmallDoes) {
    signIn();
    const std::vector<ReplyCase> cases{
        {"object", 200, QByteArray(R"({"ok":true,"Name":"محمد","n":5.0,"rows":[{"Id":"a"}]})"), Ends::Object},
        {"only spaces", 200, QByteArray(" \n "), Ends::Empty},
        {"a list", 200, QByteArray("[1,2]"), Ends::Empty},
        {"no JSON", 200, QByteArray("ok: yes"), Ends::NoJson},
        {"a sign-in page", 200, QByteArray("<html><title>Login</title></html>"), Ends::LostSession},
        {"not UTF-8", 200, QByteArray("{\"ok\":\"\xff\xfe\"}"), Ends::BadBody},
        {"an error page", 503, QByteArray("<html><title> Down </title></html>"), Ends::ServerFault},
        {"a JSON error", 404, QByteArray(R"({"message":"no such thing"})"), Ends::HttpStatus},
    };
    // The handler holds this by reference, so filling it again changes the next reply without a
    // new handler. It has to outlive all the calls made in the loops.
    ClinicReply answer;
    server.handle("Med/Odd", [&answer](const ClinicRequest&) { return answer; });
    for (const ReplyCase& c : cases) {
        for (const bool large : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (large ? " (large)" : " (small)"));
            answer = ClinicReply();
            answer.status = c.status;
            answer.body = padded(c.body, large);
            // Makes sure the body falls on the intended side of the threshold; otherwise both
            // rounds could take the same route and the comparison would prove nothing.
            ASSERT_EQ(answer.body.size() >= ApiClient::decodeAwayFrom, large);
            // Removes the entries of the sign-in and of earlier rounds, so that the count below
            // covers this call alone.
            NetLog::clear();
            std::optional<Js> value;
            std::exception_ptr failure;
            try {
                value = run(ApiClient::postForm("Med/Odd"));
            } catch (...) {
                failure = std::current_exception();
            }
            // A bad body counts as a failed transfer, which this path repeats twice.
            ASSERT_EQ(NetLog::snapshot().size(), c.ends == Ends::BadBody ? 3u : 1u);
            // The last entry is the final attempt's, the one whose failure reached the caller.
            const NetLogEntry entry = NetLog::snapshot().back();
            EXPECT_EQ(entry.status, c.status);
            // The failure mark isn't the same as an exception. A lost session, text that isn't
            // JSON and a 404 all throw, yet their entries aren't marked as failed.
            const bool failedEntry = c.ends == Ends::BadBody || c.ends == Ends::ServerFault;
            EXPECT_EQ(entry.fail, failedEntry);
            // The log counts UTF-16 units of the decoded text, not bytes: "محمد" adds four, though
            // it takes eight bytes. The padding is counted as well. A bad body is left out because
            // it can't be decoded.
            if (c.ends != Ends::BadBody) EXPECT_EQ(entry.chars, QString::fromUtf8(answer.body).size());
            switch (c.ends) {
                case Ends::Object:
                    ASSERT_TRUE(value);
                    // Compared with the body before padding, so both sizes must give the same
                    // value.
                    EXPECT_EQ(value->raw(), OJson::parse(c.body.toStdString()));
                    // The body says "Name" and "n" while the test asks for "name" and "N": members
                    // are found whatever their case. The number keeps its decimal when read as
                    // text.
                    EXPECT_EQ(value->s("name"), QStringLiteral("محمد"));
                    EXPECT_EQ(value->s("N"), "5.0");
                    break;
                case Ends::Empty:
                    ASSERT_TRUE(value);
                    // Both blank text and a list at the top level end as an empty value and not as
                    // an error.
                    EXPECT_TRUE(value->raw().empty());
                    break;
                case Ends::NoJson:
                    EXPECT_TRUE(as<nlohmann::json::parse_error>(failure));
                    break;
                case Ends::LostSession:
                    EXPECT_TRUE(as<SessionLostException>(failure));
                    break;
                case Ends::BadBody: {
                    const NetFault* net = as<NetFault>(failure);
                    ASSERT_TRUE(net);
                    EXPECT_EQ(net->message, "bad body");
                    EXPECT_EQ(entry.err.value_or(QString()), Crash::describe(failure));
                    break;
                }
                case Ends::ServerFault: {
                    const ServerFaultException* fault = as<ServerFaultException>(failure);
                    ASSERT_TRUE(fault);
                    EXPECT_EQ(fault->status, 503);
                    // The title in the page is " Down ", so the log must show it trimmed.
                    EXPECT_EQ(entry.err.value_or(QString()), "HTTP 503 html: Down");
                    break;
                }
                case Ends::HttpStatus: {
                    const HttpStatusException* status = as<HttpStatusException>(failure);
                    ASSERT_TRUE(status);
                    EXPECT_EQ(status->status, 404);
                    // The exception keeps at most 300 characters. The small body has 27 and is
                    // kept whole; the large one is cut within its padding.
                    EXPECT_EQ(status->body, QString::fromUtf8(answer.body).left(300));
                    break;
                }
            }
        }
    }
}

}  // namespace
