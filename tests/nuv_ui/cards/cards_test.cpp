/*
 * Checks the cards, bands, tiles, pills and chips through their public getters and, where paint
 * matters, through single pixels of a grabbed picture. Many tests build a widget once, switch the
 * palette and read it again, so they hold only while colours are looked up at the time of use and
 * not stored at construction. The palette is process-wide, and each test that switches it holds a
 * ThemeGuard. The last two tests compare whole pictures of card shadows, first stretched against
 * fully drawn, then with and without the parts an opaque fill hides.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "nuv_ui/cards/card_shadow.h"
#include "nuv_ui/cards/cat_icon.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/cards/dash_card.h"
#include "nuv_ui/cards/deep_band.h"
#include "nuv_ui/cards/fill_box.h"
#include "nuv_ui/cards/square_tile.h"
#include "nuv_ui/cards/stat_tile.h"
#include "nuv_ui/charts/legend_dot.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/pill.h"
#include "nuv_ui/controls/tag_chip.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/category_colors.h"
#include "nuv_ui/theme/glyph.h"
#include "nuv_ui/theme/nuv_theme.h"
#include "nuv_ui/theme/on_deep.h"
#include "nuv_ui/theme_guard.h"
#include "support/async.h"

namespace {
// Grabs afresh on each call, so the pixel shows the palette in force now. The point is in picture
// pixels, which match widget coordinates only at a device pixel ratio of 1.
QRgb pixel(QWidget& w, QPoint at) {
    return w.grab().toImage().pixel(at);
}
}  // namespace

TEST(Card, DefaultsFollowThePalette) {
    ThemeGuard guard;
    CoatCard card(new QWidget, {});
    EXPECT_EQ(card.borderColor(), C::line());
    EXPECT_EQ(card.fillColor(), C::coat());
    // The same card is kept across the switch: its default border and fill must follow the new
    // palette without being set again.
    NuvTheme::use(NuvTheme::byId(QStringLiteral("night")));
    EXPECT_EQ(card.borderColor().rgba(), 0xFF2A3C38u);
    EXPECT_EQ(card.fillColor().rgba(), 0xFF182624u);
    card.resize(200, 120);
    EXPECT_EQ(pixel(card, QPoint(100, 60)), 0xFF182624u);
}

TEST(FillBox, FillsItsRoundedRectInTheColourOfTheCurrentPalette) {
    ThemeGuard guard;
    FillBox box([] { return C::dangerSoft(); }, 10);
    box.resize(120, 40);
    const QImage day = box.grab().toImage();
    EXPECT_EQ(day.pixel(60, 20), C::dangerSoft().rgba());
    // Two pixels in from the left edge but at mid height, where the rounding of 10 no longer cuts
    // into the box.
    EXPECT_EQ(day.pixel(2, 20), C::dangerSoft().rgba());
    // The corners stay outside the rounding.
    EXPECT_NE(day.pixel(0, 0), C::dangerSoft().rgba());
    EXPECT_NE(day.pixel(119, 39), C::dangerSoft().rgba());
    NuvTheme::use(NuvTheme::byId(QStringLiteral("night")));
    // Guards the next check: if both palettes had the same colour here, a box that kept its old
    // colour would pass unnoticed.
    ASSERT_NE(C::dangerSoft().rgba(), day.pixel(60, 20));
    EXPECT_EQ(pixel(box, QPoint(60, 20)), C::dangerSoft().rgba());
}

TEST(Card, TakesTapsOnlyWithAnActionAndInsideItsShape) {
    // Without an action the card is not tappable.
    CoatCard still(new QWidget, {});
    EXPECT_FALSE(still.tappable());
    int taps = 0;
    CoatCardOptions o;
    o.radius = 18;
    o.margin = QMargins(10, 10, 10, 10);
    o.semanticLabel = QStringLiteral("Patient card");
    CoatCard card(new QWidget, o, [&] { ++taps; });
    card.resize(200, 100);
    card.show();
    EXPECT_EQ(card.accessibleName(), "Patient card");
    // Only this click counts. The surface starts at 10,10 with a radius of 18, so its first corner
    // is rounded about (28, 28); the click at (12, 12) is 16 away on both axes, about 22.6 in all,
    // and falls outside the curve.
    QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(100, 50));
    QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(3, 3));    // in the margin
    QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(12, 12));  // outside the rounded corner
    EXPECT_EQ(taps, 1);
    // The margin of 10 comes off every side: 200 by 100 leaves 180 by 80.
    EXPECT_EQ(card.surface(), QRectF(10, 10, 180, 80));
}

TEST(Card, EdgeBoxIsAnOutlinedCard) {
    EdgeBox box(new QWidget, QMargins(8, 8, 8, 8));
    EXPECT_EQ(box.fillColor(), QColor(Qt::transparent));
    EXPECT_EQ(box.borderColor(), C::line());
    EXPECT_DOUBLE_EQ(box.options().radius, 10);
    EXPECT_DOUBLE_EQ(box.options().borderWidth, 1);
    EXPECT_FALSE(box.options().shadow);
}

TEST(HeaderBand, BottomLineOnlyWhenTheBandLineIsVisible) {
    ThemeGuard guard;
    DeepBand band(new QWidget, {}, 150, -20, -10);
    band.resize(400, 120);
    EXPECT_FALSE(band.drawsBottomLine());
    EXPECT_EQ(pixel(band, QPoint(0, 0)), C::deep().rgba());
    NuvTheme::use(NuvTheme::byId(QStringLiteral("white")));
    EXPECT_TRUE(band.drawsBottomLine());
    // Row 119 is the last of the 120 rows, where the line is drawn.
    EXPECT_EQ(pixel(band, QPoint(200, 119)), 0xFFE3E6EAu);
    EXPECT_DOUBLE_EQ(band.markOpacity(), 0.05);
    NuvTheme::use(NuvTheme::byId(QStringLiteral("navy")));
    EXPECT_DOUBLE_EQ(band.markOpacity(), 0.075);
}

TEST(HeaderBand, MarkSizeAndPlaceFollowDirection) {
    DeepBand band(new QWidget, {}, 150, 12, -8);
    band.resize(400, 120);
    // The mark keeps its own proportions: the height is the given 150 and the width follows from
    // it. The -8 lets it rise above the top of the band, and the 12 is its distance from the
    // trailing edge, hence 400 - 12 = 388 for the right side.
    QRectF r = band.markRect();
    EXPECT_NEAR(r.width(), 172.34, 0.005);
    EXPECT_DOUBLE_EQ(r.height(), 150);
    EXPECT_DOUBLE_EQ(r.top(), -8);
    EXPECT_NEAR(r.right(), 400 - 12, 1e-9);
    // Right to left, the trailing edge is the left one, so the same 12 is now measured from there.
    band.setLayoutDirection(Qt::RightToLeft);
    EXPECT_DOUBLE_EQ(band.markRect().left(), 12);
}

TEST(HeaderBand, MarkPainterGetsTheBandColourAndOpacity) {
    QColor seen;
    double opacity = -1;
    // The painter is set for the class, not for one band, and this one writes to locals by
    // reference. It must be cleared before the test returns, or a later band would call it after
    // those locals are gone.
    DeepBand::setMarkPainter([&](QPainter&, const QRectF&, const QColor& c, double o) {
        seen = c;
        opacity = o;
    });
    DeepBand band(new QWidget, {}, 100, 0, 0);
    band.resize(300, 100);
    // A grab runs the paint without showing the band; until then the mark painter has not been
    // called for it.
    band.grab();
    DeepBand::setMarkPainter({});
    EXPECT_EQ(seen, C::onDeep());
    EXPECT_DOUBLE_EQ(opacity, 0.075);
}

TEST(HeaderBand, OnDeepHoldsHoweverDeep) {
    auto* outer = new QWidget;
    auto* mid = new QWidget(outer);
    // The button is built before there is a band, and two widgets down from the band's direct
    // child. The answer must therefore come from walking the parents at the time of the call, not
    // from what was known at construction.
    auto* btn = new Btn(QStringLiteral("x"), BtnKind::ghost, mid);
    DeepBand band(outer, {}, 100, 0, 0);
    EXPECT_TRUE(OnDeep::of(btn));
    Btn alone(QStringLiteral("y"));
    EXPECT_FALSE(OnDeep::of(&alone));
}

TEST(Dashboard, CardSubtitleShownOnlyWhenNotEmpty) {
    DashCard bare(0xE7FD, 2, QStringLiteral("Today"), new QWidget, {});
    EXPECT_NE(bare.findChild<KitText*>(QStringLiteral("dashTitle")), nullptr);
    // With no subtitle the label is not created at all, rather than created empty, so it can take
    // no room in the layout.
    EXPECT_EQ(bare.findChild<KitText*>(QStringLiteral("dashSubtitle")), nullptr);
    DashCardOptions o;
    o.subtitle = QStringLiteral("12 visits");
    o.divider = true;
    DashCard full(0xE7FD, 2, QStringLiteral("Today"), new QWidget, o);
    auto* sub = full.findChild<KitText*>(QStringLiteral("dashSubtitle"));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->text(), "12 visits");
    EXPECT_DOUBLE_EQ(full.options().radius, 20);
    EXPECT_TRUE(full.options().shadow);
}

TEST(Dashboard, SliverCardBuildsItemsAsTheyScrollIntoView) {
    // Declared before the scroll area, so it outlives the card whose builder counts into it; the
    // area owns the card and destroys it first.
    int asked = 0;
    auto* card = new SliverDashCard(
        0xE7FD, 1, QStringLiteral("List"), QString(), 500,
        [&](int i) {
            ++asked;
            auto* row = new QWidget;
            row->setObjectName(QStringLiteral("row-%1").arg(i));
            row->setFixedHeight(30);
            return row;
        },
        QMargins(14, 14, 14, 14), 8);
    QScrollArea area;
    area.setWidgetResizable(true);
    area.setWidget(card);
    area.resize(300, 400);
    area.show();
    // Rows are not there as soon as the area is shown; the event loop has to run before the first
    // ones are built.
    ASSERT_TRUE(testing_support::waitUntil([&] { return card->builtCount() > 0; }));
    QApplication::processEvents();
    const int first = card->builtCount();
    // At 30 high, no more than 14 rows can show at once in 400, so 40 leaves room for some built
    // ahead while still ruling out all 500.
    EXPECT_LT(first, 40);
    // The builder is asked once for each row that is built, with no trial calls.
    EXPECT_EQ(asked, first);
    for (int i = 0; i < 5; ++i) {
        // The maximum is read again on each pass because building more rows can change the card's
        // height.
        area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
        QApplication::processEvents();
    }
    EXPECT_GT(card->builtCount(), first);
    // Rows that have scrolled away stay alive: the first can still be found after the jump to the
    // end.
    EXPECT_NE(card->findChild<QWidget*>(QStringLiteral("row-0")), nullptr);
}

TEST(Tiles, StatValueShrinksToFitAndStaysLeftToRight) {
    FitValue fit(QStringLiteral("1,234,567,890.00"), QStringLiteral("SYP"));
    fit.resize(fit.sizeHint());
    EXPECT_DOUBLE_EQ(fit.scale(), 1.0);
    // Half the wanted width needs a scale of about one half; the bound of 0.55 leaves room for
    // rounding.
    fit.resize(fit.sizeHint().width() / 2, fit.sizeHint().height());
    EXPECT_LT(fit.scale(), 0.55);
    fit.resize(fit.sizeHint().width() * 2, fit.sizeHint().height());
    EXPECT_DOUBLE_EQ(fit.scale(), 1.0);  // never grown

    StatTileOptions o;
    o.unit = QStringLiteral("SYP");
    o.note = QStringLiteral("since Monday");
    StatTile tile(0xE227, 3, QStringLiteral("Income"), QStringLiteral("12,500"), o);
    tile.setLayoutDirection(Qt::RightToLeft);
    auto* value = tile.findChild<FitValue*>(QStringLiteral("statValue"));
    ASSERT_NE(value, nullptr);
    // The spoken name joins number and unit with a space in reading order, even though the tile is
    // laid out right to left.
    EXPECT_EQ(value->accessibleName(), "12,500 SYP");
    EXPECT_DOUBLE_EQ(tile.options().radius, 18);
    EXPECT_EQ(tile.options().padding, QMargins(14, 12, 14, 12));
}

TEST(Tiles, SquareBadgeAndSemantics) {
    SquareTile none(0xE7FD, 4, QStringLiteral("Queue"));
    EXPECT_EQ(none.accessibleName(), "Queue");
    // A badge rectangle exists only with a count; without one it is empty and the name carries no
    // number.
    EXPECT_TRUE(none.badgeRect().isEmpty());
    SquareTileOptions three;
    three.count = 3;
    SquareTile some(0xE7FD, 4, QStringLiteral("Queue"), three);
    some.resize(180, 140);
    EXPECT_EQ(some.accessibleName(), "Queue: 3");
    EXPECT_DOUBLE_EQ(some.badgeRect().width(), 24);
    EXPECT_DOUBLE_EQ(some.badgeRect().height(), 24);
    // The badge ends 14 short of the right edge, at 166 in a tile 180 wide.
    EXPECT_DOUBLE_EQ(some.badgeRect().right(), 180 - 14);
    SquareTileOptions many;
    many.count = 120;
    SquareTile lots(0xE7FD, 4, QStringLiteral("Queue"), many);
    lots.resize(180, 140);
    // A short count gives a 24 by 24 disc; a longer one may only widen the badge.
    EXPECT_GT(lots.badgeRect().width(), 24);
    // The badge takes the category colour unless given one.
    EXPECT_EQ(lots.grab().toImage().pixel(lots.badgeRect().center().toPoint() + QPoint(0, -9)),
              PicColors::of(4).rgba());
}

TEST(Tiles, SquareLeastHeight) {
    SquareTileOptions o;
    o.height = 160;
    o.compact = true;
    SquareTile t(0xE7FD, 1, QStringLiteral("Lab"), o);
    // The given height is a floor for the size hint, and it holds for a compact tile too.
    EXPECT_GE(t.sizeHint().height(), 160);
}

TEST(CategoryIcon, GlyphSizeDefaultsToFiftySixHundredths) {
    CatIcon icon(0xE7FD, 2, 50, 12);
    // 0.56 of the side of 50 is 28; a size passed explicitly replaces the derived one.
    EXPECT_DOUBLE_EQ(icon.glyphSize(), 28);
    CatIcon given(0xE7FD, 2, 50, 12, 20.0);
    EXPECT_DOUBLE_EQ(given.glyphSize(), 20);
    EXPECT_EQ(icon.size(), QSize(50, 50));
    // At mid height and 3 from the left edge this is background: a centred glyph of 28 only spans
    // 11 to 39.
    EXPECT_EQ(icon.grab().toImage().pixel(3, 25), Cat::soft(2).rgba());
}

TEST(Pills, ShortcutColours) {
    ThemeGuard guard;
    // The shortcut functions return a bare pointer to a pill with no parent, so the caller has to
    // own it.
    std::unique_ptr<Pill> ok(dash::okPill(QStringLiteral("Normal")));
    EXPECT_EQ(ok->look().text.color, C::okText());
    EXPECT_EQ(ok->look().fill, C::okFill());
    EXPECT_EQ(ok->look().icon, glyph::kTick);
    std::unique_ptr<Pill> high(dash::highPill(QStringLiteral("High"), std::nullopt, QStringLiteral("hp")));
    EXPECT_EQ(high->objectName(), "hp");
    EXPECT_EQ(high->look().fill, C::highFill());
    std::unique_ptr<Pill> crit(dash::critPill(QStringLiteral("Critical")));
    EXPECT_EQ(crit->look().text.color, C::critText());
    std::unique_ptr<Pill> plain(dash::plainPill(QStringLiteral("Plain")));
    EXPECT_EQ(plain->look().text.color.rgba(), NuvTheme::current().ink2);
    EXPECT_EQ(plain->look().fill, C::tone(0xFFEEF2F1));
    std::unique_ptr<Pill> cat12(dash::catPill(QStringLiteral("x"), 12));
    std::unique_ptr<Pill> cat0(dash::catPill(QStringLiteral("x"), 0));
    // Category numbers wrap: 12 gives the same fill as 0.
    EXPECT_EQ(cat12->look().fill, cat0->look().fill);
    // 0xFF0E7C70 mixed 20 % toward black in a light palette.
    EXPECT_EQ(cat0->look().text.color.rgba(), qRgb(11, 99, 90));
    NuvTheme::use(NuvTheme::byId(QStringLiteral("night")));
    // In the dark palette the category colour is used as it is, without the mix toward black. The
    // pill was built before the switch, so look() must work its colours out on each call.
    EXPECT_EQ(cat0->look().text.color, PicColors::of(0));
    EXPECT_EQ(crit->look().fill.rgba(), 0xFF43211Eu);
}

TEST(Pills, PillMeasures) {
    // The colours are passed as functions rather than values, which lets a pill follow a palette
    // change.
    Pill p(
        QStringLiteral("Tag"), [] { return QColor(Qt::black); }, [] { return QColor(Qt::white); });
    const ChipLook l = p.look();
    EXPECT_DOUBLE_EQ(l.radius, 13);
    EXPECT_DOUBLE_EQ(l.padX, 10);
    EXPECT_DOUBLE_EQ(l.padY, 4);
    EXPECT_DOUBLE_EQ(l.text.size, 12);
    EXPECT_FALSE(p.tappable());
}

TEST(SmallChips, TagChipIconTakesTheTextColour) {
    TagChipOptions o;
    o.icon = 0xE7FD;
    o.textColor = QColor(Qt::darkRed);
    TagChip chip(QStringLiteral("Allergy"), o);
    // No icon colour is given, so the icon falls back to the text colour, and below, with neither
    // given, to the default ink.
    EXPECT_EQ(chip.look().iconColor, QColor(Qt::darkRed));
    EXPECT_EQ(chip.look().fill, C::tone(0xFFF5F8F7));
    EXPECT_EQ(chip.look().border, C::tone(0xFFE5ECEA));
    TagChip plain(QStringLiteral("x"));
    EXPECT_EQ(plain.look().iconColor, C::ink());
    LegendDot dot(QColor(Qt::green), QStringLiteral("Paid"));
    EXPECT_EQ(dot.look().dot, QColor(Qt::green));
    EXPECT_DOUBLE_EQ(dot.look().dotGap, 6);
    EXPECT_DOUBLE_EQ(dot.look().text.size, 12);
}

namespace {
// The shadow of `box` on a transparent picture, stretched from the kept rings or drawn in full.
QImage shadowOf(const QRectF& box, double radius, const BoxShadow& s, double dpr, bool stretched) {
    // The picture is sized in device pixels and told its ratio before the painter opens on it, so
    // the drawing below is in logical units at every ratio.
    QImage out(QSize(520, 420) * dpr, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    QPainter p(&out);
    // The two calls take different boxes: paint applies the shadow's offset and spread itself,
    // while rings expects them already applied. A spread of -5 therefore shrinks the box by 5 on
    // each side.
    if (stretched)
        card_shadow::paint(p, box, radius, s);
    else
        card_shadow::rings(p, box.translated(s.dx, s.dy).adjusted(-s.spread, -s.spread, s.spread, s.spread),
                           radius, s);
    return out;
}
}  // namespace

TEST(CardShadow, AStretchedShadowLooksLikeItsRingsDrawnInFull) {
    struct Case {
        const char* name;
        QRectF box;
        double dpr;
    };
    const Case cases[] = {
        {"an open card", QRectF(60, 60, 400, 300), 1},
        {"a folded card, too low for a straight side once spread", QRectF(60, 60, 400, 48), 1},
        {"a small square", QRectF(60, 60, 30, 30), 1},
        {"an open card at twice the pixels", QRectF(60, 60, 400, 300), 2},
    };
    for (const Case& c : cases) {
        for (const BoxShadow& s : card_shadow::card()) {
            SCOPED_TRACE(std::string(c.name) + " blur " + std::to_string(s.blur));
            const QImage full = shadowOf(c.box, 18, s, c.dpr, false);
            const QImage stretched = shadowOf(c.box, 18, s, c.dpr, true);
            int worst = 0;
            // Keeps two blank pictures from passing as equal.
            bool drawn = false;
            for (int y = 0; y < full.height(); ++y) {
                for (int x = 0; x < full.width(); ++x) {
                    const QRgb a = full.pixel(x, y), b = stretched.pixel(x, y);
                    drawn = drawn || qAlpha(a) > 0;
                    // The largest gap in any of the four channels, out of 255. The values are
                    // compared one by one because stretching can round differently from direct
                    // drawing.
                    worst = std::max({worst, std::abs(qAlpha(a) - qAlpha(b)), std::abs(qRed(a) - qRed(b)),
                                      std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                }
            }
            EXPECT_TRUE(drawn) << "the shadow shows";
            EXPECT_LE(worst, 2) << "no pixel differs by more than a rounding";
        }
    }
}

TEST(CardShadow, PiecesLeftOutUnderAnOpaqueFillChangeNoPixel) {
    struct Case {
        const char* name;
        QRectF box;
        double radius;
        double dpr;
        QList<BoxShadow> shadows;
    };
    // A shadow drawn wholly inside the box, its corner pieces under the box's rounded corners.
    const QList<BoxShadow> tucked{{0x60000000, 0, 0, 2, -5}};
    const Case cases[] = {
        {"an open card", QRectF(60, 60, 400, 300), 18, 1, card_shadow::card()},
        {"a list card", QRectF(16, 16, 480, 72), 14, 1, card_shadow::card()},
        {"a low card, its sides all corner", QRectF(60, 60, 400, 40), 18, 1, card_shadow::card()},
        {"a list card at one and a half pixels", QRectF(16, 16, 480, 72), 14, 1.5, card_shadow::card()},
        {"an open card at twice the pixels", QRectF(60, 60, 400, 300), 18, 2, card_shadow::card()},
        {"a shadow tucked in the corners", QRectF(60, 60, 400, 300), 18, 1, tucked},
    };
    // Has to be opaque: only then does the fill hide what was left out beneath it.
    const QColor fill(0xFFFDFEFE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Paints shadows and then the fill in the order a card does. The flag tells paint that an
        // opaque fill follows, so it may skip pieces that will be covered; false makes it draw
        // them all.
        const auto card = [&c, &fill](bool filledAfter) {
            QImage out(QSize(520, 420) * c.dpr, QImage::Format_ARGB32_Premultiplied);
            out.setDevicePixelRatio(c.dpr);
            out.fill(Qt::transparent);
            QPainter p(&out);
            p.setRenderHint(QPainter::Antialiasing);
            for (const BoxShadow& s : c.shadows) card_shadow::paint(p, c.box, c.radius, s, filledAfter);
            QPainterPath shape;
            shape.addRoundedRect(c.box, c.radius, c.radius);
            p.fillPath(shape, fill);
            return out;
        };
        // Compares every pixel exactly, with no tolerance: a skipped piece must have been wholly
        // hidden.
        EXPECT_TRUE(card(true) == card(false));
    }
}
