/*
 * Pins the theme's colours to literal tables and checks the rules around them: palette lookup,
 * change notification, system bar colours, toning with its caches, and category tints. Colours are
 * read in two ways, from a NuvPalette directly or through accessors such as C, which follow the
 * palette last passed to NuvTheme::use(). Because that choice is shared by the whole process, each
 * test here that calls use() first declares a ThemeGuard. Several tests also expect teal to be
 * current when they start.
 */
#include <gtest/gtest.h>

#include <array>

#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/category_colors.h"
#include "nuv_ui/theme/nuv_theme.h"
#include "nuv_ui/theme_guard.h"

namespace {

// One column of the palette table, in field order.
struct Column {
    const char* id;
    // Values are 0xAARRGGBB and are tied to palette fields by position alone, in the order of the
    // fields array in the table test. Index 16, for instance, is onDeepMuted, and 0xDBFFFFFF there
    // is white at alpha 219. Adding a field means changing this size, every column, and that array
    // together.
    std::array<QRgb, 21> colors;
    bool dark;
    QRgb bandChip;
    // Equal to colors[11] where the fallback applies, as in teal (0xFF0A5F56). White and night
    // differ from their accentDeep, so those two carry a value of their own.
    QRgb onBandChipShown;  // C.onBandChip: the palette's own, else accentDeep
};

const Column kColumns[] = {
    {"teal",
     {0xFFEEF3F2, 0xFFFFFFFF, 0xFFF6F9F9, 0xFFDFE7E8, 0xFFC6D3D4, 0xFFEBF0EF, 0xFF13231F,
      0xFF5D6F6A, 0xFF4B5E59, 0xFF0D6B5E, 0xFF0E7C70, 0xFF0A5F56, 0xFFE2F2EF, 0xFF0D7368,
      0xFF08443E, 0xFFFFFFFF, 0xDBFFFFFF, 0x1CFFFFFF, 0x00000000, 0xFFFFFFFF, 0xFF0B2A26},
     false,
     0xFFFFFFFF,
     0xFF0A5F56},
    {"navy",
     {0xFFEEF1F6, 0xFFFFFFFF, 0xFFF6F8FB, 0xFFDEE4EE, 0xFFC5CFDD, 0xFFEAEEF4, 0xFF131B2B,
      0xFF5B6577, 0xFF4A5568, 0xFF1D3B6E, 0xFF23467F, 0xFF172F57, 0xFFE3E9F4, 0xFF23467F,
      0xFF0F2347, 0xFFFFFFFF, 0xDBFFFFFF, 0x1CFFFFFF, 0x00000000, 0xFFFFFFFF, 0xFF0B1730},
     false,
     0xFFFFFFFF,
     0xFF172F57},
    {"blue",
     {0xFFEDF2F8, 0xFFFFFFFF, 0xFFF5F8FC, 0xFFDCE5F0, 0xFFC2D0E1, 0xFFE9EFF6, 0xFF12202F,
      0xFF586878, 0xFF475869, 0xFF174F8C, 0xFF1D63B0, 0xFF154A85, 0xFFE2ECF7, 0xFF1F5FA8,
      0xFF123E73, 0xFFFFFFFF, 0xDBFFFFFF, 0x1CFFFFFF, 0x00000000, 0xFFFFFFFF, 0xFF0B2036},
     false,
     0xFFFFFFFF,
     0xFF154A85},
    {"white",
     {0xFFF1F2F4, 0xFFFFFFFF, 0xFFF7F8F9, 0xFFE1E4E8, 0xFFC9CED5, 0xFFECEEF1, 0xFF15191E,
      0xFF5E6670, 0xFF4C545E, 0xFF2F3B45, 0xFF2F3B45, 0xFF1F282F, 0xFFE8EBEE, 0xFFFFFFFF,
      0xFFFFFFFF, 0xFF15191E, 0xFF5E6670, 0xFFEEF0F2, 0xFFE3E6EA, 0xFFFFFFFF, 0xFF15191E},
     false,
     0xFF2F3B45,
     0xFFFFFFFF},
    {"plum",
     {0xFFF5EFF3, 0xFFFFFFFF, 0xFFFAF6F9, 0xFFEADFE6, 0xFFD6C5D0, 0xFFF1E9EE, 0xFF22141E,
      0xFF6B5A65, 0xFF5A4954, 0xFF6A2E5C, 0xFF8A3B77, 0xFF6A2D5C, 0xFFF4E6F0, 0xFF7A3468,
      0xFF4A1C40, 0xFFFFFFFF, 0xDBFFFFFF, 0x1CFFFFFF, 0x00000000, 0xFFFFFFFF, 0xFF2A0F22},
     false,
     0xFFFFFFFF,
     0xFF6A2D5C},
    {"sand",
     {0xFFF5F1EA, 0xFFFFFFFF, 0xFFFAF7F2, 0xFFE8DFD2, 0xFFD4C6B3, 0xFFF0EAE1, 0xFF221B12,
      0xFF6A5F51, 0xFF594E40, 0xFF6B4E2A, 0xFF8A6236, 0xFF6A4A27, 0xFFF2E9DC, 0xFF7A5C36,
      0xFF4A3720, 0xFFFFFFFF, 0xDBFFFFFF, 0x1CFFFFFF, 0x00000000, 0xFFFFFFFF, 0xFF2A1E10},
     false,
     0xFFFFFFFF,
     0xFF6A4A27},
    {"night",
     {0xFF0F1A19, 0xFF182624, 0xFF1D2D2A, 0xFF2A3C38, 0xFF3A4F4A, 0xFF213230, 0xFFE6EEEC,
      0xFF9DB0AB, 0xFFB0C0BC, 0xFF7FD6C7, 0xFF3FB6A5, 0xFF7FD6C7, 0xFF173B36, 0xFF17403A,
      0xFF0A1C1A, 0xFFFFFFFF, 0xDBFFFFFF, 0x1CFFFFFF, 0x00000000, 0xFF06201C, 0xFF000000},
     true,
     0xFFE6EEEC,
     0xFF0A3D37},
};

}  // namespace

