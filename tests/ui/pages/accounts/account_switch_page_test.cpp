// The account switch page against the clinic server stand-in: the remembered accounts with what
// waits to upload, a pick that proves the chosen account's PIN and opens it on a new start page,
// and "sign in as another user", which leaves the current account first.
#include <gtest/gtest.h>

#include "core/log/uncaught.h"
#include "core/rules/user_names.h"
#include "data/local/local_store.h"
#include "nuv_ui/controls/busy_ring.h"
#include "nuv_ui/controls/rebuild.h"
#include "ui/nav/pop_guard.h"
#include "ui/pages/accounts/account_switch_page.h"
#include "ui/pages/accounts/account_tile.h"
#include "ui/pages/pin/pin_page.h"
#include "ui/pages/sign_in/entry_fixture.h"
#include "ui/pages/sign_in/login_page.h"
#include "ui/pages/start_page.h"

using testing_support::run;
using testing_support::waitUntil;

namespace {

// Drives the switch page through the navigator. The page getters look only at the top of the
// stack, so they turn null as soon as another page covers or replaces the one they name. Accounts
// are addressed by scope, such as "clinic-a:omar", which is also the tail of a tile's object name.
class AccountSwitchTest : public EntryScreenTest {
  protected:
    AccountSwitchPage* page() const { return qobject_cast<AccountSwitchPage*>(nav->top()); }
    // The page pushed above a root screen, or as the root itself, once its list is read.
    AccountSwitchPage* open(bool showAll) {
        if (showAll) {
            nav->replaceAll(new AccountSwitchPage(true));
        } else {
            nav->replaceAll(new QWidget);
            // The push is spawned, not awaited, so that this helper can go on and wait for the
            // list. The navigator comes in as a parameter because a coroutine copies its
            // parameters into its frame, whereas captures would die with the temporary lambda.
            Uncaught::spawn([](Nav* n) -> QCoro::Task<> {
                QCoro::Task<QVariant> showing = n->push(new AccountSwitchPage(false));
                co_await showing;
            }(nav));
        }
        waitUntil([&] { return page() && page()->accounts().has_value(); });
        return page();
    }
    AccountTile* tile(const QString& scope) const { return find<AccountTile>("sw-" + scope); }
    // Gives an empty string when the tile or its count text is missing, so comparing with ""
    // checks that no count is shown.
    QString pendingOn(const QString& scope) const {
        AccountTile* t = tile(scope);
        auto* text = t ? t->findChild<KitText*>("sw-pending") : nullptr;
        return text ? text->text() : QString();
    }
    bool currentMark(const QString& scope) const {
        AccountTile* t = tile(scope);
        return t && t->findChild<QWidget*>("sw-current");
    }
    // Writes the waiting changes straight into the table, each for its own record: n = 2 gives p0
    // and p1. The rows bypass the sync service, so its count has to be refreshed afterwards.
    void queue(const QString& scope, int n) {
        auto db = run(LocalStore::db());
        for (int i = 0; i < n; ++i)
            run(db->exec(
                "INSERT INTO PendingOp (Scope, Kind, RecordId, PayloadJson, Descr, CreatedAt, Attempts) "
                "VALUES (?, 'patient', ?, '{}', '', '2026-03-01T09:00:00', 0)",
                {scope, QStringLiteral("p%1").arg(i)}));
        run(SyncService::refreshPending());
    }
    PinPage* pinPage() const { return qobject_cast<PinPage*>(nav->top()); }
    // Being on top is not enough: keys are pressed only once the page reports that it has started.
    bool pinShown() {
        return waitUntil([&] { return pinPage() && pinPage()->started(); });
    }
    // The ASSERT macros need a void function, and a failure here leaves only this helper; the
    // calling test runs on.
    void typePin(const QString& pin) {
        for (QChar d : pin) ASSERT_TRUE(press(QStringLiteral("pin-") + d));
        ASSERT_TRUE(press("pin-ok"));
    }
};

TEST_F(AccountSwitchTest, ListsTheAccountsWithWhatWaitsAndMarksTheCurrentOne) {
    signedInOnceAsOmar();  // Omar's database is the open one
    // The noted 9 differs on purpose from the 2 queued rows, so the checks can tell which count a
    // tile shows: 2 while Omar is current, 9 when nobody is.
    run(Accounts::note("clinic-a:omar", std::nullopt, 9));
    queue("clinic-a:omar", 2);
    remember("lina", "pw-lina", "1357");
    run(Accounts::note("clinic-a:lina", QStringLiteral("Lina Saad"), 3));
    SavedCred noClinicName = cred("sami", "pw-sami", "clinic-b");
    noClinicName.storeName = "";
    run(Accounts::put(noClinicName));

    ASSERT_TRUE(open(false));
    ASSERT_EQ(page()->accounts()->size(), 3);
    EXPECT_EQ(page()->currentScope(), "clinic-a:omar");
    EXPECT_TRUE(visible("header-back"));
    // The current account shows the live count, the others their noted one.
    EXPECT_TRUE(currentMark("clinic-a:omar"));
    EXPECT_EQ(pendingOn("clinic-a:omar"), L::f("sw.pending", {2}));
    EXPECT_EQ(tile("clinic-a:omar")->borderColor(), C::accent());
    EXPECT_FALSE(currentMark("clinic-a:lina"));
    EXPECT_EQ(pendingOn("clinic-a:lina"), L::f("sw.pending", {3}));
    EXPECT_EQ(tile("clinic-a:lina")->accessibleName(), "Lina Saad");
    // Nothing was noted for this account, so its tile has no count.
    EXPECT_EQ(pendingOn("clinic-b:sami"), "");
    // Without a clinic name, only the user name in the second line.
    EXPECT_EQ(tile("clinic-b:sami")->findChild<KitText*>("sw-line")->text(), UserNames::isolate("sami"));
    EXPECT_EQ(AccountTile::secondLine(cred("lina", "x")),
              UserNames::isolate("Clinic A") + "  ·  " + UserNames::isolate("lina"));
    png("switch-list");

    // As the root screen: nobody is current, every card its noted count, no way back.
    ASSERT_TRUE(open(true));
    EXPECT_EQ(page()->currentScope(), "");
    EXPECT_FALSE(currentMark("clinic-a:omar"));
    EXPECT_EQ(pendingOn("clinic-a:omar"), L::f("sw.pending", {9}));
    EXPECT_FALSE(visible("header-back"));
    // Neither Escape nor a requested pop may remove the root page, as nothing lies beneath it.
    QTest::keyClick(page(), Qt::Key_Escape);
    run(maybePop(page()));
    EXPECT_TRUE(page());
    EXPECT_EQ(nav->depth(), 1);
}

TEST_F(AccountSwitchTest, TappingTheCurrentAccountGoesBackWithoutAPin) {
    // Saving the credentials makes Omar the current account; remember alone, as used for Lina in
    // other tests, only adds one to the list.
    run(Creds::save(remember("omar", "pw-omar", "2468")));
    ASSERT_TRUE(open(false));
    // The plain root widget plus the pushed page; a drop to 1 below means that the page has
    // closed.
    ASSERT_EQ(nav->depth(), 2);
    ASSERT_TRUE(press("sw-clinic-a:omar"));
    ASSERT_TRUE(waitUntil([&] { return nav->depth() == 1; }));
    EXPECT_FALSE(pinPage());
}

TEST_F(AccountSwitchTest, APickProvesThatAccountsPinThenOpensItOnANewStartPage) {
    run(Creds::save(remember("omar", "pw-omar", "2468")));
    const SavedCred lina = remember("lina", "pw-lina", "1357");
    ASSERT_TRUE(open(false));

    // Going back from the PIN page leaves everything as it was.
    ASSERT_TRUE(press("sw-clinic-a:lina"));
    ASSERT_TRUE(pinShown());
    ASSERT_TRUE(press("pin-leave"));
    ASSERT_TRUE(waitUntil([&] { return page() != nullptr; }));
    // An abandoned PIN must clear the waiting state too, or the page would refuse the next pick.
    EXPECT_FALSE(page()->waiting());
    EXPECT_EQ(saved()->userName, "omar");

    ASSERT_TRUE(press("sw-clinic-a:lina"));
    ASSERT_TRUE(pinShown());
    typePin("1111");  // a wrong PIN keeps the PIN page up
    // The message shows that the wrong attempt has been dealt with, so the digits typed next start
    // a new one.
    ASSERT_TRUE(waitUntil([&] { return pinPage() && !pinPage()->message().isEmpty(); }));
    typePin("1357");
    ASSERT_TRUE(startPageOpened());
    // The start page replaces the whole stack, so there is no way back to the previous account's
    // pages.
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_EQ(saved()->scope(), lina.scope());
    EXPECT_EQ(accounts().first().scope(), lina.scope());  // the newest remembered account
    EXPECT_TRUE(PinLock::unlocked());
}

TEST_F(AccountSwitchTest, SwitchingOnlineWithUnsentChangesUploadsThemFirst) {
    const SignInResult r = run(SignIn::online(cred("omar", "pw-omar")));
    ASSERT_EQ(r.outcome, SignInOutcome::ok);
    settleAfterLogin();
    remember("lina", "pw-lina", "1357");
    queue("clinic-a:omar", 1);
    // Holds the upload's answer for 800 ms, long enough to look at the waiting page before the
    // start page replaces it.
    server.inject("Med/PatientSave",
                  {ClinicFault::Kind::Delay, "", true, 0, std::chrono::milliseconds(800), 1});
    ASSERT_TRUE(open(false));
    ASSERT_TRUE(press("sw-clinic-a:lina"));
    ASSERT_TRUE(pinShown()) << nav->top()->objectName().toStdString() << " " << nav->depth();
    typePin("1357");
    ASSERT_TRUE(waitUntil([&] { return page() && page()->waiting(); }));
    EXPECT_EQ(*page()->waiting(), L::t("sw.uploading"));
    EXPECT_TRUE(visible("busy-veil"));
    EXPECT_EQ(textOf("busy-veil-text"), L::t("sw.uploading"));
    const auto* ring = page()->findChild<BusyRing*>("busy-spinner");
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->size(), QSize(28, 28));
    EXPECT_TRUE(ring->_turning());
    png("switch-uploading");
    // While it waits, cards and "sign in as another user" do nothing and there is no way back.
    EXPECT_FALSE(tappable("sw-add"));
    EXPECT_FALSE(run(page()->allowPop()));
    ASSERT_TRUE(startPageOpened(20000));
    // A lower bound, so a repeated upload request does not fail the test.
    EXPECT_GE(server.count("Med/PatientSave"), 1);
    EXPECT_EQ(saved()->userName, "lina");
}

