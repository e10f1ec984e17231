/*
 * Tests the open and closed states of a group without any card. A section's state is what was set
 * during this visit, else what is stored, else the default passed to isOpen(). That call also
 * registers the section, and allOpen() and setAll() work on the registered ones. Changes reach
 * Prefs only after load(), and a fresh group of the same name plays a later visit.
 */
#include <gtest/gtest.h>

#include "core/env/prefs.h"
#include "support/async.h"
#include "ui/parts/fold_group.h"

using testing_support::run;

namespace {

TEST(FoldGroup, StatesAreRememberedPerDeviceUnderTheirKey) {
    {
        FoldGroup g("settings");
        EXPECT_EQ(g.key("printers"), "fold.settings.printers");
        g.setOpen("printers", false);  // before load: shown, not stored
        EXPECT_FALSE(g.isOpen("printers", true));
        run(g.load());
        g.setOpen("fonts", false);
    }
    Prefs* prefs = run(Prefs::instance());
    EXPECT_FALSE(prefs->contains("fold.settings.printers"));
    EXPECT_EQ(prefs->getBool("fold.settings.fonts"), std::optional<bool>(false));

    FoldGroup again("settings");
    run(again.load());
    EXPECT_FALSE(again.isOpen("fonts", true));
    // Nothing was stored for this section, so the default passed in decides.
    EXPECT_TRUE(again.isOpen("printers", true));
}

TEST(FoldGroup, RevealOpensForThisPageOnly) {
    FoldGroup g("patient");
    run(g.load());
    g.setOpen("ids", false);
    FoldGroup page("patient");
    run(page.load());
    int notices = 0;
    // Connected after load(), so only the notice from reveal() is counted.
    QObject::connect(&page, &FoldGroup::changed, [&] { ++notices; });
    page.reveal("ids");
    EXPECT_TRUE(page.isOpen("ids", false));
    EXPECT_EQ(notices, 1);
    FoldGroup later("patient");
    run(later.load());
    // The default passed is open, so a closed answer can only come from the store.
    EXPECT_FALSE(later.isOpen("ids", true));
}

// An empty group counts as all open. Otherwise at least half must be open: two of four is enough,
// one of three is not.
TEST(FoldGroupAllOpen, HalfOpenCountsAsAllOpen) {
    FoldGroup none(QStringLiteral("t-none"));
    EXPECT_TRUE(none.allOpen());

    FoldGroup four(QStringLiteral("t-four"));
    four.isOpen("a", true);
    four.isOpen("b", true);
    four.isOpen("c", false);
    four.isOpen("d", false);
    EXPECT_TRUE(four.allOpen());

    FoldGroup three(QStringLiteral("t-three"));
    three.isOpen("a", true);
    three.isOpen("b", false);
    three.isOpen("c", false);
    EXPECT_FALSE(three.allOpen());
}

TEST(FoldGroupAllOpen, StoredBeatsDefaultAndThisVisitBeatsStored) {
    FoldGroup first(QStringLiteral("t-order"));
    run(first.load());
    first.setOpen("x", false);
    FoldGroup second(QStringLiteral("t-order"));
    run(second.load());
    EXPECT_FALSE(second.isOpen("x", true));
    second.setOpen("x", true, false);
    // Asked with the opposite default, so the open answer must come from this visit's change.
    EXPECT_TRUE(second.isOpen("x", false));
    Prefs* prefs = run(Prefs::instance());
    EXPECT_EQ(prefs->getBool(QStringLiteral("fold.t-order.x")), std::optional<bool>(false));
}

TEST(FoldGroupAllOpen, SameSectionOfTwoScreensHasTwoKeys) {
    FoldGroup visit(QStringLiteral("visit"));
    FoldGroup ticket(QStringLiteral("ticket"));
    run(visit.load());
    run(ticket.load());
    visit.setOpen("devices", false);
    ticket.setOpen("devices", true);
    Prefs* prefs = run(Prefs::instance());
    EXPECT_EQ(prefs->getBool(QStringLiteral("fold.visit.devices")), std::optional<bool>(false));
    EXPECT_EQ(prefs->getBool(QStringLiteral("fold.ticket.devices")), std::optional<bool>(true));
}

TEST(FoldGroupAllOpen, SetAllCoversOnlyRegisteredSections) {
    FoldGroup g(QStringLiteral("t-later"));
    // Registers the section; setAll() would otherwise not reach it.
    g.isOpen("built", false);
    g.setAll(true);
    EXPECT_TRUE(g.isOpen("built", false));
    // A section built after the press keeps its own default; the override answers allOpen alone.
    EXPECT_FALSE(g.isOpen("later", false));
    EXPECT_TRUE(g.allOpen());
}

}  // namespace
