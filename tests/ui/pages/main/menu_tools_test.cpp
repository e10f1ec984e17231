// The main menu's entries of the statistics, the clinic's devices and the two logs: each under its
// own rights rule, and each opening its own screen.
#include "data/local/app_session.h"
#include "ui/pages/equipment/devices_page.h"
#include "ui/pages/logs/net_log_page.h"
#include "ui/pages/logs/sync_log_page.h"
#include "ui/pages/main/main_menu.h"
#include "ui/pages/main/main_page_fixture.h"
#include "ui/pages/stats/stats_page.h"

namespace {

using testing_support::run;
using testing_support::waitUntil;

// Serves only as a filter, so other menu entries can come and go without affecting these tests,
// and the order written here has no effect on the results.
const QStringList kToolEntries{QStringLiteral("med.stTitle"), QStringLiteral("dev.title"),
                               QStringLiteral("med.mnSyncLog"), QStringLiteral("med.mnNetLog")};

// Adds to the shared page fixture a filtered view of the menu and a way to change single fields of
// the session's data.
class MenuTools : public MainPageTest {
  protected:
    // The tool entries the menu offers now, in the menu's order.
    QStringList toolEntries() {
        QStringList keys;
        for (const MenuEntry& e : page_->menuEntries())
            if (kToolEntries.contains(e.key)) keys << e.key;
        return keys;
    }
    // Works on a copy and stores it back, so the fields that the edit leaves alone keep their
    // current values.
    static void editMed(const std::function<void(MedEssentials&)>& edit) {
        MedEssentials med = AppSession::med();
        edit(med);
        AppSession::setMed(med);
    }
};

TEST_F(MenuTools, EachEntryFollowsItsRightsRule) {
    main_screens::provideBuiltIns();
    openPage(800);
    struct Case {
        const char* name;
        std::function<void()> set;
        QStringList expected;
    };
    // Statistics need both the right with value 8 and an active clinic: 1 | 2 | 4 hides the entry,
    // 8 alone shows it, and clinic state 0 hides it again. Devices ignore those rights but need an
    // administrator. The two logs remain even during a pending registration, and only demo removes
    // them.
    const std::vector<Case> cases{
        {"administrator of an active clinic",
         [] {},
         {"med.stTitle", "dev.title", "med.mnSyncLog", "med.mnNetLog"}},
        {"rights without statistics",
         [] { editMed([](MedEssentials& m) { m.rights = 1 | 2 | 4; }); },
         {"dev.title", "med.mnSyncLog", "med.mnNetLog"}},
        {"rights with statistics only",
         [] { editMed([](MedEssentials& m) { m.rights = 8; }); },
         {"med.stTitle", "dev.title", "med.mnSyncLog", "med.mnNetLog"}},
        {"clinic not active yet",
         [] { editMed([](MedEssentials& m) { m.clinic.state = 0; }); },
         {"dev.title", "med.mnSyncLog", "med.mnNetLog"}},
        {"not an administrator",
         [] { notAdministrator(); },
         {"med.stTitle", "med.mnSyncLog", "med.mnNetLog"}},
        {"registration under review",
         [] { AppSession::setPendingReg(true); },
         {"med.mnSyncLog", "med.mnNetLog"}},
        {"demo", [] { AppSession::setDemo(true); }, {}},
    };
    // Both are saved before the first case because the cases alter the session in different
    // places. Restoring everything after each one keeps the order of the cases from mattering.
    const MedEssentials kept = AppSession::med();
    const std::optional<Js> keptLogin = AppSession::snapshot();
    for (const Case& c : cases) {
        c.set();
        // The page stays open throughout; the menu is asked for its entries again after each
        // change to the session.
        EXPECT_EQ(toolEntries(), c.expected) << c.name;
        AppSession::setPendingReg(false);
        AppSession::setDemo(false);
        AppSession::setSnapshot(keptLogin);
        AppSession::setMed(kept);
    }
}

TEST_F(MenuTools, EachEntryOpensItsScreenAndTheMenuPageReturnsWhenItCloses) {
    main_screens::provideBuiltIns();
    MainPage* page = openPage(800);
    // Each screen is recognised by its class. qobject_cast gives null for any other widget, and
    // for a null pointer, so the wait simply goes on until the right one is on top.
    const std::vector<std::pair<QString, std::function<bool(QWidget*)>>> cases{
        {QStringLiteral("med.stTitle"), [](QWidget* w) { return qobject_cast<StatsPage*>(w) != nullptr; }},
        {QStringLiteral("dev.title"), [](QWidget* w) { return qobject_cast<DevicesPage*>(w) != nullptr; }},
        {QStringLiteral("med.mnSyncLog"),
         [](QWidget* w) { return qobject_cast<SyncLogPage*>(w) != nullptr; }},
        {QStringLiteral("med.mnNetLog"), [](QWidget* w) { return qobject_cast<NetLogPage*>(w) != nullptr; }},
    };
    for (const auto& [key, isScreen] : cases) {
        // The list is held in a variable because the iterator found below points into it and is
        // used for the rest of the pass.
        const QList<MenuEntry> entries = page->menuEntries();
        const auto entry =
            std::find_if(entries.begin(), entries.end(), [&](const MenuEntry& e) { return e.key == key; });
        ASSERT_NE(entry, entries.end()) << key.toStdString();
        // The screen appears before run() is called, so the action is already under way here. Its
        // result is kept and only run to its end after the pop, once the screen it opened has
        // closed.
        auto opening = entry->action();
        ASSERT_TRUE(waitUntil([&] { return isScreen(nav_->top()); })) << key.toStdString();
        // Read while the screen is still on top, so that reloads from before this point do not
        // count. The final check asks for a higher number, not for exactly one reload.
        const int gen = page->generation();
        nav_->pop();
        ASSERT_TRUE(waitUntil([&] { return nav_->top() == page; })) << key.toStdString();
        run(std::move(opening));
        settle();
        EXPECT_GT(page->generation(), gen)
            << key.toStdString() << ": the page reloads when the screen closes";
    }
}

}  // namespace