TEST_F(AccountSwitchTest, SwitchingWithNothingToUploadSaysWhoOpens) {
    run(Creds::save(remember("omar", "pw-omar", "2468")));
    remember("lina", "pw-lina", "1357");
    run(Accounts::note("clinic-a:lina", QStringLiteral("Lina Saad"), std::nullopt));
    ASSERT_TRUE(open(false));
    QString seen;
    ASSERT_TRUE(press("sw-clinic-a:lina"));
    ASSERT_TRUE(pinShown());
    typePin("1357");
    // The condition also samples the waiting text on each poll, keeping the last one seen until
    // the start page or the "routed-main" page is on top.
    ASSERT_TRUE(waitUntil([&] {
        if (page() && page()->waiting()) seen = *page()->waiting();
        return qobject_cast<StartPage*>(nav->top()) != nullptr || nav->top()->objectName() == "routed-main";
    }));
    // The opening text may come and go between two polls, so having seen none is accepted; any
    // text that was seen must carry the noted name, not "lina".
    EXPECT_TRUE(seen.isEmpty() || seen == L::f("sw.opening", {"Lina Saad"})) << seen.toStdString();
}

TEST_F(AccountSwitchTest, SigningInAsAnotherUserLeavesTheCurrentAccountFirst) {
    const SignInResult r = run(SignIn::online(cred("omar", "pw-omar")));
    ASSERT_EQ(r.outcome, SignInOutcome::ok);
    settleAfterLogin();
    // The slow logout keeps the page in its leaving state while the checks below run.
    server.inject("MedAccount/Logout",
                  {ClinicFault::Kind::Delay, "", true, 0, std::chrono::milliseconds(600), 1});
    ASSERT_TRUE(open(false));
    ASSERT_TRUE(press("sw-add"));
    ASSERT_TRUE(waitUntil([&] { return page() && page()->waiting(); }));
    EXPECT_EQ(*page()->waiting(), L::t("sw.leaving"));
    // A tap that got through to the current account would go back to depth 1, so a press may
    // report success as long as the page is still there. The depth is read only after such a
    // press.
    EXPECT_FALSE(press("sw-clinic-a:omar") && nav->depth() == 1);  // covered by the veil
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<LoginPage*>(nav->top()) != nullptr; }, 15000));
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_FALSE(AppSession::hasSession());
    EXPECT_GE(server.count("MedAccount/Logout"), 1);
    // Marked as coming from the switch: the saved user name is not filled in.
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<LoginPage*>(nav->top())->appeared(); }));
    EXPECT_EQ(find<ShadeBox>("login-user")->text(), "");
}