TEST(Palettes, ListHoldsTheSevenInOrderWithTealAsDefault) {
    QStringList ids;
    for (const NuvPalette* p : NuvTheme::all()) ids << p->id;
    EXPECT_EQ(ids, QStringList({"teal", "navy", "blue", "white", "plum", "sand", "night"}));
    // Compares addresses: the default is the very object at the front of the list, not an equal
    // copy.
    EXPECT_EQ(&NuvTheme::appDefault(), NuvTheme::all().front());
    EXPECT_EQ(NuvTheme::current().id, "teal");
}

TEST(Palettes, EveryColourMatchesItsTableThroughTheAccessors) {
    ThemeGuard guard;
    for (const Column& col : kColumns) {
        SCOPED_TRACE(col.id);
        const NuvPalette& p = NuvTheme::byId(QString::fromLatin1(col.id));
        // byId() answers an unknown id with teal, so without this stop a misspelt id in the table
        // would be compared against the wrong palette.
        ASSERT_EQ(p.id, col.id);
        const std::array<QRgb, 21> fields{
            p.bg,     p.coat,   p.coatShade,   p.line,       p.lineStrong, p.lineSoft,   p.ink,
            p.muted,  p.ink2,   p.title,       p.accent,     p.accentDeep, p.accentSoft, p.deep,
            p.deeper, p.onDeep, p.onDeepMuted, p.onDeepFill, p.bandLine,   p.onAccent,   p.shade};
        EXPECT_EQ(fields, col.colors);
        EXPECT_EQ(p.dark, col.dark);
        EXPECT_EQ(p.bandChip, col.bandChip);
        // Must come before the accessors are read below, since C takes its colours from the
        // current palette.
        NuvTheme::use(p);
        // Every getter of C except ink2 and shade, which C does not expose.
        const std::array<QColor, 19> shown{C::bg(),         C::coat(),     C::coatShade(),  C::line(),
                                           C::lineStrong(), C::lineSoft(), C::ink(),        C::muted(),
                                           C::title(),      C::accent(),   C::accentDeep(), C::accentSoft(),
                                           C::deep(),       C::deeper(),   C::onDeep(),     C::onDeepMuted(),
                                           C::onDeepFill(), C::bandLine(), C::onAccent()};
        // Maps the 19 getters onto the 21 columns by skipping 8 (ink2) and 20 (shade). From
        // shown[8] on the two are one apart: title is shown[8] but colors[9], and onAccent is
        // shown[18] but colors[19].
        const std::array<int, 19> index{0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
        for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i].rgba(), col.colors[index[i]]) << i;
        EXPECT_EQ(C::bandChip().rgba(), col.bandChip);
        EXPECT_EQ(C::onBandChip().rgba(), col.onBandChipShown);
        // Light palettes use their ink (index 6) for the toast; a dark one uses a fixed colour,
        // since its ink is light.
        EXPECT_EQ(C::toast().rgba(), col.dark ? 0xFF2E3F3C : col.colors[6]);
    }
}

