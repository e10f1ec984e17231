/*
 * Builds the shared screen parts as real widgets and checks their texts, child names, colours,
 * geometry and taps. Where a size or position depends on layout, the widget is resized and shown,
 * and sometimes events are processed, before anything is read. The language, the theme and the
 * tile picture maker are shared by the whole process. Tests that switch the language therefore put
 * Arabic back, the band colour tests choose the theme first, and the picture test removes its
 * maker before it ends.
 */
#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QTest>
#include <QVariantAnimation>

#include "core/l10n/l10n.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/count_pill.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/category_colors.h"
#include "nuv_ui/theme/nuv_theme.h"
#include "support/async.h"
#include "ui/nav/nav.h"
#include "ui/nav/pop_guard.h"
#include "ui/parts/allergy_strip.h"
#include "ui/parts/back_icon.h"
#include "ui/parts/band_header.h"
#include "ui/parts/band_seg.h"
#include "ui/parts/big_square.h"
#include "ui/parts/clinic_header.h"
#include "ui/parts/day_leaf.h"
#include "ui/parts/equal_grid.h"
#include "ui/parts/quick_squares.h"
#include "ui/parts/service_square.h"
#include "ui/tap.h"

using testing_support::run;

namespace {

// Neither function takes the language as an argument, so it has to be set before each pair of
// checks. English and French share both glyphs, while Arabic has its own pair.
TEST(BackIcon, GlyphsFollowTheLanguage) {
    struct Case {
        const char* lang;
        int back, chevron;
    } cases[] = {{"ar", 58824, 58827}, {"en", 58820, 58828}, {"fr", 58820, 58828}};
    for (const auto& c : cases) {
        run(L::setLang(QString::fromLatin1(c.lang)));
        EXPECT_EQ(backIcon(), c.back) << c.lang;
        EXPECT_EQ(endChevron(), c.chevron) << c.lang;
    }
    run(L::setLang(QStringLiteral("ar")));  // back to the default language
}

// A page whose guard refuses until the test says otherwise. It counts the questions, so a refused
// attempt can be told from one that never reached the page.
class RefusingPage : public QWidget, public PopGuard {
  public:
    QCoro::Task<bool> allowPop() override {
        ++asked;
        co_return allow;
    }
    int asked = 0;
    bool allow = false;
};

TEST(ClinicHeader, BackAsksThePageFirst) {
    Nav nav;
    // A page has to lie underneath, so that an allowed pop has somewhere to return to and the
    // depth can fall from 2 to 1.
    nav.replaceAll(new QWidget);
    auto* page = new RefusingPage;
    auto* box = new QVBoxLayout(page);
    auto* header = new ClinicHeader(QStringLiteral("Settings"), QString(), {}, true);
    box->addWidget(header);
    auto pushed = nav.push(page);
    nav.resize(500, 400);
    nav.show();
    QCoreApplication::processEvents();
    tap(header->findChild<QWidget*>(QStringLiteral("header-back")));
    EXPECT_EQ(page->asked, 1);
    EXPECT_EQ(nav.top(), page);
    // The answer is not remembered from the first tap: the second one asks again, and only then
    // does the page leave.
    page->allow = true;
    tap(header->findChild<QWidget*>(QStringLiteral("header-back")));
    EXPECT_EQ(page->asked, 2);
    EXPECT_EQ(nav.depth(), 1);
}

// An empty subtitle makes no label at all instead of a blank one, and the header still has its
// preferred height. Without the back flag the button is not created either.
TEST(ClinicHeader, EmptySubtitleShowsOnlyTheTitle) {
    ClinicHeader empty(QStringLiteral("Users"), QString());
    EXPECT_NE(empty.findChild<KitText*>(QStringLiteral("header-title")), nullptr);
    EXPECT_EQ(empty.findChild<KitText*>(QStringLiteral("header-subtitle")), nullptr);
    ClinicHeader withSub(QStringLiteral("Users"), QStringLiteral("3 active"));
    EXPECT_EQ(withSub.findChild<KitText*>(QStringLiteral("header-subtitle"))->text(),
              QStringLiteral("3 active"));
    EXPECT_EQ(empty.height(), ClinicHeader::preferredHeight());
    ClinicHeader noBack(QStringLiteral("Home"), std::nullopt, {}, false);
    EXPECT_EQ(noBack.findChild<QWidget*>(QStringLiteral("header-back")), nullptr);
}

TEST(ClinicHeader, ActionsSurviveARebuild) {
    auto* action = new QWidget;
    action->setObjectName(QStringLiteral("act"));
    ClinicHeader h(QStringLiteral("T"), std::nullopt, {action});
    // The rebuild must hand back the very widget the caller gave. Events are processed afterwards
    // so that work posted by the rebuild has run before the search.
    h.rebuild();
    QCoreApplication::processEvents();
    EXPECT_EQ(h.findChild<QWidget*>(QStringLiteral("act")), action);
}

// No back flag is passed here, unlike in ClinicHeader: the button is there regardless, and the
// caller's own widget is placed in the header.
TEST(BandHeader, AlwaysHasBackAndTheBottomPart) {
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("week"));
    strip->setFixedHeight(40);
    BandHeader h(QStringLiteral("Appointments"), std::nullopt, {}, strip);
    EXPECT_NE(h.findChild<QWidget*>(QStringLiteral("header-back")), nullptr);
    EXPECT_EQ(h.findChild<QWidget*>(QStringLiteral("week")), strip);
}

