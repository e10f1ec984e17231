/*
 * Checks how a text style takes its colour, weight, size and family, and how it turns into a
 * QFont. The palette, the chosen font family, the application's font and the direction test belong
 * to the whole program, so a test sets the value it depends on or works from the one left before
 * it. Styles are plain values once made: a later change of palette or family shows in the next
 * style asked for. The last two tests cover the reading direction and the width at which a window
 * counts as narrow.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QGuiApplication>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <string>

#include "nuv_ui/theme/app_fonts.h"
#include "nuv_ui/theme/look.h"
#include "nuv_ui/theme/nuv_theme.h"
#include "nuv_ui/theme/nuv_ui.h"
#include "nuv_ui/theme/text_styles.h"
#include "support/async.h"

TEST(TextStyles, DefaultColourIsReadWhenTheStyleIsMade) {
    NuvTheme::use(NuvTheme::byId(QStringLiteral("night")));
    EXPECT_EQ(T::reg(13).color.rgba(), 0xFFE6EEECu);
    NuvTheme::use(NuvTheme::appDefault());
    // The default palette stays in force after this, and the next test expects the same 0xFF13231F
    // without choosing one.
    EXPECT_EQ(T::reg(13).color.rgba(), 0xFF13231Fu);
}

TEST(TextStyles, WeightsSizesAndColours) {
    struct Case {
        TextStyle style;
        int weight;
        double size;
        QRgb color;
    };
    const Case cases[] = {
        {T::reg(13), 400, 13, 0xFF13231F},
        {T::semi(15.5), 600, 15.5, 0xFF13231F},
        {T::bold(16, QColor::fromRgba(0x80FF0000)), 700, 16, 0x80FF0000},
        {T::muted(), 400, 12.5, 0xFF5D6F6A},
        {T::regular(), 400, 14, 0xFF13231F},
        {T::_s(std::nullopt, QColor(Qt::blue), 11), 400, 11, 0xFF0000FF},
    };
    for (const Case& c : cases) {
        // Weight is checked twice, on the style and on the font made from it, since the font is
        // what text is drawn with.
        EXPECT_EQ(c.style.weight, c.weight);
        EXPECT_DOUBLE_EQ(c.style.size, c.size);
        EXPECT_EQ(c.style.color.rgba(), c.color);
        EXPECT_EQ(c.style.font().weight(), c.weight);
    }
}

TEST(TextStyles, FractionalSizesBecomePointsAtNinetySixDpi) {
    // QFont takes whole pixels only, so a fractional size has to be given in points: 12.5 px
    // becomes 12.5 * 72 / 96 = 9.375 pt.
    const QFont whole = T::reg(14).font();
    EXPECT_EQ(whole.pixelSize(), 14);
    const QFont half = T::reg(12.5).font();
    // QFont answers -1 for the pixel size once its size was set in points.
    EXPECT_EQ(half.pixelSize(), -1);
    EXPECT_DOUBLE_EQ(half.pointSizeF(), 12.5 * 72 / 96);
}

TEST(TextStyles, FamilyFollowsTheAppliedFontChoice) {
    // The test program applies no font of its own before this point.
    T::setFamily(std::nullopt, std::nullopt);
    const TextStyle before = T::reg(12);
    EXPECT_FALSE(before.family.has_value());
    EXPECT_FALSE(before.fallback.has_value());

    testing_support::run(AppFonts::choose(AppFonts::byId(QStringLiteral("noto-sans"))));
    const TextStyle sans = T::semi(12);
    EXPECT_EQ(sans.family, QStringLiteral("NotoSans"));
    ASSERT_TRUE(sans.fallback.has_value());
    EXPECT_EQ(*sans.fallback, QStringList{QStringLiteral("NotoSansArabic")});
    EXPECT_EQ(sans.font().families(), QStringList({"NotoSans", "NotoSansArabic"}));

    testing_support::run(AppFonts::choose(AppFonts::byId(QStringLiteral("cairo"))));
    EXPECT_EQ(T::reg(12).family, QStringLiteral("Cairo"));
    // Cairo brings no fallback, so the NotoSansArabic of the choice before it must be gone.
    EXPECT_FALSE(T::reg(12).fallback.has_value());

    testing_support::run(AppFonts::choose(AppFonts::byId(QStringLiteral("plex"))));
    EXPECT_EQ(T::family(), QStringLiteral("Plex"));
}

namespace {

// A style's font as it is made from the application's font, the style's families, size and weight.
QFont textStylesMadeFont(const TextStyle& style) {
    // A default QFont starts from the application's font at this moment, so the expected font
    // follows each change of it.
    QFont f;
    QStringList families;
    if (style.family) families << *style.family;
    if (style.fallback) families << *style.fallback;
    // Families are set only when the style names some; otherwise the application's family stays
    // and is not marked as set.
    if (!families.isEmpty()) f.setFamilies(families);
    setLogicalSize(f, style.size);
    f.setWeight(static_cast<QFont::Weight>(style.weight));
    return f;
}

}  // namespace

TEST(TextStyles, AStylesFontIsMadeOfItAndOfTheApplicationsFontEveryTime) {
    // More styles than a thread keeps fonts of, asked for again and again in turn, some of them
    // changed in place.
    QList<TextStyle> styles;
    for (int i = 0; i < 40; ++i) {
        // The bold styles share size 12 and differ only by family and fallback: number 20 has
        // both, number 2 has neither.
        TextStyle s = i % 3 == 0 ? T::reg(10 + i * 0.5) : i % 3 == 1 ? T::semi(10 + i) : T::bold(12);
        if (i % 4 == 0) s.family = QStringLiteral("Family %1").arg(i);
        if (i % 5 == 0) s.fallback = QStringList{QStringLiteral("Fallback"), QString::number(i)};
        styles << s;
    }
    const QFont appFont = QGuiApplication::font();
    // Round 0 asks first, round 1 asks under another application font, round 2 asks with the first
    // font back and some styles edited in place.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        if (round == 1) {
            // The application's font changes what a style leaves unset.
            QFont changed = appFont;
            changed.setFamily(QStringLiteral("Changed Family"));
            changed.setHintingPreference(QFont::PreferNoHinting);
            changed.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
            QGuiApplication::setFont(changed);
        }
        if (round == 2) QGuiApplication::setFont(appFont);
        for (qsizetype i = 0; i < styles.size(); ++i) {
            TextStyle& s = styles[i];
            // Style 0 meets both conditions: its weight goes from 400 to 500 and its size from 10
            // to 11.
            if (round == 2 && i % 7 == 0) s.weight = 500;
            if (round == 2 && i % 6 == 0) s.size += 1;
            // The second request repeats the first with nothing changed, so a font that was kept
            // must equal a fresh one too.
            for (int again = 0; again < 2; ++again) {
                const QFont font = s.font();
                const QFont made = textStylesMadeFont(s);
                EXPECT_EQ(font, made) << i;
                EXPECT_EQ(font.families(), made.families()) << i;
                EXPECT_EQ(font.hintingPreference(), made.hintingPreference()) << i;
                EXPECT_EQ(font.letterSpacing(), made.letterSpacing()) << i;
                // The mask records which attributes were set explicitly; the others may still be
                // inherited, so two fonts that look alike can differ here.
                EXPECT_EQ(font.resolveMask(), made.resolveMask()) << i;
            }
        }
    }
    EXPECT_EQ(T::semi(13).font().hintingPreference(), appFont.hintingPreference());
}

TEST(Direction, DefaultsToRightToLeftUntilTheApplicationSetsItsTest) {
    EXPECT_TRUE(NuvUi::isRtl());
    NuvUi::setIsRtl([] { return false; });
    EXPECT_FALSE(NuvUi::isRtl());
    // An empty function brings the right-to-left default back, also for the tests that follow.
    NuvUi::setIsRtl({});
    EXPECT_TRUE(NuvUi::isRtl());
}

TEST(SizeClass, NarrowBelowSixHundred) {
    EXPECT_TRUE(look::isNarrowWidth(599.9));
    EXPECT_FALSE(look::isNarrowWidth(600));
    QWidget window;
    // The child is never resized, so the answers can change only with the width of its window.
    auto* child = new QWidget(&window);
    window.resize(599, 400);
    EXPECT_TRUE(look::isNarrow(child));
    window.resize(600, 400);
    EXPECT_FALSE(look::isNarrow(child));
    window.resize(1200, 400);
    EXPECT_FALSE(look::isNarrow(child));
}
