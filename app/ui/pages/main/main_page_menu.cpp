// MainPage: the menu (one table of entries, each with the rule that shows it and what it runs) and
// the account actions it runs itself.
#include "core/l10n/l10n.h"
#include "data/local/app_session.h"
#include "nuv_ui/cards/cat_icon.h"
#include "session/creds.h"
#include "session/demo/demo.h"
#include "session/onboard.h"
#include "session/sign_in.h"
#include "sync/sync_service.h"
#include "ui/nav/dialogs.h"
#include "ui/nav/nav.h"
#include "ui/pages/main/main_icons.h"
#include "ui/pages/main/main_page.h"
#include "ui/pages/main/main_quick.h"
#include "ui/pages/main/main_rules.h"
#include "ui/pages/main/main_screens.h"
#include "ui/pages/start_page.h"

namespace {

// One row of the menu: shown while the rule holds and, for a screen, while it is provided.
struct MainMenuDef {
    // The localisation key of the label, translated only when the menu is shown.
    QString key;
    // Asked each time the entries are built, so a row follows the current session and rights.
    std::function<bool()> shown;
    QString screen;  // opened through `_open`; empty for an action
    // Handed to the screen when it is made; empty for screens that need none.
    QVariantMap args;
    QString action;  // a provided action, or one the page runs itself ("quick", "switch", "join", "signOut")
};

// The order here is the order on screen. The rules are plain synchronous functions, so whether a
// registration is stored, which takes a wait to find out, is passed in by `_menu`.
QList<MainMenuDef> mainMenuTable(bool registrationStored) {
    // The helpers read the session when they are called, not when the table is built. The rows
    // capture them by value, so a rule stays usable after this function has returned.
    const auto med = [] { return AppSession::med(); };
    const auto demo = [] { return AppSession::demo(); };
    const auto pending = [] { return AppSession::pendingReg(); };
    const auto always = [] { return true; };
    const auto notD = [=] { return !demo(); };
    // For rows that need a real, approved account; rows with `notD` alone also show while a
    // registration is pending.
    const auto notDP = [=] { return !demo() && !pending(); };
    // clang-format off
    return {
        {QStringLiteral("qk.toQuick"), always, {}, {}, QStringLiteral("quick")},
        {QStringLiteral("theme.title"), always, main_screens::theme, {}, {}},
        {QStringLiteral("qk.way"), always, main_screens::mode, {}, {}},
        {QStringLiteral("demo.tryAs"), demo, {}, {}, QStringLiteral("demoRole")},
        {QStringLiteral("demo.register"), [=] { return demo() && main_screens::has(main_screens::registration); }, {}, {},
         QStringLiteral("register")},
        {QStringLiteral("demo.exit"), demo, {}, {}, QStringLiteral("demoExit")},
        {QStringLiteral("sw.title"), notDP, main_screens::accounts, {{QStringLiteral("showAll"), false}}, {}},
        {QStringLiteral("fu.title"), [=] { return notD() && main_rules::seesClinical(med()); }, main_screens::followUps, {}, {}},
        {QStringLiteral("cash.title"),
         [=] { return notDP() && med().clinic.state > 0 && med().canBill() && med().serverBuild > 10; }, main_screens::cash, {}, {}},
        {QStringLiteral("med.stTitle"), [=] { return notDP() && med().clinic.state > 0 && med().canStats(); }, main_screens::stats,
         {}, {}},
        {QStringLiteral("clm.title"), [=] { return notDP() && med().canClaims(demo()); }, main_screens::claims, {}, {}},
        {QStringLiteral("join.menu"), [=] { return notD() && !med().clinic.joinCode.isEmpty(); }, {}, {}, QStringLiteral("join")},
        {QStringLiteral("reg.details"), [=] { return notD() && pending() && registrationStored && main_screens::has(main_screens::registration); }, {},
         {}, QStringLiteral("editReg")},
        {QStringLiteral("med.mnApply"), notDP, main_screens::doctorApply, {}, {}},
        {QStringLiteral("pic.mine"), [=] { return notDP() && med().clinic.state > 0 && med().picsSent; }, {}, {},
         QStringLiteral("myPicture")},
        {QStringLiteral("med.mnPrinters"), always, main_screens::settings, {}, {}},
        {QStringLiteral("mat.title"), [=] { return notDP() && med().medical() && med().doctor.isDoctor; }, main_screens::materials,
         {}, {}},
        {QStringLiteral("users.title"), [=] { return notDP() && AppSession::isAdmin() && med().clinic.state > 0; },
         main_screens::users, {}, {}},
        {QStringLiteral("dev.title"), [=] { return notDP() && AppSession::isAdmin(); }, main_screens::devices, {}, {}},
        {QStringLiteral("dept.title"), [=] { return notDP() && AppSession::isAdmin(); }, main_screens::depts, {}, {}},
        {QStringLiteral("lab.listTitle"), [=] { return notDP() && AppSession::isAdmin() && med().labKnown(); }, main_screens::labs,
         {}, {}},
        {QStringLiteral("srv.title"), [=] { return notDP() && AppSession::isAdmin() && med().serverBuild > 10; },
         main_screens::services, {}, {}},
        {QStringLiteral("ins.companies"),
         [=] { return notDP() && AppSession::isAdmin() && med().insOn && med().serverBuild > 14; }, main_screens::insCompanies, {},
         {}},
        {QStringLiteral("med.mnPending"), notD, main_screens::pending, {}, {}},
        {QStringLiteral("med.mnSyncLog"), notD, main_screens::syncLog, {}, {}},
        {QStringLiteral("med.mnNetLog"), notD, main_screens::netLog, {}, {}},
        {QStringLiteral("rep.title"), notD, {}, {}, QStringLiteral("dataRepair")},
        {QStringLiteral("pin.change"), notD, {}, {}, QStringLiteral("changePin")},
        {QStringLiteral("acct.signOut"), notD, {}, {}, QStringLiteral("signOut")},
    };
    // clang-format on
}

}  // namespace

