/*
 * Sets AppSession's static state through its setters and checks what the getters make of it: the
 * sign-in reply, the rights, the scope and the mode flags. That state outlives a test, so TearDown
 * clears it. clear leaves the scope alone, so a test that depends on the scope has to set it
 * itself.
 */
#include <gtest/gtest.h>

#include "core/l10n/l10n.h"
#include "data/local/app_session.h"

namespace {

class AppSessionTest : public ::testing::Test {
  protected:
    void TearDown() override { AppSession::clear(); }
    static void signIn(const char* reply) { AppSession::setSnapshot(Js(OJson::parse(reply))); }
};

TEST_F(AppSessionTest, NoSnapshot) {
    AppSession::clear();
    EXPECT_EQ(AppSession::userDisplay(), "");
    EXPECT_EQ(AppSession::userName(), "");
    EXPECT_FALSE(AppSession::isAdmin());
    EXPECT_FALSE(AppSession::onlineOnly());
    EXPECT_FALSE(AppSession::hasSession());
    EXPECT_FALSE(AppSession::localOnlyReason().has_value());
}

TEST_F(AppSessionTest, SnapshotReads) {
    // The empty name makes userDisplay fall back to userName, and a work mode given as the text
    // "1" counts as online only.
    signIn(R"({"ok": true, "user": {"name": "", "userName": "omar", "isAdmin": false, "WorkMode": "1"}})");
    EXPECT_TRUE(AppSession::hasSession());
    EXPECT_EQ(AppSession::userDisplay(), "omar");
    EXPECT_TRUE(AppSession::onlineOnly());
    EXPECT_FALSE(AppSession::isAdmin());
    MedEssentials med;
    // The snapshot still says isAdmin false, so the rights alone are enough to make the user an
    // admin.
    med.admin = true;
    AppSession::setMed(med);
    EXPECT_TRUE(AppSession::isAdmin());
    signIn(
        R"({"ok": true, "user": {"name": "Dr Omar", "userName": "omar", "isAdmin": true, "workMode": 2}})");
    EXPECT_EQ(AppSession::userDisplay(), "Dr Omar");
    EXPECT_FALSE(AppSession::onlineOnly());
}

TEST_F(AppSessionTest, HasSessionNeedsOkTrue) {
    // Only the JSON value true counts: a missing ok, the number 1 and the text "true" all leave
    // the user without a session.
    for (const char* reply : {R"({"user": {}})", R"({"ok": 1})", R"({"ok": "true"})", R"({"ok": false})"}) {
        signIn(reply);
        EXPECT_FALSE(AppSession::hasSession()) << reply;
    }
}

TEST_F(AppSessionTest, ScopesAndReasons) {
    AppSession::setScope("demo:demo");
    // The clinic is the part before the colon; a scope without a colon is the clinic as a whole.
    EXPECT_EQ(AppSession::clinicScope(), "demo");
    AppSession::setScope("clinic1");
    EXPECT_EQ(AppSession::clinicScope(), "clinic1");
    AppSession::setPendingReg(true);
    EXPECT_EQ(AppSession::localOnlyReason().value(), L::t("reg.noServerYet"));
    // The pending registration is still set, so this shows that the demo reason wins when both
    // apply.
    AppSession::setDemo(true);
    EXPECT_EQ(AppSession::localOnlyReason().value(), L::t("demo.noServer"));
}

TEST_F(AppSessionTest, ClearKeepsScope) {
    signIn(R"({"ok": true, "user": {"userName": "u1"}})");
    AppSession::setScope("clinic1:u1");
    AppSession::setOffline(true);
    AppSession::setVerifying(true);
    AppSession::setPendingReg(true);
    AppSession::setDemo(true);
    MedEssentials med;
    med.ok = true;
    // 0 differs from the -1 expected after clear, so rights left untouched would show.
    med.rights = 0;
    AppSession::setMed(med);
    AppSession::clear();
    EXPECT_FALSE(AppSession::snapshot().has_value());
    EXPECT_FALSE(AppSession::offline() || AppSession::verifying() || AppSession::pendingReg() ||
                 AppSession::demo());
    EXPECT_FALSE(AppSession::med().ok);
    EXPECT_EQ(AppSession::med().rights, -1);
    EXPECT_EQ(AppSession::scope(), "clinic1:u1");
}

}  // namespace