// Three labels but two keys: a segment beyond the end of the key list gets an empty object name
// and still reports its index when tapped.
TEST(BandSeg, KeysOnlyWhereGivenAndTapsReportTheIndex) {
    QList<int> picked;
    BandSeg seg({"Day", "Week", "Month"}, 1, [&](int i) { picked.append(i); }, {"seg-day", "seg-week"});
    const auto segs = seg.segments();
    ASSERT_EQ(segs.size(), 3);
    EXPECT_EQ(segs[0]->objectName(), QStringLiteral("seg-day"));
    EXPECT_EQ(segs[1]->objectName(), QStringLiteral("seg-week"));
    EXPECT_TRUE(segs[2]->objectName().isEmpty());
    seg.show();
    tap(segs[2]);
    EXPECT_EQ(picked, QList<int>{2});
    EXPECT_GE(segs[0]->height(), 36);
    // right() is x plus width minus 1, hence the extra 1. With segment 0 at x 0 and 50 wide,
    // right() is 49; a neighbour at x 52 gives 52 - 49 - 1 = 2, the gap. This holds only while the
    // segments run left to right.
    EXPECT_EQ(segs[1]->x() - segs[0]->geometry().right() - 1, 2);
}

TEST(BandSeg, ColoursOnTheBandAndOnALightSurface) {
    NuvTheme::use(NuvTheme::appDefault());
    BandSeg band({"A", "B"}, 0, {});
    EXPECT_EQ(band.containerColor(), C::onDeepFill());
    EXPECT_EQ(band.segmentFill(0), C::bandChip());
    EXPECT_EQ(band.segmentText(0), C::onBandChip());
    EXPECT_EQ(band.segmentText(1), C::onDeep());
    // An unselected segment has no fill of its own, so the container colour shows through it.
    EXPECT_EQ(band.segmentFill(1).alpha(), 0);
    // The last argument selects the light surface, which has its own container, fill and text
    // colours. No keys are given, which is allowed.
    BandSeg light({"A", "B"}, 0, {}, {}, true);
    EXPECT_EQ(light.containerColor(), C::tone(0xFFF1F4F3));
    EXPECT_EQ(light.segmentFill(0), C::coat());
    EXPECT_EQ(light.segmentText(0), C::accentDeep());
    EXPECT_EQ(light.segmentText(1).rgba(), NuvTheme::current().ink2);
}