// Turns the table into runnable entries. A row passes its own rule first, then must have something
// to run: a provided screen, an action of this page or a provided action. Rows that fail are left
// out, not shown disabled.
QList<MenuEntry> MainPage::menuEntries(bool registrationStored) {
    QList<MenuEntry> out;
    // Actions with a branch below. Listing them here exempts them from the `hasAction` test, so a
    // new one needs both a name here and a branch, or it falls through to `main_screens::run`.
    const QSet<QString> ownActions{QStringLiteral("quick"),    QStringLiteral("join"),
                                   QStringLiteral("signOut"),  QStringLiteral("demoRole"),
                                   QStringLiteral("demoExit"), QStringLiteral("register"),
                                   QStringLiteral("editReg")};
    for (const MainMenuDef& def : mainMenuTable(registrationStored)) {
        if (!def.shown()) continue;
        // The entries are run after a wait on the sheet, when the page may be gone, so they hold a
        // guarded pointer and test it first.
        QPointer<MainPage> self(this);
        if (!def.screen.isEmpty()) {
            if (!main_screens::has(def.screen)) continue;
            // Copied because `def` refers to an element of a temporary table that ends with the
            // loop, while the entry lives on.
            const QString screen = def.screen;
            const QVariantMap args = def.args;
            const QString key = def.key;
            // The row stays visible for users who are not administrators, but it explains who may
            // open the settings instead of opening them.
            if (screen == main_screens::settings && !AppSession::isAdmin()) {
                out.append({key, [self, key]() -> QCoro::Task<> {
                                if (!self) co_return;
                                QCoro::Task<> telling =
                                    dialogs::alert(self, L::t(key), L::t(QStringLiteral("set.adminOnly")));
                                co_await telling;
                            }});
                continue;
            }
            out.append({key, [self, screen, args]() -> QCoro::Task<> {
                            if (!self) co_return;
                            // The screen is made when the entry is chosen, not when the menu is
                            // built, so listing the menu creates no widgets.
                            QWidget* page = main_screens::make(screen, args);
                            if (!page) co_return;
                            QCoro::Task<> opening = self->_open(page);
                            co_await opening;
                        }});
            continue;
        }
        // An action that neither the page nor `main_screens` can run would be a row without
        // effect, so it is dropped.
        if (!ownActions.contains(def.action) && !main_screens::hasAction(def.action)) continue;
        if (def.action == QLatin1String("quick")) {
            // The label names the mode the user would switch to, so the key in the table is
            // replaced while the quick home is on. The mode is read again when the entry runs; the
            // page is not needed for it.
            out.append({main_quick::on() ? QStringLiteral("qk.toFull") : QStringLiteral("qk.toQuick"),
                        []() { return main_quick::set(!main_quick::on()); }});
        } else if (def.action == QLatin1String("join")) {
            // Taken when the menu is built, so the code shown is the one that made the row appear.
            const QString code = AppSession::med().clinic.joinCode;
            out.append({def.key, [self, code]() -> QCoro::Task<> {
                            if (!self) co_return;
                            QCoro::Task<> showing = self->_showJoinCode(code);
                            co_await showing;
                        }});
        } else if (def.action == QLatin1String("demoRole")) {
            out.append({def.key, [self]() -> QCoro::Task<> {
                            if (!self) co_return;
                            QCoro::Task<> choosing = self->_demoRole();
                            co_await choosing;
                        }});
        } else if (def.action == QLatin1String("register") || def.action == QLatin1String("editReg")) {
            // The same flows as the banner's buttons.
            const QString action = def.action;
            out.append({def.key, [self, action]() -> QCoro::Task<> {
                            if (!self) co_return;
                            QCoro::Task<> registering = self->_bannerAction(action);
                            co_await registering;
                        }});
        } else if (def.action == QLatin1String("demoExit")) {
            out.append({def.key, [self]() -> QCoro::Task<> {
                            if (!self) co_return;
                            QCoro::Task<> leaving = self->_exitDemo();
                            co_await leaving;
                        }});
        } else if (def.action == QLatin1String("signOut")) {
            out.append({def.key, [self]() -> QCoro::Task<> {
                            if (!self) co_return;
                            QCoro::Task<> leaving = self->_signOut();
                            co_await leaving;
                        }});
        } else {
            const QString action = def.action;
            out.append({def.key, [self, action]() -> QCoro::Task<> {
                            if (!self) co_return;
                            QCoro::Task<bool> running = main_screens::run(action, self);
                            // The result tells whether something changed. The page is tested again
                            // after this wait, because the action may have outlasted it.
                            const bool changed = co_await running;
                            // The picture editor's change shows in the band at once.
                            if (self && changed && action == QLatin1String("myPicture")) self->rebuild();
                        }});
        }
    }
    return out;
}

