#include <gtest/gtest.h>

#include <QWidget>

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
        EXPECT_EQ(c.style.weight, c.weight);
        EXPECT_DOUBLE_EQ(c.style.size, c.size);
        EXPECT_EQ(c.style.color.rgba(), c.color);
        EXPECT_EQ(c.style.font().weight(), c.weight);
    }
}

TEST(TextStyles, FractionalSizesBecomePointsAtNinetySixDpi) {
    const QFont whole = T::reg(14).font();
    EXPECT_EQ(whole.pixelSize(), 14);
    const QFont half = T::reg(12.5).font();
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
    EXPECT_FALSE(T::reg(12).fallback.has_value());

    testing_support::run(AppFonts::choose(AppFonts::byId(QStringLiteral("plex"))));
    EXPECT_EQ(T::family(), QStringLiteral("Plex"));
}

TEST(Direction, DefaultsToRightToLeftUntilTheApplicationSetsItsTest) {
    EXPECT_TRUE(NuvUi::isRtl());
    NuvUi::setIsRtl([] { return false; });
    EXPECT_FALSE(NuvUi::isRtl());
    NuvUi::setIsRtl({});
    EXPECT_TRUE(NuvUi::isRtl());
}

TEST(SizeClass, NarrowBelowSixHundred) {
    EXPECT_TRUE(look::isNarrowWidth(599.9));
    EXPECT_FALSE(look::isNarrowWidth(600));
    QWidget window;
    auto* child = new QWidget(&window);
    window.resize(599, 400);
    EXPECT_TRUE(look::isNarrow(child));
    window.resize(600, 400);
    EXPECT_FALSE(look::isNarrow(child));
    window.resize(1200, 400);
    EXPECT_FALSE(look::isNarrow(child));
}
