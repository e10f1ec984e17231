/*
 * Holds the palettes as constants and one pointer to the palette in use. A switch goes through
 * use, which moves the pointer and then notifies, so listeners read the new colours from current.
 * Palettes are told apart by address here and in the grid, so callers pass on the references they
 * get from all, byId or current and not copies. bars derives the system bar look from the current
 * palette at the moment of the call.
 */
#include "nuv_ui/theme/nuv_theme.h"

namespace {

// Field order: id, bg, coat, coatShade, line, lineStrong, lineSoft, ink, muted, ink2, title, accent,
// accentDeep, accentSoft, deep, deeper, onDeep, onDeepMuted, onDeepFill, bandLine, onAccent, shade,
// dark, bandChip, onBandChip.
const NuvPalette kTeal{"teal",     0xFFEEF3F2, 0xFFFFFFFF, 0xFFF6F9F9,  0xFFDFE7E8, 0xFFC6D3D4, 0xFFEBF0EF,
                       0xFF13231F, 0xFF5D6F6A, 0xFF4B5E59, 0xFF0D6B5E,  0xFF0E7C70, 0xFF0A5F56, 0xFFE2F2EF,
                       0xFF0D7368, 0xFF08443E, 0xFFFFFFFF, 0xDBFFFFFF,  0x1CFFFFFF, 0x00000000, 0xFFFFFFFF,
                       0xFF0B2A26, false,      0xFFFFFFFF, std::nullopt};
// A bandLine with zero alpha, as here, means that the preview draws no line under the band.
const NuvPalette kNavy{"navy",     0xFFEEF1F6, 0xFFFFFFFF, 0xFFF6F8FB,  0xFFDEE4EE, 0xFFC5CFDD, 0xFFEAEEF4,
                       0xFF131B2B, 0xFF5B6577, 0xFF4A5568, 0xFF1D3B6E,  0xFF23467F, 0xFF172F57, 0xFFE3E9F4,
                       0xFF23467F, 0xFF0F2347, 0xFFFFFFFF, 0xDBFFFFFF,  0x1CFFFFFF, 0x00000000, 0xFFFFFFFF,
                       0xFF0B1730, false,      0xFFFFFFFF, std::nullopt};
const NuvPalette kBlue{"blue",     0xFFEDF2F8, 0xFFFFFFFF, 0xFFF5F8FC,  0xFFDCE5F0, 0xFFC2D0E1, 0xFFE9EFF6,
                       0xFF12202F, 0xFF586878, 0xFF475869, 0xFF174F8C,  0xFF1D63B0, 0xFF154A85, 0xFFE2ECF7,
                       0xFF1F5FA8, 0xFF123E73, 0xFFFFFFFF, 0xDBFFFFFF,  0x1CFFFFFF, 0x00000000, 0xFFFFFFFF,
                       0xFF0B2036, false,      0xFFFFFFFF, std::nullopt};
// The one palette with a white band: onDeep is therefore dark, bandLine is opaque to set the band
// off from the page, and lightBand is true.
const NuvPalette kWhite{"white",    0xFFF1F2F4, 0xFFFFFFFF, 0xFFF7F8F9, 0xFFE1E4E8, 0xFFC9CED5, 0xFFECEEF1,
                        0xFF15191E, 0xFF5E6670, 0xFF4C545E, 0xFF2F3B45, 0xFF2F3B45, 0xFF1F282F, 0xFFE8EBEE,
                        0xFFFFFFFF, 0xFFFFFFFF, 0xFF15191E, 0xFF5E6670, 0xFFEEF0F2, 0xFFE3E6EA, 0xFFFFFFFF,
                        0xFF15191E, false,      0xFF2F3B45, 0xFFFFFFFF};
const NuvPalette kPlum{"plum",     0xFFF5EFF3, 0xFFFFFFFF, 0xFFFAF6F9,  0xFFEADFE6, 0xFFD6C5D0, 0xFFF1E9EE,
                       0xFF22141E, 0xFF6B5A65, 0xFF5A4954, 0xFF6A2E5C,  0xFF8A3B77, 0xFF6A2D5C, 0xFFF4E6F0,
                       0xFF7A3468, 0xFF4A1C40, 0xFFFFFFFF, 0xDBFFFFFF,  0x1CFFFFFF, 0x00000000, 0xFFFFFFFF,
                       0xFF2A0F22, false,      0xFFFFFFFF, std::nullopt};
const NuvPalette kSand{"sand",     0xFFF5F1EA, 0xFFFFFFFF, 0xFFFAF7F2,  0xFFE8DFD2, 0xFFD4C6B3, 0xFFF0EAE1,
                       0xFF221B12, 0xFF6A5F51, 0xFF594E40, 0xFF6B4E2A,  0xFF8A6236, 0xFF6A4A27, 0xFFF2E9DC,
                       0xFF7A5C36, 0xFF4A3720, 0xFFFFFFFF, 0xDBFFFFFF,  0x1CFFFFFF, 0x00000000, 0xFFFFFFFF,
                       0xFF2A1E10, false,      0xFFFFFFFF, std::nullopt};
// The one palette with dark set, so mean changes colours only here and tone also turns their
// lightness over.
const NuvPalette kNight{"night",    0xFF0F1A19, 0xFF182624, 0xFF1D2D2A, 0xFF2A3C38, 0xFF3A4F4A, 0xFF213230,
                        0xFFE6EEEC, 0xFF9DB0AB, 0xFFB0C0BC, 0xFF7FD6C7, 0xFF3FB6A5, 0xFF7FD6C7, 0xFF173B36,
                        0xFF17403A, 0xFF0A1C1A, 0xFFFFFFFF, 0xDBFFFFFF, 0x1CFFFFFF, 0x00000000, 0xFF06201C,
                        0xFF000000, true,       0xFFE6EEEC, 0xFF0A3D37};

// Returns the pointer by reference so that use can assign through it; teal is current until then.
const NuvPalette*& currentRef() {
    static const NuvPalette* p = &kTeal;
    return p;
}

}  // namespace

const QList<const NuvPalette*>& NuvTheme::all() {
    // The grid shows its cards in this order and adds the shuffle card. NuvThemeGrid::cellRects
    // makes exactly eight cells, so a palette added here needs another cell there, or the last
    // card gets no place.
    static const QList<const NuvPalette*> list{&kTeal, &kNavy, &kBlue, &kWhite, &kPlum, &kSand, &kNight};
    return list;
}

const NuvPalette& NuvTheme::appDefault() {
    return kTeal;
}
const NuvPalette& NuvTheme::current() {
    return *currentRef();
}

// Allocated once and not deleted, so it stays valid even while statics are torn down at exit.
Notifier* NuvTheme::changed() {
    static Notifier* n = new Notifier();
    return n;
}

// Keeps the address, so the palette must outlive its use as the current one.
void NuvTheme::use(const NuvPalette& palette) {
    if (currentRef() == &palette) return;
    // The pointer moves before the notification; the other order would let listeners repaint in
    // the old colours.
    currentRef() = &palette;
    changed()->notify();
}

const NuvPalette& NuvTheme::byId(const std::optional<QString>& id) {
    if (id) {
        for (const NuvPalette* p : all())
            if (p->id == *id) return *p;
    }
    return appDefault();
}

NuvBars NuvTheme::bars() {
    const NuvPalette& p = current();
    // White's deep has luminance 1 and asks for dark status icons; teal's is about 0.13 and does
    // not.
    const bool lightTop = colors::luminance(p.deep) > 0.5;
    return {0x00000000, lightTop, lightTop, p.coat, p.dark};
}