TEST_F(AccountSwitchTest, AFailedLeaveStillOpensTheSignInPage) {
    const SignInResult r = run(SignIn::online(cred("omar", "pw-omar")));
    ASSERT_EQ(r.outcome, SignInOutcome::ok);
    settleAfterLogin();
    // The logout request gets no answer here, yet leaving must not trap the user on this page;
    // only the arrival of the sign-in page is checked.
    server.inject("MedAccount/Logout", {ClinicFault::Kind::Drop, "", true, 0, {}, -1});
    ASSERT_TRUE(open(false));
    ASSERT_TRUE(press("sw-add"));
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<LoginPage*>(nav->top()) != nullptr; }, 15000));
}

TEST_F(AccountSwitchTest, RendersInBothDirections) {
    for (const char* lang : {"en", "ar"}) {
        SCOPED_TRACE(lang);
        useLang(lang);
        window->setLayoutDirection(QGuiApplication::layoutDirection());
        run(Creds::save(remember("omar", "pw-omar", "2468")));
        remember("lina", "pw-lina", "1357");
        run(Accounts::note("clinic-a:lina", QStringLiteral("Lina Saad"), 4));
        // Replaces the whole stack, so the second language starts from a fresh page instead of one
        // built in the first.
        ASSERT_TRUE(open(false));
        const QImage img = png("switch-pushed");
        EXPECT_FALSE(img.isNull());
        // The current mark sits at the end of the reading direction.
        QWidget* mark = tile("clinic-a:omar")->findChild<QWidget*>("sw-current");
        ASSERT_NE(mark, nullptr);
        // Mapped to the window because a widget's own x is relative to its parent, which would say
        // nothing about the side of the screen.
        const int markX = mark->mapTo(window, QPoint()).x();
        // Arabic reads right to left, so its end is the left half; for English it is the right
        // half.
        if (L::isRtl())
            EXPECT_LT(markX, window->width() / 2);
        else
            EXPECT_GT(markX, window->width() / 2);
    }
}

}  // namespace

namespace {

// The page stays open across the change, so its texts must be renewed in place rather than by
// building it again.
TEST_F(AccountSwitchTest, ALanguageChangeRetitlesTheOpenPage) {
    run(Creds::save(remember("omar", "pw-omar", "2468")));
    ASSERT_TRUE(open(false));
    EXPECT_EQ(textOf("header-title"), L::t("sw.title"));
    useLang("fr");
    retranslateAll();
    QApplication::processEvents();
    // The expected text is looked up in French by name. With L::t, a switch that never happened
    // would compare the old title with itself and pass.
    EXPECT_EQ(textOf("header-title"), L::tIn("fr", "sw.title"));
    EXPECT_EQ(find<Btn>("sw-add")->label(), L::tIn("fr", "sw.add"));
    // Relabelling must not lose the page's state: the current account keeps its mark.
    EXPECT_TRUE(currentMark("clinic-a:omar"));
}

}  // namespace