TEST(Palettes, MeaningSetFollowsTheDarkFlag) {
    ThemeGuard guard;
    struct Row {
        // A pointer to the accessor, not a stored colour, so each palette in the loop below is
        // asked afresh after use().
        QColor (*get)();
        QRgb light, dark;
    };
    const Row rows[] = {
        {C::success, 0xFF1B865B, 0xFF4CC38A},   {C::successSoft, 0xFFE5F4EC, 0xFF16382A},
        {C::danger, 0xFFC2372F, 0xFFF07A70},    {C::dangerSoft, 0xFFFBE9E7, 0xFF3E1F1C},
        {C::amber, 0xFFA8670F, 0xFFE5A84A},     {C::amberSoft, 0xFFFCF1DF, 0xFF3A2C14},
        {C::inactive, 0xFF7C0E1A, 0xFFE88E99},  {C::inactiveSoft, 0xFFF6E6E8, 0xFF3A1C22},
        {C::errorText, 0xFFD8434E, 0xFFF07A70}, {C::okText, 0xFF16704D, 0xFF8FE0B6},
        {C::okFill, 0xFFE3F3EB, 0xFF16382A},    {C::highText, 0xFF87500A, 0xFFF0C98A},
        {C::highFill, 0xFFFBEFDC, 0xFF3D2F16},  {C::highMark, 0xFFC27C12, 0xFFE5A84A},
        {C::critText, 0xFFA3271E, 0xFFF6ABA3},  {C::critFill, 0xFFFBE6E3, 0xFF43211E},
    };
    // These colours depend on the dark flag alone, not on the palette's own hues: danger is
    // 0xFFC2372F in every light palette and 0xFFF07A70 in a dark one.
    for (const NuvPalette* p : NuvTheme::all()) {
        NuvTheme::use(*p);
        for (const Row& r : rows)
            EXPECT_EQ(r.get().rgba(), p->dark ? r.dark : r.light) << p->id.toStdString();
    }
}

TEST(NuvThemeRegistry, ByIdIsExactAndFallsBackToTeal) {
    EXPECT_EQ(&NuvTheme::byId(QStringLiteral("night")), NuvTheme::all().back());
    // Covers no id, an empty id, wrong case and an unknown name. "NAVY" is the telling one for
    // case: a lookup that ignored case would return navy, whereas "Teal" would give the default
    // either way.
    for (const std::optional<QString>& id :
         {std::optional<QString>(), std::optional<QString>(QString()), std::optional<QString>("Teal"),
          std::optional<QString>("NAVY"), std::optional<QString>("purple")})
        EXPECT_EQ(&NuvTheme::byId(id), &NuvTheme::appDefault());
}

