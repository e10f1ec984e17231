/*
 * Checks the grid of palette cards and the mode card, first by the rectangles their static
 * functions compute, then on real widgets found by object name. A tap or a shuffle goes through
 * onApply, which logs the palette and puts it in force; a shuffle then reports through onShuffled.
 * The palette in force is shared by the whole program, so the grid's fixture sets the default
 * before and after each of its tests.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/cards/nuv_mode_card.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/png_out.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/nuv_theme.h"
#include "nuv_ui/theme/nuv_theme_grid.h"
#include "nuv_ui/theme/theme_preview.h"
#include "support/async.h"

using testing_support::run;

namespace {

// Palette ids in the order the callbacks received them. The callbacks hold this log by reference,
// so it must outlive the grid and any shuffle still running; the tests declare it before the grid.
struct Applied {
    QList<QString> applied;
    QList<QString> shuffled;
};

NuvThemeGridArgs gridArgs(Applied& log) {
    NuvThemeGridArgs a;
    a.nameOf = [](const NuvPalette& p) { return QStringLiteral("Name ") + p.id; };
    // The coroutine awaits nothing, so when its task is done the id is logged and the palette is
    // in force.
    a.onApply = [&log](const NuvPalette& p) -> QCoro::Task<> {
        log.applied.append(p.id);
        NuvTheme::use(p);
        co_return;
    };
    a.shuffleLabel = QStringLiteral("Pick for me");
    a.defaultCaption = QStringLiteral("Original");
    a.darkCaption = QStringLiteral("Dark");
    a.onShuffled = [&log](const NuvPalette& p) {
        // Called once the palette it names is in force.
        EXPECT_EQ(NuvTheme::current().id, p.id);
        log.shuffled.append(p.id);
    };
    return a;
}

class ThemeGrid : public ::testing::Test {
  protected:
    void SetUp() override { NuvTheme::use(NuvTheme::appDefault()); }
    // Restored here as well, because tests outside this fixture read the palette too.
    void TearDown() override { NuvTheme::use(NuvTheme::appDefault()); }
};

TEST_F(ThemeGrid, ColumnsFollowTheWindowWidth) {
    EXPECT_EQ(NuvThemeGrid::columnsFor(999), 3);
    EXPECT_EQ(NuvThemeGrid::columnsFor(1000), 4);
    EXPECT_EQ(NuvThemeGrid::columnsFor(600), 3);
    EXPECT_EQ(NuvThemeGrid::columnsFor(599), 2);
    // Eight cells, seven palettes and the shuffle card, fall into rows by the column count: three
    // columns give 3 + 3 + 2, four give 4 + 4, two give four rows of 2.
    struct Case {
        double window;
        int rows;
        int lastRowCells;
    } cases[] = {{999, 3, 2}, {1000, 2, 4}, {599, 4, 2}};
    for (const auto& c : cases) {
        const auto cells = NuvThemeGrid::cellRects(c.window, c.window);
        ASSERT_EQ(cells.size(), 8);
        // Rows are 194 apart, a cell of 184 and a gap of 10, and the first starts at 14: at 999
        // the third row is at 14 + 2 * 194 = 402.
        EXPECT_DOUBLE_EQ(cells.last().top(), 14 + (c.rows - 1) * 194.0) << c.window;
        int last = 0;
        // Cells count as one row when their tops are exactly equal.
        for (const QRectF& r : cells) last += r.top() == cells.last().top();
        EXPECT_EQ(last, c.lastRowCells) << c.window;
        for (const QRectF& r : cells) EXPECT_DOUBLE_EQ(r.height(), 184);
    }
}

TEST_F(ThemeGrid, StaysElevenHundredWideAndCentred) {
    const auto cells = NuvThemeGrid::cellRects(1600, 1600);
    // The spare 1600 - 1100 = 500 is split evenly, so the cells run from 250 to 1350. Three gaps
    // of 10 leave 1070 for four cells, 267.5 each.
    EXPECT_DOUBLE_EQ(cells[0].left(), 250);
    EXPECT_DOUBLE_EQ(cells[3].right(), 1350);
    EXPECT_DOUBLE_EQ(cells[0].width(), (1100 - 30) / 4.0);
    const auto rtl = NuvThemeGrid::cellRects(1600, 1600, true);
    EXPECT_DOUBLE_EQ(rtl[0].right(),
                     1350);  // the first card at the start (right) side
}

TEST_F(ThemeGrid, LaysItsCardsOutForTheWindow) {
    Applied log;
    QWidget window;
    auto* box = new QVBoxLayout(&window);
    // Without margins the grid is exactly as wide as the window, which puts 999 and 1000 on either
    // side of the column limit.
    box->setContentsMargins(0, 0, 0, 0);
    auto* grid = new NuvThemeGrid(gridArgs(log));
    box->addWidget(grid);
    window.resize(999, 800);
    window.show();
    // Layout happens through events, so positions are right only after they are processed; the
    // same holds after the resize below.
    QCoreApplication::processEvents();
    const auto cards = grid->cards();
    ASSERT_EQ(cards.size(), 8);
    EXPECT_EQ(cards[6]->objectName(), QStringLiteral("theme-night"));
    EXPECT_EQ(cards[7]->objectName(), QStringLiteral("theme-shuffle"));
    // With three columns, cards 6 and 7 make up the last row and card 3 opens the second; at 1000
    // card 3 moves up to the first row and card 4 opens the second.
    EXPECT_EQ(cards[6]->y(), cards[7]->y());
    EXPECT_GT(cards[6]->y(), cards[3]->y());
    window.resize(1000, 800);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->cards()[3]->y(), grid->cards()[0]->y());
    EXPECT_GT(grid->cards()[4]->y(), grid->cards()[0]->y());
}

TEST_F(ThemeGrid, OnlyTheCurrentPaletteCardIsMarked) {
    Applied log;
    NuvThemeGrid grid(gridArgs(log));
    for (QWidget* w : grid.cards()) {
        auto* card = qobject_cast<CoatCard*>(w);
        ASSERT_TRUE(card);
        // The shuffle card stands for no palette, so it can be tapped whatever is in force, and
        // the checks for tick and caption below do not apply to it.
        if (card->objectName() == QStringLiteral("theme-shuffle")) {
            EXPECT_TRUE(card->tappable());
            EXPECT_DOUBLE_EQ(card->options().borderWidth, 1.5);
            EXPECT_FALSE(card->options().shadow);
            continue;
        }
        const bool current = card->objectName() == QStringLiteral("theme-teal");
        // The palette already in force cannot be applied again.
        EXPECT_EQ(card->tappable(), !current) << card->objectName().toStdString();
        EXPECT_DOUBLE_EQ(card->options().borderWidth, current ? 2 : 1);
        // Border and padding add up to 9 on every palette card, 2 + 7 or 1 + 8, so the content
        // does not move when the mark does.
        EXPECT_EQ(card->options().padding.left(), current ? 7 : 8);
        EXPECT_EQ(card->findChild<QWidget*>(QStringLiteral("theme-tick")) != nullptr, current);
        const auto* caption = card->findChild<KitText*>(QStringLiteral("theme-caption"));
        ASSERT_TRUE(caption);
        const QString want = current ? QStringLiteral("Original")
                             : card->objectName() == QStringLiteral("theme-night") ? QStringLiteral("Dark")
                                                                                   : QString();
        EXPECT_EQ(caption->text(), want);
        // The caption's row keeps its height even when the text is empty, so cards with and
        // without a caption line up.
        EXPECT_EQ(caption->parentWidget()->height(), 18);
    }
}

TEST_F(ThemeGrid, TappingACardAppliesItAndMovesTheMark) {
    Applied log;
    NuvThemeGrid grid(gridArgs(log));
    grid.resize(800, 600);
    grid.show();
    auto* plum = grid.findChild<CoatCard*>(QStringLiteral("theme-plum"));
    ASSERT_TRUE(plum);
    QTest::mouseClick(plum, Qt::LeftButton, {}, plum->rect().center());
    QCoreApplication::processEvents();
    EXPECT_EQ(log.applied, QList<QString>{QStringLiteral("plum")});
    EXPECT_EQ(NuvTheme::current().id, QStringLiteral("plum"));
    // Looked up afresh instead of through the old pointer, as the grid may have replaced its cards
    // when the palette changed.
    auto* now = grid.findChild<CoatCard*>(QStringLiteral("theme-plum"));
    ASSERT_TRUE(now);
    EXPECT_FALSE(now->tappable());
    EXPECT_TRUE(grid.findChild<CoatCard*>(QStringLiteral("theme-teal"))->tappable());
}

TEST_F(ThemeGrid, ShuffleAlwaysChangesThePalette) {
    Applied log;
    NuvThemeGrid grid(gridArgs(log));
    // Each round is compared with the palette just before it, so a palette may come back later but
    // never twice in a row.
    QString before = NuvTheme::current().id;
    for (int i = 0; i < 10; ++i) {
        run(grid.shuffle());
        ASSERT_EQ(log.shuffled.size(), i + 1);
        EXPECT_NE(log.shuffled.last(), before);
        EXPECT_EQ(log.applied.last(), log.shuffled.last());
        before = log.shuffled.last();
    }
    EXPECT_EQ(log.applied.size(), 10);
}

TEST_F(ThemeGrid, ShuffleReportsEvenWhenTheGridIsGone) {
    Applied log;
    auto* grid = new NuvThemeGrid(gridArgs(log));
    NuvThemeGridArgs args = gridArgs(log);
    auto task = grid->shuffle();
    // The task outlives the grid that started it, so what is left of the shuffle must not touch
    // the grid and must still report once.
    delete grid;
    run(std::move(task));
    EXPECT_EQ(log.shuffled.size(), 1);
}

TEST_F(ThemeGrid, FramesTakeTheCurrentPaletteMiniaturesTheirOwn) {
    NuvTheme::use(NuvTheme::byId(QStringLiteral("night")));
    Applied log;
    NuvThemeGrid grid(gridArgs(log));
    auto* teal = grid.findChild<CoatCard*>(QStringLiteral("theme-teal"));
    ASSERT_TRUE(teal);
    // The frame belongs to the page and follows the palette in force, here night, even on the teal
    // card.
    EXPECT_EQ(teal->borderColor().rgba(), NuvTheme::byId(QStringLiteral("night")).line);
    auto* preview = teal->findChild<ThemePreview*>();
    ASSERT_TRUE(preview);
    // Compared by address: the miniature refers to the very palette object, not to an equal copy.
    EXPECT_EQ(&preview->palette(), &NuvTheme::appDefault());
}

TEST(NuvModeCard, QuickMiniatureShowsAtMostFourSquares) {
    // Six items are cut down to four squares.
    EXPECT_EQ(NuvModeCard::miniatureCells(true, 6).size(), 4);
    const auto two = NuvModeCard::miniatureCells(true, 2);
    ASSERT_EQ(two.size(), 2);
    EXPECT_DOUBLE_EQ(two[0].top(), two[1].top());
    // Two squares and the gap fill the inner width of 52: 23.5 + 5 + 23.5. With the margin of 7
    // the second starts at 35.5.
    EXPECT_DOUBLE_EQ(two[0].width(), 23.5);
    EXPECT_DOUBLE_EQ(two[1].left(), 7 + 23.5 + 5);
    const auto bars = NuvModeCard::miniatureCells(false, 0);
    ASSERT_EQ(bars.size(), 5);
    EXPECT_DOUBLE_EQ(bars[0].width(), 52);
    // The bars take 46 of the 52 in height and are centred, so the first is 3 below the margin, at
    // 10.
    EXPECT_DOUBLE_EQ(bars[0].top(), 7 + (52 - 46) / 2.0);
    EXPECT_DOUBLE_EQ(bars[1].top() - bars[0].top(), 10);
}

TEST(NuvModeCard, SelectedCardIsMarked) {
    // This test has no fixture, so it chooses the palette itself before the colours below are
    // compared.
    NuvTheme::use(NuvTheme::appDefault());
    int taps = 0;
    NuvModeCard on(true, true, [&] { ++taps; }, QStringLiteral("Quick"), QStringLiteral("Fast"),
                   {{59636, 1}, {57669, 2}, {59621, 3}});
    NuvModeCard off(false, false, {}, QStringLiteral("Full"), QStringLiteral("All"), {});
    auto* onCard = on.findChild<CoatCard*>();
    auto* offCard = off.findChild<CoatCard*>();
    ASSERT_TRUE(onCard && offCard);
    EXPECT_EQ(onCard->borderColor(), C::accent());
    EXPECT_DOUBLE_EQ(onCard->options().borderWidth, 2);
    EXPECT_EQ(onCard->fillColor(), C::tone(0xFFF3FAF8));
    EXPECT_EQ(offCard->borderColor(), C::line());
    EXPECT_EQ(offCard->fillColor(), C::coat());
    EXPECT_NE(on.findChild<QWidget*>(QStringLiteral("mode-chosen")), nullptr);
    EXPECT_EQ(off.findChild<QWidget*>(QStringLiteral("mode-chosen")), nullptr);
    on.resize(360, 100);
    on.show();
    QTest::mouseClick(onCard, Qt::LeftButton, {}, onCard->rect().center());
    // A selected mode card still takes taps, unlike the card of the current palette in the grid.
    EXPECT_EQ(taps, 1);
}

}  // namespace
