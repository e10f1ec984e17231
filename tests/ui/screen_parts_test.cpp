/*
 * Checks the small widgets that screens are built from, each by itself and without a clinic or a
 * session. Many tests only construct a part and read its texts, colours or computed sizes. Those
 * that depend on taps or on real layout show the widget first and let events run, since positions
 * are not settled before that. The language and the theme are shared by the whole process, so a
 * test sets the one it needs, and tests that change the language return to Arabic at their end.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "../support/async.h"
#include "core/l10n.h"
#include "nuv_ui/c.h"
#include "nuv_ui/category_colors.h"
#include "nuv_ui/coat_card.h"
#include "nuv_ui/kit_text.h"
#include "nuv_ui/nuv_theme.h"
#include "ui/allergy_strip.h"
#include "ui/back_icon.h"
#include "ui/band_header.h"
#include "ui/band_seg.h"
#include "ui/big_square.h"
#include "ui/clinic_header.h"
#include "ui/day_leaf.h"
#include "ui/equal_grid.h"
#include "ui/nav.h"
#include "ui/pop_guard.h"
#include "ui/quick_squares.h"

using testing_support::run;

namespace {

// Clicks the middle of a widget and lets the events that follow run. The ASSERT leaves only this
// helper, so after a null widget the calling test goes on with its failure recorded.
void tap(QWidget* w) {
    ASSERT_TRUE(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    QCoreApplication::processEvents();
}

TEST(BackIcon, GlyphsFollowTheLanguage) {
    // Arabic is read from right to left and has its own pair of glyphs, while English and French
    // share theirs.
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

// A page that answers the pop question with its flag and counts how often it was asked, so a test
// can tell a refusal from a tap that never reached the page.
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
    // A first page lies under the guarded one, so a permitted back has somewhere to return to and
    // the depth falls from two to one.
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
    // The refusal keeps the page in place. The second tap must ask again, not reuse the first
    // answer.
    EXPECT_EQ(nav.top(), page);
    page->allow = true;
    tap(header->findChild<QWidget*>(QStringLiteral("header-back")));
    EXPECT_EQ(page->asked, 2);
    EXPECT_EQ(nav.depth(), 1);
}

TEST(ClinicHeader, EmptySubtitleShowsOnlyTheTitle) {
    // The subtitle is given here but empty, which must create no subtitle widget at all, and the
    // height stays the preferred one.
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
    h.rebuild();
    QCoreApplication::processEvents();
    // The very same widget must be found, not a copy: a rebuild may replace the header's own parts
    // but has to keep the actions given by the caller.
    EXPECT_EQ(h.findChild<QWidget*>(QStringLiteral("act")), action);
}

TEST(BandHeader, AlwaysHasBackAndTheBottomPart) {
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("week"));
    strip->setFixedHeight(40);
    BandHeader h(QStringLiteral("Appointments"), std::nullopt, {}, strip);
    EXPECT_NE(h.findChild<QWidget*>(QStringLiteral("header-back")), nullptr);
    // Finding the strip below the header shows that it was taken in as a descendant, so it is
    // deleted together with the header.
    EXPECT_EQ(h.findChild<QWidget*>(QStringLiteral("week")), strip);
}

TEST(BandSeg, KeysOnlyWhereGivenAndTapsReportTheIndex) {
    QList<int> picked;
    // Two keys are given for three segments, so the last one stays without a name but must still
    // report its index.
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
    // The right edge of a QRect is its last pixel, x + width - 1, hence the extra -1. With x 0 and
    // width 50 the edge is 49, and a neighbour at 52 gives a gap of 2.
    EXPECT_EQ(segs[1]->x() - segs[0]->geometry().right() - 1, 2);
}

TEST(BandSeg, ColoursOnTheBandAndOnALightSurface) {
    // The expected colours come from the current theme, so a known one is set before anything is
    // compared.
    NuvTheme::use(NuvTheme::appDefault());
    BandSeg band({"A", "B"}, 0, {});
    EXPECT_EQ(band.containerColor(), C::onDeepFill());
    EXPECT_EQ(band.segmentFill(0), C::bandChip());
    EXPECT_EQ(band.segmentText(0), C::onBandChip());
    EXPECT_EQ(band.segmentText(1), C::onDeep());
    // An unselected segment is fully transparent and lets the container's colour through.
    EXPECT_EQ(band.segmentFill(1).alpha(), 0);
    BandSeg light({"A", "B"}, 0, {}, {}, true);
    EXPECT_EQ(light.containerColor(), C::tone(0xFFF1F4F3));
    EXPECT_EQ(light.segmentFill(0), C::coat());
    EXPECT_EQ(light.segmentText(0), C::accentDeep());
    EXPECT_EQ(light.segmentText(1).rgba(), NuvTheme::current().ink2);
}

TEST(AllergyStrip, KeepsNonBlankTextsJoinedByTheArabicComma) {
    AllergyStrip strip({"Penicillin", " ", "Latex"});
    EXPECT_EQ(strip.shown(), QStringList({"Penicillin", "Latex"}));
    EXPECT_EQ(strip.text(), L::t(QStringLiteral("med.allergies")) + QStringLiteral(": Penicillin، Latex"));
    EXPECT_GT(strip.heightForWidth(360), 20);
    // Texts of spaces alone count as blank. With nothing left to show, both the height and the
    // maximum height are zero, so a layout gives the strip no room.
    AllergyStrip blank({"", "  "});
    EXPECT_TRUE(blank.shown().isEmpty());
    EXPECT_EQ(blank.heightForWidth(360), 0);
    EXPECT_EQ(blank.maximumHeight(), 0);
}

TEST(BigSquare, SizeRuleAndBadge) {
    // The step lies exactly at 128: a side of 127.9 still gets the 52 tile, and 128 gets 60.
    EXPECT_EQ(BigSquare::sizesFor(127.9).tile, 52);
    EXPECT_EQ(BigSquare::sizesFor(127.9).title, 16);
    EXPECT_EQ(BigSquare::sizesFor(128).tile, 60);
    EXPECT_EQ(BigSquare::sizesFor(128).glyph, 32);
    BigSquareArgs a;
    a.icon = 59636;
    a.tone = 12;
    a.title = QStringLiteral("Queue");
    a.subtitle = QStringLiteral(" ");
    a.badge = 4;
    BigSquare square(a);
    // The badge takes category colour 0 and not the square's own tone, which is 12 here.
    EXPECT_EQ(square.badgeFill(), Cat::of(0));
    ASSERT_NE(square.badge(), nullptr);
    // The blank subtitle is left out of the label, so only the title and the count are joined.
    EXPECT_EQ(square.label(), QStringLiteral("Queue، 4"));
    square.resize(160, 140);
    square.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(square.badge()->geometry().top(), 2);
    // The badge keeps 2 pixels to the right edge: in a width of 160 its last pixel is 160 - 2 - 1
    // = 157.
    EXPECT_EQ(square.badge()->geometry().right(), 160 - 2 - 1);
    EXPECT_GE(square.height(), 128);
    // A count of zero makes no badge and adds nothing to the label.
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
        w->setFixedHeight(i == 1 ? 50 : 30);
        kids.append(w);
    }
    EqualGrid grid(3, kids, 8);
    EXPECT_EQ(grid.rows(), 3);
    // Two gaps of 8 leave 300 of the 316 pixels, so each of the three cells is 100 wide and the
    // second starts at 108.
    const auto cells = grid.cells(316);
    ASSERT_EQ(cells.size(), 7);
    EXPECT_EQ(cells[0].width(), 100);
    EXPECT_EQ(cells[1].left(), 108);
    EXPECT_EQ(cells[3].top(), 58);  // the tallest of the first row, then the gap
    EXPECT_EQ(cells[0].height(), 30);
    EXPECT_EQ(cells[6].width(), 100);  // the last row keeps the cell width
    // The rows are 50, 30 and 30 high with two gaps of 8, which makes 126 in all.
    EXPECT_EQ(grid.heightForWidth(316), 58 + 38 + 30);
    grid.setLayoutDirection(Qt::RightToLeft);
    // From right to left the first cell moves to the right end and covers pixels 216 to 315.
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
    window.resize(759, 400);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(squares->columns(), 2);
    // One pixel more crosses the limit of 760, and the squares already on screen must change from
    // two columns to four.
    window.resize(760, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(squares->columns(), 4);
    // Indexes start at 0, so this is the fifth square, "e", alone in the second row of four.
    auto* tile = window.findChild<QWidget*>(QStringLiteral("quick-4"));
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->height(), 64);
    tap(tile);
    EXPECT_EQ(tapped, 4);
    // An empty list builds no content, so the missing tap handler is never needed.
    QuickSquares none(QStringLiteral("Nothing"), {}, {});
    EXPECT_EQ(none.content(), nullptr);
}

TEST(DayLeaf, ShowsTheMonthOverTheDay) {
    run(L::setLang(QStringLiteral("en")));
    DayLeaf leaf(QDate(2024, 3, 5), 2, 74);
    EXPECT_EQ(leaf.width(), 74);
    EXPECT_EQ(leaf.monthText(), QStringLiteral("Mar"));
    EXPECT_EQ(leaf.dayText(), QStringLiteral("5"));
    // The leaf is never shown, so no layout sizes it. It has to get its size by hand before it is
    // drawn into the image.
    leaf.resize(leaf.sizeHint());
    const QImage img = leaf.grab().toImage();
    // Pixel 37 is the middle of the 74 wide leaf, and 2 lies just below its top edge.
    EXPECT_EQ(img.pixelColor(37, 2).rgb(), Cat::of(2).rgb());  // the band in the category colour
    run(L::setLang(QStringLiteral("ar")));
}

}  // namespace