// The test moves the animation's time by hand, so the looks at 0, 100 and 200 ms do not depend on
// how fast the machine runs.
TEST(BandSeg, AMovedSelectionFadesBetweenTheLooksOver200Ms) {
    NuvTheme::use(NuvTheme::appDefault());
    BandSeg seg({"A", "B", "C"}, 0, {});
    seg.setSelected(0);  // no change, no animation
    EXPECT_NE(seg.animation()->state(), QAbstractAnimation::Running);
    seg.setSelected(1);
    // The selection itself moves at once; only the colours take time to follow.
    EXPECT_EQ(seg.selected(), 1);
    EXPECT_EQ(seg.animation()->duration(), BandSeg::kAnimationMs);
    EXPECT_EQ(BandSeg::kAnimationMs, 200);
    ASSERT_EQ(seg.animation()->state(), QAbstractAnimation::Running);
    // Takes back any time already run since the start, so the old looks can be checked exactly.
    seg.animation()->setCurrentTime(0);
    EXPECT_EQ(seg.segmentFill(0), C::bandChip());
    EXPECT_EQ(seg.segmentFill(1).alpha(), 0);
    // Halfway through, the new segment's fill has come in by half and the old one's has gone by
    // half. Half of 255 is 127.5, so the tolerance of 1 accepts rounding either way.
    seg.animation()->setCurrentTime(100);
    const QColor halfIn = seg.segmentFill(1), halfOut = seg.segmentFill(0);
    EXPECT_NEAR(halfIn.alpha(), 128, 1);
    EXPECT_NEAR(halfOut.alpha(), 128, 1);
    const QColor from = C::onDeep(), to = C::onBandChip();
    EXPECT_NEAR(seg.segmentText(1).red(), (from.red() + to.red()) / 2.0, 1);
    EXPECT_NEAR(seg.segmentText(1).green(), (from.green() + to.green()) / 2.0, 1);
    EXPECT_EQ(seg.segmentText(2), C::onDeep());  // untouched segments keep their look
    EXPECT_EQ(seg.segmentFill(2).alpha(), 0);
    // Reaching the full duration stops the animation, and the two segments have then exactly
    // swapped looks.
    seg.animation()->setCurrentTime(200);
    EXPECT_NE(seg.animation()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(seg.segmentFill(1), C::bandChip());
    EXPECT_EQ(seg.segmentText(1), C::onBandChip());
    EXPECT_EQ(seg.segmentFill(0).alpha(), 0);
    EXPECT_EQ(seg.segmentText(0), C::onDeep());
}

TEST(AllergyStrip, KeepsNonBlankTextsJoinedByTheArabicComma) {
    AllergyStrip strip({"Penicillin", " ", "Latex"});
    EXPECT_EQ(strip.shown(), QStringList({"Penicillin", "Latex"}));
    EXPECT_EQ(strip.text(), L::t(QStringLiteral("med.allergies")) + QStringLiteral(": Penicillin، Latex"));
    EXPECT_GT(strip.heightForWidth(360), 20);
    // With only blank texts there is nothing to warn of, and the strip must take no room: both its
    // height for a width and its maximum height are 0.
    AllergyStrip blank({"", "  "});
    EXPECT_TRUE(blank.shown().isEmpty());
    EXPECT_EQ(blank.heightForWidth(360), 0);
    EXPECT_EQ(blank.maximumHeight(), 0);
}

// The size changes at 128 exactly: 127.9 still gives the 52 tile, 128 the 60 one.
TEST(BigSquare, SizeRuleAndBadge) {
    EXPECT_EQ(BigSquare::sizesFor(127.9).tile, 52);
    EXPECT_EQ(BigSquare::sizesFor(127.9).title, 16);
    EXPECT_EQ(BigSquare::sizesFor(128).tile, 60);
    EXPECT_EQ(BigSquare::sizesFor(128).glyph, 32);
    BigSquareArgs a;
    a.icon = 59636;
    a.tone = 12;
    a.title = QStringLiteral("Queue");
    // A blank subtitle is left out of the label, so the badge count follows the title directly.
    a.subtitle = QStringLiteral(" ");
    a.badge = 4;
    BigSquare square(a);
    EXPECT_EQ(square.badgeFill(), Cat::of(0));
    ASSERT_NE(square.badge(), nullptr);
    EXPECT_EQ(square.label(), QStringLiteral("Queue، 4"));
    square.resize(160, 140);
    square.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(square.badge()->geometry().top(), 2);
    // For a width of 160 the rightmost pixel is 159, so right() of 157 leaves the badge 2 pixels
    // from the edge, the same as at the top.
    EXPECT_EQ(square.badge()->geometry().right(), 160 - 2 - 1);
    EXPECT_GE(square.height(), 128);
    // A count of 0 means no badge at all, and the label below no longer carries a number either.
    a.badge = 0;
    EXPECT_EQ(BigSquare(a).badge(), nullptr);
    a.row = true;
    a.subtitle = QStringLiteral("3 waiting");
    EXPECT_EQ(BigSquare(a).label(), QStringLiteral("Queue، 3 waiting"));
}

TEST(EqualGrid, FillsRowsOfNAndTopAlignsCells) {
    QList<QWidget*> kids;
    for (int i = 0; i < 7; ++i) {
        auto* w = new QWidget;
        // Only the second child is taller, which separates the height of a row from the height of
        // its cells: cell 0 stays 30 high in a row of 50.
        w->setFixedHeight(i == 1 ? 50 : 30);
        kids.append(w);
    }
    EqualGrid grid(3, kids, 8);
    EXPECT_EQ(grid.rows(), 3);
    // Two gaps of 8 leave 300 of the 316 for three columns, so a cell is 100 wide and the second
    // starts at 108. Seven children make rows of 3, 3 and 1.
    const auto cells = grid.cells(316);
    ASSERT_EQ(cells.size(), 7);
    EXPECT_EQ(cells[0].width(), 100);
    EXPECT_EQ(cells[1].left(), 108);
    EXPECT_EQ(cells[3].top(), 58);  // the tallest of the first row, then the gap
    EXPECT_EQ(cells[0].height(), 30);
    EXPECT_EQ(cells[6].width(), 100);  // the last row keeps the cell width
    // The rows are 50, 30 and 30 high with a gap after the first two: 58 + 38 + 30 = 126. No gap
    // follows the last row.
    EXPECT_EQ(grid.heightForWidth(316), 58 + 38 + 30);
    // Right to left, the first cell moves to the right edge, whose last pixel is 315 in a width of
    // 316.
    grid.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(grid.cells(316)[0].right(), 315);
}

TEST(QuickSquares, ColumnsByWindowWidth) {
    EXPECT_EQ(QuickSquares::columnsFor(759), 2);
    EXPECT_EQ(QuickSquares::columnsFor(760), 4);
    QWidget window;
    auto* box = new QVBoxLayout(&window);
    int tapped = -1;
    auto* squares = new QuickSquares(
        QStringLiteral("Quick picks"), {"a", "b", "c", "d", "e"}, [&](int i) { tapped = i; }, 57669);
    box->addWidget(squares);
    // The window is taken across the limit from 759 to 760. It is the window's width that decides:
    // the layout's margins leave the squares themselves narrower than that.
    window.resize(759, 400);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(squares->columns(), 2);
    window.resize(760, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(squares->columns(), 4);
    // Tiles are named by index from 0, so this is the fifth one, and its tap must report the same
    // 4.
    auto* tile = window.findChild<QWidget*>(QStringLiteral("quick-4"));
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->height(), 64);
    tap(tile);
    EXPECT_EQ(tapped, 4);
    // With nothing to pick no content is built, and an empty callback is accepted.
    QuickSquares none(QStringLiteral("Nothing"), {}, {});
    EXPECT_EQ(none.content(), nullptr);
}

TEST(DayLeaf, ShowsTheMonthOverTheDay) {
    // The month name follows the language, so it is fixed before the leaf is made.
    run(L::setLang(QStringLiteral("en")));
    DayLeaf leaf(QDate(2024, 3, 5), 2, 74);
    EXPECT_EQ(leaf.width(), 74);
    EXPECT_EQ(leaf.monthText(), QStringLiteral("Mar"));
    EXPECT_EQ(leaf.dayText(), QStringLiteral("5"));
    // The leaf is never shown, so no layout gives it a size. It needs one before it is painted
    // into the picture; column 37 below is the middle of its width of 74.
    leaf.resize(leaf.sizeHint());
    const QImage img = leaf.grab().toImage();
    EXPECT_EQ(img.pixelColor(37, 2).rgb(), Cat::of(2).rgb());  // the band in the category colour
    run(L::setLang(QStringLiteral("ar")));
}

}  // namespace

