/*
 * Checks that the icon code points in use can be drawn with the icon font, and that a code point
 * the font lacks is replaced by one it has. The tests compare glyph::shown(), which picks the code
 * point to draw, with what the font reports through inFont(), and then compare painted pixels. The
 * icon font must be registered before they run.
 */
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QPainter>
#include <memory>

#include "nuv_ui/controls/pill.h"
#include "nuv_ui/theme/glyph.h"

namespace {

bool inFont(int codePoint) {
    return QFontMetricsF(glyph::font(24)).inFontUcs4(uint(codePoint));
}

// Every icon code point that the kit and the screens name.
constexpr int kNamedIcons[] = {
    57346, 57379, 57410, 57411, 57497, 57500, 57510, 57511, 57513, 57514, 57520, 57582, 57585, 57588,
    57590, 57605, 57612, 57613, 57614, 57616, 57620, 57621, 57629, 57630, 57631, 57635, 57636, 57637,
    57649, 57651, 57655, 57656, 57660, 57669, 57671, 57678, 57716, 57813, 57835, 57894, 57963, 58057,
    58313, 58355, 58356, 58386, 58528, 58553, 58654, 58678, 58820, 58824, 58825, 58827, 58828, 58829,
    58830, 58831, 58838, 58839, 58900, 58958, 58960, 58984, 59205, 59206, 59389, 59390, 59444, 59445,
    59462, 59472, 59500, 59506, 59507, 59512, 59527, 59534, 59573, 59621, 59631, 59636, 59682, 59979,
    59995, 60007, 60066, 60236, 60283, 60364, 61257, 61283, 61412, 61491, 61584, 61705, 61828, 61902,
    62003, 62961, 63209, 63214, 63493, 63503, 63639, 63641};

}  // namespace

TEST(KitGlyphs, TheKitsOwnCodePoints) {
    EXPECT_EQ(glyph::kTick, 58984);
    EXPECT_EQ(glyph::kMoreClosed, 59527);
    EXPECT_EQ(glyph::kExpandLess, 58830);
    EXPECT_EQ(glyph::kExpandMore, 58831);
}

TEST(KitGlyphs, EveryNamedIconDrawsAGlyphOfTheFont) {
    // Stops here if the font is absent; otherwise every icon in the list would fail with a message
    // that hides the cause.
    ASSERT_TRUE(inFont(0xE5CA)) << "the icon font is not registered";
    for (int cp : kNamedIcons) EXPECT_TRUE(inFont(glyph::shown(cp))) << cp;
}

TEST(KitGlyphs, OnlyIconsTheFontLacksAreDrawnWithAnotherGlyph) {
    for (int cp : kNamedIcons) {
        // Code points missing from the font are passed over here; the test above already requires
        // their replacements to exist.
        if (inFont(cp)) EXPECT_EQ(glyph::shown(cp), cp) << cp;
    }
    // The replacement is needed only while this holds: 58984 (0xE668) has no glyph in the font.
    EXPECT_FALSE(inFont(glyph::kTick));
    EXPECT_EQ(glyph::shown(glyph::kTick), 0xE5CA);  // the font's check mark
    EXPECT_EQ(glyph::text(glyph::kTick), QString(QChar(0xE5CA)));
}

TEST(KitGlyphs, TheTickIsPaintedAsTheFontsCheckMarkNotAsAMissingGlyph) {
    auto blank = [] {
        QImage img(48, 48, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        return img;
    };
    auto painted = [&](int cp) {
        QImage img = blank();
        QPainter p(&img);
        glyph::paint(p, QRectF(0, 0, 48, 48), cp, 40, Qt::black);
        return img;
    };
    QImage missing = blank();
    {
        QPainter p(&missing);
        p.setFont(glyph::font(40));
        p.setPen(Qt::black);
        // This is kTick's own value, drawn directly and without glyph::shown(), which gives the
        // font's picture for a missing glyph to compare against. The enclosing block ends the
        // painter before the image is read.
        const char32_t raw = 0xE668;
        p.drawText(QRectF(0, 0, 48, 48), Qt::AlignCenter, QString::fromUcs4(&raw, 1));
    }
    const QImage tick = painted(glyph::kTick);
    EXPECT_NE(tick, blank());
    EXPECT_EQ(tick, painted(0xE5CA));
    EXPECT_NE(tick, missing);
    // The okay pill keeps the tick's code point as its icon.
    std::unique_ptr<Pill> ok(dash::okPill(QStringLiteral("Normal")));
    // The look holds the unreplaced code point, so the swap to 0xE5CA happens at drawing time.
    EXPECT_EQ(ok->look().icon, glyph::kTick);
}
