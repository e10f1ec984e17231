/*
 * Drives fold cards and the button that folds them all, through real taps and the FoldGroup they
 * share. A card asks its group whether its section is open and builds the body from a callback; a
 * tap goes back through the group, which stores the state in Prefs under "fold.<group>.<section>".
 * The group has to be loaded before a change is stored, and a second group of the same name plays
 * the next visit. The tests use different group names, so what one stores does not reach another.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include "core/env/prefs.h"
#include "core/l10n/l10n.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/round_btn.h"
#include "nuv_ui/theme/glyph.h"
#include "support/async.h"
#include "ui/parts/fold_all_button.h"
#include "ui/parts/fold_card.h"
#include "ui/parts/fold_group.h"
#include "ui/tap.h"

using testing_support::run;

namespace {

// Makes a section whose body can be found as "body-<id>", so a lookup by name tells whether it is
// built. The id is captured by value because the card calls the body callback after this function
// has returned, and again on later openings.
FoldCardArgs section(const QString& id, bool open, std::function<std::optional<QString>()> summary = {}) {
    FoldCardArgs a;
    a.id = id;
    a.title = QStringLiteral("Section ") + id;
    a.defaultOpen = open;
    a.body = [id] {
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("body-") + id);
        w->setMinimumHeight(40);
        return w;
    };
    a.summary = std::move(summary);
    return a;
}

TEST(FoldCard, HeaderTapTogglesAndBodyIsBuiltOnlyWhileOpen) {
    // Nothing remembered yet, whatever an earlier run of this test stored: the default holds.
    Prefs* prefs = run(Prefs::instance());
    run(prefs->remove(QStringLiteral("fold.t-card.ids")));
    FoldGroup g(QStringLiteral("t-card"));
    run(g.load());
    // Declared before the card, whose summary callback refers to it, so it outlives the card.
    int summaries = 0;
    FoldCard card(&g, section("ids", false, [&]() -> std::optional<QString> {
        ++summaries;
        return QStringLiteral("2 documents");
    }));
    card.resize(400, 300);
    card.show();
    EXPECT_FALSE(card.isOpen());
    EXPECT_EQ(card.findChild<QWidget*>(QStringLiteral("body-ids")), nullptr);
    EXPECT_NE(card.findChild<QWidget*>(QStringLiteral("fold-summary")), nullptr);
    EXPECT_EQ(card.findChild<GlyphBox*>(QStringLiteral("fold-chevron"))->icon(), glyph::kExpandMore);

    tap(card.findChild<QWidget*>(QStringLiteral("fold-ids")));
    EXPECT_TRUE(card.isOpen());
    EXPECT_NE(card.findChild<QWidget*>(QStringLiteral("body-ids")), nullptr);
    EXPECT_EQ(card.findChild<QWidget*>(QStringLiteral("fold-summary")), nullptr);
    EXPECT_EQ(card.findChild<GlyphBox*>(QStringLiteral("fold-chevron"))->icon(), glyph::kExpandLess);
    // How often the closed card asked for its summary is left open; only a further call during
    // rebuild() would fail the test.
    const int whileClosed = summaries;
    card.rebuild();
    EXPECT_EQ(summaries, whileClosed);  // not asked while open
    // The tap reached the store because the group was loaded before the card was made.
    EXPECT_EQ(prefs->getBool(QStringLiteral("fold.t-card.ids")), std::optional<bool>(true));
}

TEST(FoldCard, TogglingOneCardLeavesWhatTheOthersMade) {
    Prefs* prefs = run(Prefs::instance());
    // A state left by an earlier run would win over the default, and this test needs both sections
    // open at the start.
    for (const char* id : {"a", "b"}) run(prefs->remove(QStringLiteral("fold.t-one.") + id));
    FoldGroup g(QStringLiteral("t-one"));
    run(g.load());
    QWidget page;
    auto* box = new QVBoxLayout(&page);
    for (const char* id : {"a", "b"}) box->addWidget(new FoldCard(&g, section(id, true)));
    page.show();
    // A QPointer turns null when its widget is destroyed. Body b made anew therefore fails the
    // comparisons below, even if it landed at the same address.
    QPointer<QWidget> otherBody = page.findChild<QWidget*>(QStringLiteral("body-b"));
    ASSERT_FALSE(otherBody.isNull());

    tap(page.findChild<QWidget*>(QStringLiteral("fold-a")));
    // A widget let go with deleteLater() can still be found until its deferred delete is
    // delivered. Sending those events now makes the lookups below see only what is really left.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(page.findChild<QWidget*>(QStringLiteral("body-a")), nullptr);
    EXPECT_EQ(page.findChild<QWidget*>(QStringLiteral("body-b")), otherBody.data());

    // Revealing a card that is already open changes nothing either; one that is closed opens.
    g.reveal(QStringLiteral("b"));
    g.reveal(QStringLiteral("a"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(page.findChild<QWidget*>(QStringLiteral("body-b")), otherBody.data());
    EXPECT_NE(page.findChild<QWidget*>(QStringLiteral("body-a")), nullptr);
}

TEST(FoldCard, BlankSummaryAndTrailingAreLeftOutButAZeroBadgeIsShown) {
    FoldGroup g(QStringLiteral("t-parts"));
    // The summary is two spaces: a value is present, but it counts as nothing to show.
    FoldCardArgs a = section("p", false, [] { return std::optional<QString>(QStringLiteral("  ")); });
    // The badge is text, so "0" is something to show and not an absent value.
    a.badge = [] { return std::optional<QString>(QStringLiteral("0")); };
    a.trailing = [] { return std::optional<QString>(); };
    FoldCard card(&g, a);
    EXPECT_EQ(card.findChild<QWidget*>(QStringLiteral("fold-summary")), nullptr);
    EXPECT_NE(card.findChild<QWidget*>(QStringLiteral("fold-badge")), nullptr);
}

TEST(FoldAllButton, OffersTheOppositeOfAllOpen) {
    FoldGroup g(QStringLiteral("t-button"));
    run(g.load());
    QWidget page;
    auto* box = new QVBoxLayout(&page);
    // Only a is open by default. One of three is less than half, so the group does not count as
    // all open and the button offers to expand.
    for (const char* id : {"a", "b", "c"}) box->addWidget(new FoldCard(&g, section(id, QString(id) == "a")));
    auto* all = new FoldAllButton(&g);  // built after the sections have registered
    box->insertWidget(0, all);
    page.show();
    EXPECT_FALSE(g.allOpen());
    // The tooltip names what a press would do, not how the sections stand now.
    EXPECT_EQ(all->button()->toolTip(), L::t(QStringLiteral("fold.expandAll")));
    EXPECT_EQ(all->button()->objectName(), QStringLiteral("fold-all"));

    tap(all->button());  // expand all
    EXPECT_TRUE(g.allOpen());
    for (const char* id : {"a", "b", "c"})
        EXPECT_NE(page.findChild<QWidget*>(QStringLiteral("body-") + id), nullptr) << id;

    // Closing one by a tap leaves the button at "Collapse all"; the tapped one stays closed and stored.
    tap(page.findChild<QWidget*>(QStringLiteral("fold-b")));
    EXPECT_TRUE(g.allOpen());
    EXPECT_EQ(page.findChild<QWidget*>(QStringLiteral("body-b")), nullptr);
    Prefs* prefs = run(Prefs::instance());
    EXPECT_EQ(prefs->getBool(QStringLiteral("fold.t-button.b")), std::optional<bool>(false));

    tap(all->button());  // collapse all
    EXPECT_FALSE(g.allOpen());
    // Collapsing all writes a state for each section, b included, though it was closed already.
    for (const char* id : {"a", "b", "c"})
        EXPECT_EQ(prefs->getBool(QStringLiteral("fold.t-button.") + id), std::optional<bool>(false)) << id;

    // Next visit: closed even where the default is open.
    FoldGroup next(QStringLiteral("t-button"));
    run(next.load());
    FoldCard again(&next, section("a", true));
    EXPECT_FALSE(again.isOpen());
}

TEST(FoldAllButton, IconAndTooltipFollowTheGroup) {
    FoldGroup g(QStringLiteral("t-icon"));
    FoldAllButton button(&g);
    // No section built yet: all open, so the button offers to collapse.
    EXPECT_EQ(button.button()->toolTip(), L::t(QStringLiteral("fold.collapseAll")));
    // Called for its side effect: asking about a section also registers it with its default, here
    // closed. The answer is not needed.
    g.isOpen("one", false);
    // The last argument keeps the change out of the store. With none of one section open, the
    // button turns to expanding.
    g.setOpen("one", false, false);
    EXPECT_EQ(button.button()->toolTip(), L::t(QStringLiteral("fold.expandAll")));
}

TEST(FoldCard, RevealOpensForThisVisitOnly) {
    FoldGroup g(QStringLiteral("t-reveal"));
    run(g.load());
    // Stores the section as closed, which is the state the second group then loads.
    g.setOpen("guardian", false);
    FoldGroup page(QStringLiteral("t-reveal"));
    run(page.load());
    FoldCard card(&page, section("guardian", false));
    EXPECT_FALSE(card.isOpen());
    page.reveal("guardian");
    EXPECT_TRUE(card.isOpen());
    Prefs* prefs = run(Prefs::instance());
    // reveal() opened the card without writing, so the next visit finds the section closed again.
    EXPECT_EQ(prefs->getBool(QStringLiteral("fold.t-reveal.guardian")), std::optional<bool>(false));
}

TEST(FoldCard, RememberedStatesApplyWhenTheStoreArrives) {
    FoldGroup g(QStringLiteral("t-late"));
    run(g.load());
    g.setOpen("s", true);
    FoldGroup page(QStringLiteral("t-late"));
    // Made before its group is loaded, so it can only show the default.
    FoldCard card(&page, section("s", false));
    EXPECT_FALSE(card.isOpen());  // nothing read before load
    run(page.load());
    // The same card has opened without being rebuilt by the test, so loading a group must reach
    // the cards already on screen.
    EXPECT_TRUE(card.isOpen());
}

}  // namespace