TEST(NuvThemeRegistry, UseNotifiesOnlyOnAChange) {
    ThemeGuard guard;
    int fired = 0;
    QObject scope;
    // The scope object is the connection's context. It is destroyed before fired, which ends the
    // connection, so the lambda cannot run with a dangling reference.
    QObject::connect(NuvTheme::changed(), &Notifier::changed, &scope, [&] { ++fired; });
    // Selecting the palette already in use must stay silent, which presumes teal is current at
    // this point.
    NuvTheme::use(NuvTheme::appDefault());
    EXPECT_EQ(fired, 0);
    NuvTheme::use(NuvTheme::byId(QStringLiteral("plum")));
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(NuvTheme::current().id, "plum");
    NuvTheme::use(NuvTheme::byId(QStringLiteral("plum")));
    EXPECT_EQ(fired, 1);
}

TEST(NuvThemeRegistry, OnlyWhiteHasALightBandAndDarkStatusIcons) {
    ThemeGuard guard;
    for (const NuvPalette* p : NuvTheme::all()) {
        const bool white = p->id == "white";
        EXPECT_EQ(p->lightBand(), white) << p->id.toStdString();
        NuvTheme::use(*p);
        // Read after use(), because the bar colours are derived from the current palette. The
        // navigation bar takes the coat colour, and its icons turn light only for a dark palette.
        const NuvBars bars = NuvTheme::bars();
        EXPECT_EQ(bars.statusIconsDark, white);
        EXPECT_EQ(bars.statusBrightnessLight, white);
        EXPECT_EQ(bars.statusBar, 0x00000000u);
        EXPECT_EQ(bars.navigationBar, p->coat);
        EXPECT_EQ(bars.navigationIconsLight, p->dark);
    }
}

TEST(ColourToning, WorkedExamples) {
    struct Case {
        const char* palette;
        // The two operations differ in the night rows: tone shifts a colour towards the palette,
        // while mean also swaps light and dark, turning white into 0xFF1D1D1D and black into
        // 0xFFF4F4F4. Alpha is kept in the translucent case, 0x80 in and 0x80 out.
        bool tone;  // else mean
        QRgb in, out;
    };
    const Case cases[] = {
        {"navy", true, 0x80808080, 0x80808080},   {"night", true, 0x80808080, 0x8086ABA6},
        {"navy", true, 0xFFEEF2F1, 0xFFEFF0F1},   {"night", true, 0xFFEEF2F1, 0xFF272B2A},
        {"night", false, 0xFFC2372F, 0xFFD5736E}, {"night", false, 0xFFFFFFFF, 0xFF1D1D1D},
        {"night", false, 0xFF000000, 0xFFF4F4F4},
    };
    for (const Case& c : cases) {
        // Called on the palette object itself, so the current palette is neither read nor changed.
        const NuvPalette& p = NuvTheme::byId(QString::fromLatin1(c.palette));
        EXPECT_EQ(c.tone ? p.tone(c.in) : p.mean(c.in), c.out)
            << c.palette << " " << std::hex << c.in << (c.tone ? " tone" : " mean");
    }
}

TEST(ColourToning, TealToneAndLightMeanReturnTheInputWithoutCaching) {
    const QRgb inputs[] = {0x33123456, 0xFFC2372F, 0x00000000, 0xFFEEF2F1};
    const NuvPalette& teal = NuvTheme::appDefault();
    for (QRgb v : inputs) EXPECT_EQ(teal.tone(v), v);
    // Holds in any test order, because teal's tone returns its input without storing an entry.
    EXPECT_TRUE(teal.toned().isEmpty());
    for (const NuvPalette* p : NuvTheme::all()) {
        // Dark palettes do change colours in mean(), so they are left out of both checks.
        if (p->dark) continue;
        for (QRgb v : inputs) EXPECT_EQ(p->mean(v), v) << p->id.toStdString();
        EXPECT_TRUE(p->meant().isEmpty());
    }
}

