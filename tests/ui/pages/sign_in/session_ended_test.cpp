// When the server refuses the saved password in the background check after an offline sign-in,
// every screen gives way to the sign-in page, which shows the server's reason.
#include <gtest/gtest.h>

#include "main.h"
#include "ui/pages/sign_in/entry_fixture.h"
#include "ui/pages/sign_in/login_page.h"

using testing_support::run;
using testing_support::waitUntil;

namespace {

class SessionEndedTest : public EntryScreenTest {};

TEST_F(SessionEndedTest, ARefusedBackgroundCheckOpensTheSignInPageWithTheReason) {
    signedInOnceAsOmar();
    const SavedCred omar = *saved();
    run(app::appInit());  // installs the application's hooks
    nav->replaceAll(new QWidget);
    // The password was changed on another device since.
    server.inject("MedAccount/Login", {ClinicFault::Kind::Refuse, "Password changed", true, 0, {}, -1});
    const SignInResult r = run(SignIn::offline(omar));
    ASSERT_EQ(r.outcome, SignInOutcome::ok);
    SignIn::verifyInBackground(omar);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<LoginPage*>(nav->top()) != nullptr; }, 20000));
    auto* page = qobject_cast<LoginPage*>(nav->top());
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_FALSE(AppSession::hasSession());
    ASSERT_TRUE(waitUntil([&] { return page->appeared() && !page->busy(); }, 15000));
    EXPECT_EQ(page->errorText().value_or(QString()), "Password changed");
    EXPECT_EQ(find<ShadeBox>("login-user")->text(), "omar");
    png("login-session-ended");
}

}  // namespace