namespace {

// The callbacks keep the two pointers, so the counters must outlive every square made from these
// arguments. The price has a fraction on purpose: 12500.4 has to appear as 12,500.
ServiceSquareArgs serviceArgs(int count, int* taps, int* minus) {
    ServiceSquareArgs a;
    a.service = MedServiceItem(7, QStringLiteral("تنظيف"), QStringLiteral("Cleaning"), 12500.4);
    a.count = count;
    a.onTap = [taps] { ++*taps; };
    a.onMinus = [minus] { ++*minus; };
    return a;
}

// Gives null when the content is not a CoatCard, so callers assert the result before using it.
CoatCard* cardOf(const ServiceSquare& sq) {
    return qobject_cast<CoatCard*>(sq.content());
}

}  // namespace

TEST(ServiceSquare, AnUnchosenTileShowsPictureLabelAndPriceOnly) {
    run(L::setLang(QStringLiteral("en")));
    int taps = 0, minus = 0;
    ServiceSquare sq(serviceArgs(0, &taps, &minus));
    sq.resize(170, 150);
    sq.show();
    EXPECT_EQ(sq.objectName(), QStringLiteral("fee-7"));
    EXPECT_FALSE(sq.chosen());
    EXPECT_EQ(sq.countBadge(), nullptr);
    EXPECT_EQ(sq.minusButton(), nullptr);
    EXPECT_EQ(sq.label(), QStringLiteral("Cleaning"));
    EXPECT_EQ(sq.priceText(), QStringLiteral("12,500"));
    CoatCard* card = cardOf(sq);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->options().padding, QMargins(13, 13, 13, 13));  // 12 inside the border of 1
    EXPECT_EQ(card->options().borderWidth, 1);
    EXPECT_EQ(card->options().radius, 18);
    EXPECT_TRUE(card->options().shadow);
    EXPECT_EQ(card->borderColor(), C::line());
    EXPECT_EQ(card->fillColor(), C::coat());
    EXPECT_EQ(card->accessibleName(), QStringLiteral("Cleaning"));
    auto* picture = sq.findChild<QWidget*>(QStringLiteral("servicePicture"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->size(), QSize(50, 50));
    auto* label = sq.findChild<KitText*>(QStringLiteral("feeLabel"));
    auto* price = sq.findChild<KitText*>(QStringLiteral("feePrice"));
    ASSERT_TRUE(label && price);
    EXPECT_EQ(label->style().weight, 600);
    EXPECT_DOUBLE_EQ(label->style().size, 14);
    EXPECT_DOUBLE_EQ(price->style().size, 15);
    EXPECT_EQ(price->text(), QStringLiteral("12,500"));
    // Picture, label and price one under the other, the price at the bottom.
    EXPECT_LT(picture->mapTo(&sq, QPoint()).y(), label->mapTo(&sq, QPoint()).y());
    // The price must end at the bottom padding, with 2 pixels of slack: in a tile 150 high its
    // lower edge has to lie beyond 150 - 13 - 2 = 135.
    EXPECT_GT(price->mapTo(&sq, QPoint()).y() + price->height(), sq.height() - 13 - 2);
    tap(card);
    EXPECT_EQ(taps, 1);
    run(L::setLang(QStringLiteral("ar")));
    // A new square is made after the switch, and the same service now gives its other name.
    EXPECT_EQ(ServiceSquare(serviceArgs(0, &taps, &minus)).label(), QStringLiteral("تنظيف"));
}