TEST(ColourToning, ResultsAreCachedPerPaletteAndValue) {
    const NuvPalette& plum = NuvTheme::byId(QStringLiteral("plum"));
    // The caches live for the whole process and are never emptied, so an earlier test (or an
    // earlier repetition of this one) may already have toned the colour: step to one not yet seen.
    QRgb v = 0xFF5D8A7F;
    while (plum.toned().contains(v)) ++v;
    const qsizetype before = plum.toned().size();
    const QRgb first = plum.tone(v);
    EXPECT_EQ(plum.toned().size(), before + 1);
    EXPECT_EQ(plum.toned().value(v), first);
    // The round trip through QColor gives the same number by another way, showing that the cache
    // is keyed by value; the size must then stay at before + 1.
    const QColor sameValue = QColor::fromRgba(v);
    EXPECT_EQ(plum.tone(sameValue.rgba()), first);
    EXPECT_EQ(plum.toned().size(), before + 1);
    // A toned colour keeps its relative hue to the accent, so it differs from the input.
    EXPECT_NE(first, v);
}

TEST(ColourToning, CurrentPaletteAccessorsFollowUse) {
    ThemeGuard guard;
    // Teal returns the colour unchanged. The same call after the switch gives night's result, so
    // the accessor looks up the palette on each call.
    EXPECT_EQ(C::tone(0x80808080).rgba(), 0x80808080u);
    NuvTheme::use(NuvTheme::byId(QStringLiteral("night")));
    EXPECT_EQ(C::tone(0x80808080).rgba(), 0x8086ABA6u);
    EXPECT_EQ(C::mean(0xFFC2372F).rgba(), 0xFFD5736Eu);
}

TEST(CategoryColours, IndexOutsideTheListMeansZero) {
    // Valid positions are 0 to 9. Others fall back to 0 and do not wrap round: 12 gives the colour
    // at 0, not the one at 2, and -1 does not give the last.
    for (int i : {-1, 10, 12, 1000}) {
        EXPECT_EQ(PicColors::of(i), PicColors::of(0));
        EXPECT_EQ(Cat::soft(i), Cat::soft(0));
        EXPECT_EQ(PicColors::soft(i), PicColors::soft(0));
    }
    EXPECT_EQ(PicColors::of(1).rgba(), 0xFF1F6FB2u);
    EXPECT_EQ(Cat::of(9).rgba(), 0xFF4B5E59u);
}

TEST(CategoryColours, SoftTintsAreOpaqueBlends) {
    ThemeGuard guard;
    // 0xFF0E7C70 at alpha 0.11 (28/255) over white.
    EXPECT_EQ(Cat::soft(0).rgba(), colors::blend(0x1C0E7C70, 0xFFFFFFFF));
    // The tint is blended over the palette's coat, white here. PicColors uses a stronger alpha
    // than Cat: 0x24 (36) against 0x1C (28).
    EXPECT_EQ(PicColors::soft(0).rgba(), colors::blend(0x240E7C70, 0xFFFFFFFF));
    NuvTheme::use(NuvTheme::byId(QStringLiteral("night")));
    // In night the coat is 0xFF182624 and the alphas rise to 0x2E (46) and 0x33 (51). The tints
    // are worked out for the current palette, so they have to be read after use().
    EXPECT_EQ(Cat::soft(3).rgba(), colors::blend(0x2E7B4BB0, 0xFF182624));
    EXPECT_EQ(PicColors::soft(3).rgba(), colors::blend(0x337B4BB0, 0xFF182624));
    // The same value that night's mean() gives for 0xFFC2372F in the worked examples.
    EXPECT_EQ(PicColors::of(5).rgba(), 0xFFD5736Eu);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(Cat::soft(i).alpha(), 255);
        EXPECT_EQ(PicColors::soft(i).alpha(), 255);
    }
}

TEST(CategoryColours, BlendComposesSourceOver) {
    // The two ends of the range: an opaque source replaces what lies below, and a source with
    // alpha 0 leaves it as it was, whatever its colour bits.
    EXPECT_EQ(colors::blend(0xFF102030, 0xFFFFFFFF), 0xFF102030u);
    EXPECT_EQ(colors::blend(0x00102030, 0xFF405060), 0xFF405060u);
    // Black at alpha 128 leaves 255 − 128 = 127 of the white, which is 0x7F in each channel, and
    // the result is opaque.
    EXPECT_EQ(colors::blend(0x80000000, 0xFFFFFFFF), 0xFF7F7F7Fu);
}
