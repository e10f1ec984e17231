// What the administration screens tell of one exchange with the server, and the change step that
// sends, settles an accepted reply and words what went wrong.
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <functional>
#include <optional>
#include <stdexcept>

#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "net/server_message.h"
#include "support/async.h"
#include "ui/parts/request_outcome.h"

namespace {

const Js kAccepted(OJson{{"ok", true}});
const Js kRefusedWithMessage(OJson{{"ok", false}, {"message", "Name taken"}});
// An empty message counts as no words at all: this reply is told with the general error text, just
// like a missing reply.
const Js kRefusedBare(OJson{{"ok", false}, {"message", ""}});

std::exception_ptr netFailure() {
    return std::make_exception_ptr(NetFault(QStringLiteral("connection refused")));
}
// Each call makes a new exception, yet Crash::describe gives comparable text for two of them. The
// words must stay equal to those thrown while settling below, since the expected text comes from
// here.
std::exception_ptr otherFailure() {
    return std::make_exception_ptr(std::runtime_error("disk full"));
}

}  // namespace

// The network row pairs a failure with an accepted reply to pin the order: the failure is told
// even though the reply alone would tell nothing.
TEST(AdminStepOutcome, TellsTheFailureFirstThenTheRefusalElseNothing) {
    struct Case {
        const char* name;
        std::exception_ptr failure;
        std::optional<Js> reply;
        std::optional<QString> told;
    };
    const Case cases[] = {
        {"accepted", nullptr, kAccepted, std::nullopt},
        {"refused with the server's words", nullptr, kRefusedWithMessage, QStringLiteral("Name taken")},
        {"refused without words", nullptr, kRefusedBare, L::t(QStringLiteral("error"))},
        {"no reply at all", nullptr, std::nullopt, L::t(QStringLiteral("error"))},
        {"network failure after an accepted reply", netFailure(), kAccepted,
         L::t(QStringLiteral("ins.online"))},
        {"other failure", otherFailure(), std::nullopt, Crash::describe(otherFailure())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last argument is the text key for a network failure only; the other failure is
        // worded by Crash::describe.
        EXPECT_EQ(request_outcome::outcomeText(c.failure, c.reply, QStringLiteral("ins.online")), c.told);
    }
}

TEST(AdminStepSendChange, SettlesOnlyAnAcceptedReplyAndWordsEveryOtherEnd) {
    struct Case {
        const char* name;
        std::function<QCoro::Task<Js>()> job;
        bool settleThrows;
        bool settled;
        std::optional<QString> told;
    };
    // A coroutine lambda reads its captures through the closure, so the closure holding the reply
    // must live until the co_return.
    const auto answering = [](Js reply) { return [reply]() -> QCoro::Task<Js> { co_return reply; }; };
    const Case cases[] = {
        {"accepted", answering(kAccepted), false, true, std::nullopt},
        {"refused", answering(kRefusedWithMessage), false, false, QStringLiteral("Name taken")},
        {"server unreachable",
         []() -> QCoro::Task<Js> {
             throw NetFault(QStringLiteral("connection refused"));
             // Never reached, but a co_return makes the lambda a coroutine, so the fault is raised
             // inside the task.
             co_return Js();
         },
         false, false, L::t(QStringLiteral("mat.online"))},
        {"settling the accepted reply fails", answering(kAccepted), true, true,
         Crash::describe(otherFailure())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool settled = false;
        const bool settleThrows = c.settleThrows;
        const std::optional<QString> told = testing_support::run(
            request_outcome::sendChange(c.job, {}, [&settled, settleThrows](Js reply) -> QCoro::Task<> {
                EXPECT_TRUE(request_outcome::accepted(reply));
                // Set before the throw, so the last case can expect both a settled reply and a
                // told failure.
                settled = true;
                if (settleThrows) throw std::runtime_error("disk full");
                co_return;
            }));
        EXPECT_EQ(settled, c.settled);
        EXPECT_EQ(told, c.told);
    }
}