// Run once in each direction with the same counters, so the single minus tap per round adds up to
// 2 at the end.
TEST(ServiceSquare, AChosenTileCarriesTheFrameTheCountAndTheMinusButton) {
    int taps = 0, minus = 0;
    for (Qt::LayoutDirection dir : {Qt::LeftToRight, Qt::RightToLeft}) {
        ServiceSquare sq(serviceArgs(3, &taps, &minus));
        sq.setLayoutDirection(dir);
        sq.resize(170, 150);
        sq.show();
        CoatCard* card = cardOf(sq);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->options().padding, QMargins(13, 13, 13, 13));  // 11 inside the border of 2
        EXPECT_EQ(card->options().borderWidth, 2);
        EXPECT_EQ(card->borderColor(), C::accent());
        EXPECT_EQ(card->fillColor(), C::tone(0xFFF4FBF9));
        EXPECT_EQ(card->accessibleName(), sq.label() + QStringLiteral(" ×3"));
        CountPill* badge = sq.countBadge();
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->objectName(), QStringLiteral("feeCount-7"));
        EXPECT_EQ(badge->text(), QStringLiteral("×3"));
        EXPECT_EQ(badge->height(), 26);
        EXPECT_GE(badge->width(), 26);
        EXPECT_EQ(badge->fill(), C::accent());
        QWidget* minusBtn = sq.minusButton();
        ASSERT_NE(minusBtn, nullptr);
        EXPECT_EQ(minusBtn->objectName(), QStringLiteral("feeMinus-7"));
        EXPECT_EQ(minusBtn->size(), QSize(32, 32));
        EXPECT_EQ(badge->y(), 10);
        // The badge sits 10 from the top and the button 10 from the bottom: bottom() is the last
        // pixel inside, so 150 - 10 - 1 = 139.
        EXPECT_EQ(minusBtn->geometry().bottom(), 150 - 10 - 1);
        // Both stand at the end side, 10 from the edge: the right one left to right, the left one
        // right to left.
        if (dir == Qt::LeftToRight) {
            EXPECT_EQ(badge->geometry().right(), 170 - 10 - 1);
            EXPECT_EQ(minusBtn->geometry().right(), 170 - 10 - 1);
        } else {
            EXPECT_EQ(badge->x(), 10);
            EXPECT_EQ(minusBtn->x(), 10);
        }
        // The content does not move when the tile is chosen.
        ServiceSquare plain(serviceArgs(0, &taps, &minus));
        plain.setLayoutDirection(dir);
        plain.resize(170, 150);
        plain.show();
        EXPECT_EQ(sq.findChild<QWidget*>(QStringLiteral("servicePicture"))->mapTo(&sq, QPoint()),
                  plain.findChild<QWidget*>(QStringLiteral("servicePicture"))->mapTo(&plain, QPoint()));
        const int tapsBefore = taps;
        // The button lies on the card, so its tap must not also count as a tap on the tile;
        // otherwise taking one away would add one.
        tap(minusBtn);
        EXPECT_EQ(taps, tapsBefore);
        tap(card);
        EXPECT_EQ(taps, tapsBefore + 1);
    }
    EXPECT_EQ(minus, 2);
}