// Builds the entries, shows their labels and runs the chosen one, all within one coroutine.
QCoro::Task<> MainPage::_menu() {
    QPointer<MainPage> self(this);
    bool stored = false;
    // The stored registration matters only to the row for editing it, which needs a pending
    // registration; other sessions skip the read.
    if (AppSession::pendingReg()) {
        QCoro::Task<std::optional<OnboardState>> reading = Onboard::get();
        stored = (co_await reading).has_value();
        if (!self) co_return;
    }
    const QList<MenuEntry> entries = menuEntries(stored);
    QStringList labels;
    // One label per entry in the same order, so the chosen position can index `entries` directly.
    // Filtering must happen before this point.
    for (const MenuEntry& e : entries) labels << L::t(e.key);
    QCoro::Task<std::optional<int>> asking =
        dialogs::actionSheet(this, L::t(QStringLiteral("med.menu")), labels);
    const std::optional<int> chosen = co_await asking;
    // No choice, or a position outside the list, runs nothing. With 12 entries only 0 to 11 pass.
    if (!self || !chosen || *chosen < 0 || *chosen >= entries.size()) co_return;
    // The action is a lambda coroutine whose captures live in the function object, not in the
    // coroutine's own frame. `entries` must therefore outlive the wait below; running the action
    // without awaiting it here would leave the captures dangling.
    QCoro::Task<> running = entries[*chosen].action();
    co_await running;
}

// Refuses while changes wait to be sent, then asks, signs out and replaces the whole stack.
QCoro::Task<> MainPage::_signOut() {
    QPointer<MainPage> self(this);
    // The count is refreshed first, since the decision below rests on it and an older figure could
    // miss work just queued.
    QCoro::Task<> counting = SyncService::refreshPending();
    co_await counting;
    if (!self) co_return;
    const qint64 pending = SyncService::pendingCount();
    // One waiting item is enough to stop. With 3 pending, the user is told the number and stays
    // signed in; there is no way round it from this dialog.
    if (pending >= 1) {
        QCoro::Task<> telling = dialogs::alert(this, L::t(QStringLiteral("acct.signOut")),
                                               L::f(QStringLiteral("acct.signOutPending"), {pending}));
        co_await telling;
        co_return;
    }
    QCoro::Task<bool> asking =
        dialogs::confirm(this, L::t(QStringLiteral("acct.signOut")),
                         L::f(QStringLiteral("acct.signOutAsk"), {AppSession::userDisplay()}));
    if (!co_await asking) co_return;
    // From the confirmation on, the sign-out does not depend on the page, so `self` is tested
    // again only before navigating.
    QCoro::Task<bool> signingOut = SignIn::signOut();
    co_await signingOut;
    // Read after the sign-out, so the choice below reflects the accounts that are still remembered
    // then.
    QCoro::Task<QList<SavedCred>> reading = Accounts::all();
    const QList<SavedCred> remembered = co_await reading;
    if (!self) co_return;
    Nav* nav = nav::appNav();
    if (!nav) co_return;
    QWidget* next = nullptr;
    // Remembered accounts lead to the account list with `showAll` true, unlike the menu's row,
    // which passes false.
    if (!remembered.isEmpty())
        next = main_screens::make(main_screens::accounts, {{QStringLiteral("showAll"), true}});
    // Reached with no remembered account, and also when the accounts screen is not provided and
    // `make` gave null.
    if (!next) next = main_screens::make(main_screens::signIn);
    // Without the sign-in screen the start page routes afresh from the cleared session.
    nav->replaceAll(next ? next : new StartPage);
}

