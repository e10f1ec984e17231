/*
 * Checks that fold states go to the device's preferences under a key made of the group's and the
 * section's names. Groups of the same name are separate objects over the same stored states, so a
 * fresh one that has been loaded stands for a later visit to the page.
 */
#include <gtest/gtest.h>

#include "../support/async.h"
#include "core/prefs.h"
#include "ui/fold_group.h"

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
    // Closing "printers" before the load left nothing stored, so the default passed in decides.
    EXPECT_TRUE(again.isOpen("printers", true));
}

TEST(FoldGroup, RevealOpensForThisPageOnly) {
    FoldGroup g("patient");
    run(g.load());
    g.setOpen("ids", false);
    FoldGroup page("patient");
    run(page.load());
    int notices = 0;
    QObject::connect(&page, &FoldGroup::changed, [&] { ++notices; });
    // Overrides the stored false without writing to it. The defaults passed below are the opposite
    // of the expected answers, so neither result can come from a default.
    page.reveal("ids");
    EXPECT_TRUE(page.isOpen("ids", false));
    EXPECT_EQ(notices, 1);
    FoldGroup later("patient");
    run(later.load());
    EXPECT_FALSE(later.isOpen("ids", true));
}

}  // namespace