TEST(ServiceSquare, PicturesComeFromTheInstalledMakerElseTheDefaultLook) {
    QList<std::pair<long long, QString>> asked;
    // The maker is shared by all squares and refers to a list on this test's stack, so it has to
    // be removed before the test returns.
    ServiceSquare::setAvatarMaker([&](long long id, const QString& label, double size) {
        asked.append({id, label});
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("photo"));
        w->setFixedSize(int(size), int(size));
        return w;
    });
    int taps = 0, minus = 0;
    {
        ServiceSquare sq(serviceArgs(0, &taps, &minus));
        EXPECT_NE(sq.findChild<QWidget*>(QStringLiteral("photo")), nullptr);
        EXPECT_EQ(sq.findChild<QWidget*>(QStringLiteral("servicePicture")), nullptr);
    }
    // Building one square asks for one picture, with the service's own id.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.front().first, 7);
    ServiceSquare::setAvatarMaker({});
    // Nothing owns this widget, so the test deletes it at the end.
    QWidget* fallback = ServiceSquare::makeAvatar(7, QStringLiteral("Cleaning"), 50);
    QImage img(50, 50, QImage::Format_ARGB32_Premultiplied);
    // A clear start lets the cut corner read as alpha 0 where nothing was painted.
    img.fill(Qt::transparent);
    // Only DrawChildren is passed: with the window background drawn as well, the corner pixel
    // would be filled and the rounding could not be seen.
    fallback->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(img.pixelColor(25, 1).rgb(), PicColors::soft(0).rgb());  // the tint inside the rounded square
    EXPECT_EQ(img.pixelColor(0, 0).alpha(), 0);                        // cut corner
    delete fallback;
}