// Asks first, then leaves the demo before navigating, so that the next screen already meets the
// cleared session.
QCoro::Task<> MainPage::_exitDemo() {
    QPointer<MainPage> self(this);
    QCoro::Task<bool> asking =
        dialogs::confirm(this, L::t(QStringLiteral("demo.exit")), L::t(QStringLiteral("demo.exitAsk")));
    if (!co_await asking) co_return;
    QCoro::Task<> leaving = Demo::leave();
    co_await leaving;
    if (!self) co_return;
    // The start page routes a cleared session to the welcome page.
    QWidget* next = main_screens::make(main_screens::welcome);
    if (Nav* nav = nav::appNav()) nav->replaceAll(next ? next : new StartPage);
}

// Lets the demo user pick another role and starts over with a fresh page under it.
QCoro::Task<> MainPage::_demoRole() {
    QPointer<MainPage> self(this);
    struct Role {
        // Used three ways: as the end of the label key, to mark the current role and as the value
        // given to `Demo::setRole`.
        QString id;
        int icon;
        int tone;
    };
    const QList<Role> roles{{QStringLiteral("doctor"), main_icons::doctor, 1},
                            {QStringLiteral("reception"), main_icons::reception, 0},
                            {QStringLiteral("staff"), main_icons::staff, 3},
                            {QStringLiteral("manager"), main_icons::manager, 9}};
    QStringList labels;
    dialogs::SheetOptions options;
    // Labels, icons and the selected position are filled in the same pass, so one index means the
    // same role in all of them. For the second role the label key is "demo.role.reception".
    for (int i = 0; i < roles.size(); ++i) {
        labels << L::t(QStringLiteral("demo.role.") + roles[i].id);
        options.leading << new CatIcon(roles[i].icon, roles[i].tone, 32, 10, 18, false);
        if (roles[i].id == Demo::role()) options.selected = i;
    }
    QCoro::Task<std::optional<int>> asking =
        dialogs::actionSheet(this, L::t(QStringLiteral("demo.tryAs")), labels, options);
    const std::optional<int> chosen = co_await asking;
    if (!self || !chosen || *chosen < 0 || *chosen >= roles.size()) co_return;
    // Picking the current role again changes nothing, so the page is not thrown away for it.
    if (roles[*chosen].id == Demo::role()) co_return;
    QCoro::Task<> switching = Demo::setRole(roles[*chosen].id);
    co_await switching;
    if (!self) co_return;
    // A new page instead of a rebuild: figures and lists loaded under the former role are members
    // of this one and would otherwise carry over.
    if (Nav* nav = nav::appNav()) nav->replaceAll(new MainPage);
}

// The page goes through `_open`, so on return the data is refreshed only if the owner is still the
// same; after a switch this page leaves things alone.
QCoro::Task<> MainPage::_switchUsers() {
    QWidget* page = main_screens::make(main_screens::accounts, {{QStringLiteral("showAll"), false}});
    if (!page) co_return;
    QCoro::Task<> opening = _open(page);
    co_await opening;
}

// The code comes by value, so it stays valid in the coroutine while the dialog is open.
QCoro::Task<> MainPage::_showJoinCode(QString code) {
    QPointer<MainPage> self(this);
    // Formatted once, so the dialog and the shared text show the code in the same form.
    const QString shown = Onboard::formatCode(code);
    dialogs::ConfirmOptions options;
    // The confirm dialog serves as a message with an extra button: yes shares the code, no merely
    // closes it.
    options.yes = L::t(QStringLiteral("join.share"));
    options.no = L::t(QStringLiteral("ok"));
    QCoro::Task<bool> asking = dialogs::confirm(this, L::t(QStringLiteral("join.title")),
                                                L::f(QStringLiteral("join.msg"), {shown}), options);
    // The wait is evaluated first, so the test of `self` describes the page after the dialog has
    // closed. The order must stay, because `this` is handed to the share action next.
    if (!co_await asking || !self) co_return;
    // Sharing is an action provided from outside the page. Its result is not used, as nothing on
    // this page depends on it.
    QCoro::Task<bool> sharing =
        main_screens::run(QStringLiteral("share"), this,
                          {{QStringLiteral("text"),
                            L::f(QStringLiteral("join.shareText"), {AppSession::med().clinic.name, shown})},
                           {QStringLiteral("title"), L::t(QStringLiteral("join.title"))}});
    co_await sharing;
}
