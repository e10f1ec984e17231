/*
 * Checks how sets of body areas become "body_" codes and are read back, and how a chosen set is
 * drawn and hit-tested. The code tests work on plain strings and sets, while the painter tests use
 * a design space of 120 by 200 units that is fitted into the box it is given. The tests that
 * compare palette colours set the palette themselves first, because it is shared by the whole
 * process.
 */
#include <gtest/gtest.h>

#include "nuv_ui/body/body_areas.h"
#include "nuv_ui/body/body_figure.h"
#include "nuv_ui/body/body_painter.h"
#include "nuv_ui/png_out.h"
#include "nuv_ui/theme/nuv_theme.h"

namespace {

using A = BodyArea;

TEST(BodyAreas, CodesFollowAreaOrder) {
    EXPECT_EQ(BodyAreas::code({A::hands, A::feet}), QStringLiteral("body_hf"));
    EXPECT_EQ(BodyAreas::code({A::neck, A::hands}), QStringLiteral("body_hn"));
    EXPECT_EQ(BodyAreas::code({A::hands, A::neck}), QStringLiteral("body_hn"));
    EXPECT_EQ(BodyAreas::code({A::hands, A::full}), QStringLiteral("body_hx"));
    EXPECT_EQ(BodyAreas::code({}), QString());
    // Filled from body_area::all(), so an area added there fails this expectation until its letter
    // and place in the order are written here.
    BodyAreaSet every;
    for (A a : body_area::all()) every.insert(a);
    EXPECT_EQ(BodyAreas::code(every), QStringLiteral("body_hfvualbknx"));
}

TEST(BodyAreas, ParseReadsLettersAfterThePrefix) {
    struct Case {
        const char* text;
        BodyAreaSet want;
    } cases[] = {
        {"body_fh", {A::hands, A::feet}},
        {"body_zz", {}},
        {"body", {}},
        {"Body_h", {}},
        {"body_x", {A::full}},
        {"body_", {}},
        {"body_hhvq", {A::hands, A::face}},
        {"hands", {}},
    };
    // Repeated letters collapse in the set and unknown ones are skipped: in "body_hhvq" the second
    // h adds nothing and q matches no area, leaving hands and face. The prefix must match in case
    // and include the underscore.
    for (const auto& c : cases) EXPECT_EQ(BodyAreas::parse(QString::fromLatin1(c.text)), c.want) << c.text;
    // Only the prefix counts here: "body_" passes although parse gives an empty set for it.
    EXPECT_TRUE(BodyAreas::isBody(QStringLiteral("body_")));
    EXPECT_FALSE(BodyAreas::isBody(QStringLiteral("Body_h")));
    EXPECT_FALSE(BodyAreas::isBody(QStringLiteral("medical_services")));
}

TEST(BodyAreas, NamesCodesAndTextKeys) {
    EXPECT_EQ(body_area::name(A::underarms), QStringLiteral("underarms"));
    EXPECT_EQ(body_area::code(A::face), QChar(u'v'));
    EXPECT_EQ(body_area::textKey(A::full), QStringLiteral("body.full"));
}

TEST(BodyFigure, IsSixTenthsOfItsHeightWide) {
    BodyFigure f({}, Qt::red, 40);
    EXPECT_EQ(f.size(), QSize(24, 40));
}

TEST(BodyPainter, CentresTheFigureInAWiderBox) {
    // The scale is the smaller of 200/120 and 100/200, so 0.5. The figure is then 60 wide, and
    // (200 - 60) / 2 = 70 is left on each side, which puts its far corner at 70 + 60 = 130.
    const QTransform t = BodyPainter::transform(QSizeF(200, 100));
    EXPECT_EQ(t.map(QPointF(0, 0)), QPointF(70, 0));
    EXPECT_EQ(t.map(QPointF(120, 200)), QPointF(130, 100));
}

TEST(BodyPainter, SpineMarksOnlyForBackWithoutFullBody) {
    EXPECT_TRUE(BodyPainter({A::back}, Qt::red, Qt::gray).showsSpine());
    EXPECT_FALSE(BodyPainter({A::back, A::full}, Qt::red, Qt::gray).showsSpine());
    EXPECT_FALSE(BodyPainter({A::full}, Qt::red, Qt::gray).showsSpine());
}

TEST(BodyPainter, HitTestsFindTheTopmostArea) {
    const QSizeF box(120, 200);  // design size
    const BodyPainter none({}, Qt::red, Qt::gray);
    struct Case {
        QPointF at;
        std::optional<A> want;
    } cases[] = {
        {{60, 24}, A::face}, {{60, 42}, A::neck},    {{23, 137}, A::hands},       {{45, 193}, A::feet},
        {{60, 80}, A::back}, {{60, 115}, A::bikini}, {{35, 75}, A::arms},         {{50, 140}, A::legs},
        {{43, 59}, A::back}, {{5, 5}, std::nullopt}, {{60, 199.9}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(none.areaAt(c.at, box), c.want) << c.at.x() << "," << c.at.y();
    // The underarms exist only when chosen; chosen hands grow.
    const BodyPainter chosen({A::underarms, A::hands}, Qt::red, Qt::gray);
    EXPECT_EQ(chosen.areaAt({43, 59}, box), A::underarms);
    // This point lies just past the end of an unchosen hand; the same point hits once hands are
    // chosen, so the hit shape has to grow along with the drawn one.
    EXPECT_EQ(none.areaAt({23, 146.5}, box), std::nullopt);
    EXPECT_EQ(chosen.areaAt({23, 146.5}, box), A::hands);
    // Scaled and centred: the head of a figure 100 high in a box 200 wide.
    EXPECT_EQ(none.areaAt({100, 12}, QSizeF(200, 100)), A::face);
}

TEST(BodyFigure, FullBodyPaintsEverythingInTheHighlight) {
    NuvTheme::use(NuvTheme::appDefault());
    const QColor hl(0xFF, 0x00, 0x80);
    // At a height of 200 the figure is 120 by 200, so one design unit is one pixel and the points
    // below can be given in design units.
    BodyFigure all(BodyAreas::parse(QStringLiteral("body_x")), hl, 200);
    BodyFigure back(BodyAreas::parse(QStringLiteral("body_b")), hl, 200);
    const QImage a =
        png_out::render(&all, all.size(), Qt::LeftToRight, QStringLiteral("body"), QStringLiteral("full"));
    const QImage b =
        png_out::render(&back, back.size(), Qt::LeftToRight, QStringLiteral("body"), QStringLiteral("back"));
    png_out::render(&back, back.size(), Qt::RightToLeft, QStringLiteral("body"), QStringLiteral("back"));
    // Counts pixels left in the base colour; a single one means that some part missed the
    // highlight.
    int base = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixelColor(x, y).rgb() == BodyFigure::baseColor().rgb()) ++base;
    EXPECT_EQ(base, 0);
    EXPECT_EQ(a.pixelColor(60, 24).rgb(), hl.rgb());
    EXPECT_EQ(a.pixelColor(60, 73).rgb(), hl.rgb());                 // no spine marks on the full body
    EXPECT_EQ(b.pixelColor(60, 56).rgb(), QColor(Qt::white).rgb());  // a spine mark on the back
    EXPECT_EQ(b.pixelColor(60, 24).rgb(), BodyFigure::baseColor().rgb());
}

TEST(BodyFigure, BaseColourFollowsThePalette) {
    NuvTheme::use(NuvTheme::byId(QStringLiteral("night")));
    EXPECT_EQ(BodyFigure::baseColor().rgba(), 0xFF5E716Du);
    // Switching back checks that the base colour is looked up on each call, and leaves the default
    // palette in force for tests that run later.
    NuvTheme::use(NuvTheme::appDefault());
    EXPECT_EQ(BodyFigure::baseColor().rgba(), 0xFFC5D3D0u);
}

}  // namespace
