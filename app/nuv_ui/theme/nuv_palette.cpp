/*
 * Carries colours from the reference palette into the others by way of HSL, and holds the semantic
 * colours and the colour arithmetic. tone and mean share one path: return the input where the
 * palette needs no change, look in the cache, otherwise run transform and store the result. tone
 * also turns hue and saturation towards the palette's accent, while mean leaves the hue alone. The
 * caches are static and keyed by palette id, so two palettes with one id would share results.
 */
#include "nuv_ui/theme/nuv_palette.h"

#include "nuv_ui/theme/nuv_theme.h"

#include <algorithm>
#include <cmath>

namespace {

struct Hsl {
    double h, s, l;
};

Hsl toHsl(QRgb c) {
    const double r = qRed(c) / 255.0, g = qGreen(c) / 255.0, b = qBlue(c) / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double l = (mx + mn) / 2;
    const double d = mx - mn;
    // Equal channels have no hue, and d would be a zero divisor below, so greys leave here.
    if (d == 0) return {0, 0, l};
    const double s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    double h;
    // Adding 6 before the remainder keeps reds that lean to blue positive: -0.5 becomes 5.5, or
    // 330 degrees.
    if (mx == r)
        h = std::fmod((g - b) / d + 6, 6);
    else if (mx == g)
        h = (b - r) / d + 2;
    else
        h = (r - g) / d + 4;
    return {h * 60, s, l};
}

QRgb fromHsl(const Hsl& c, int alpha) {
    const double chroma = (1 - std::abs(2 * c.l - 1)) * c.s;
    const double hp = c.h / 60;
    const double x = chroma * (1 - std::abs(std::fmod(hp, 2) - 1));
    double r = 0, g = 0, b = 0;
    if (hp < 1) {
        r = chroma, g = x;
    } else if (hp < 2) {
        r = x, g = chroma;
    } else if (hp < 3) {
        g = chroma, b = x;
    } else if (hp < 4) {
        g = x, b = chroma;
    } else if (hp < 5) {
        r = x, b = chroma;
    } else {
        r = chroma, b = x;
    }
    const double m = c.l - chroma / 2;
    auto ch = [m](double v) { return std::clamp(static_cast<int>(std::lround((v + m) * 255)), 0, 255); };
    return qRgba(ch(r), ch(g), ch(b), alpha);
}

QRgb transform(QRgb x, const NuvPalette& p, bool rotate) {
    Hsl c = toHsl(x | 0xFF000000u);
    const Hsl a = toHsl(p.accent);
    if (rotate) {
        if (c.s >= 0.01) {
            // Teal's accent 0xFF0E7C70 has a hue near 173.5 and a saturation near 0.8, so a
            // constant of that hue lands on the target's accent hue, about 217 for navy. Adding
            // 720 keeps the remainder non-negative.
            c.h = std::fmod(c.h + a.h - 173.5 + 720, 360);
            c.s = std::clamp(c.s * a.s / 0.8, 0.0, 1.0);
        } else if (p.dark) {
            // Near-greys take a tint in a dark palette only; in light ones they pass unchanged.
            c.s = 0.2;
            c.h = a.h;
        }
    }
    if (p.dark) {
        double l;
        // Lightness is turned over in three pieces that meet: 1 gives 0.115, 0.75 gives 0.315, 0.4
        // gives 0.715 and 0 gives 0.955.
        if (c.l >= 0.75)
            l = (1 - c.l) * 0.8 + 0.115;
        else if (c.l >= 0.4)
            l = (0.75 - c.l) * 1.142857142857143 + 0.315;
        else
            l = (0.4 - c.l) * 0.6 + 0.715;
        // This tests the new lightness, so colours that end up darker than 0.35 lose nearly half
        // their saturation.
        c.s = l >= 0.35 ? std::clamp(c.s * 0.9, 0.0, 1.0) : c.s * 0.55;
        c.l = l;
    }
    return fromHsl(c, qAlpha(x));
}

QHash<QString, QHash<QRgb, QRgb>>& cache() {
    static QHash<QString, QHash<QRgb, QRgb>> c;
    return c;
}

// The first request creates an empty map. A later first use of another id or suffix may move it,
// so the reference is for immediate use.
QHash<QRgb, QRgb>& mapOf(const NuvPalette& p, const char* suffix) {
    return cache()[p.id + QLatin1String(suffix)];
}

// Compares addresses, so a copy of teal would go through transform.
bool isTeal(const NuvPalette& p) {
    return &p == &NuvTheme::appDefault();
}

}  // namespace

const NuvMeaning& NuvMeaning::light() {
    static const NuvMeaning m{0xFF1B865B, 0xFFE5F4EC, 0xFFC2372F, 0xFFFBE9E7, 0xFFA8670F, 0xFFFCF1DF,
                              0xFF7C0E1A, 0xFFF6E6E8, 0xFFD8434E, 0xFF16704D, 0xFFE3F3EB, 0xFF87500A,
                              0xFFFBEFDC, 0xFFC27C12, 0xFFA3271E, 0xFFFBE6E3};
    return m;
}

const NuvMeaning& NuvMeaning::dark() {
    static const NuvMeaning m{0xFF4CC38A, 0xFF16382A, 0xFFF07A70, 0xFF3E1F1C, 0xFFE5A84A, 0xFF3A2C14,
                              0xFFE88E99, 0xFF3A1C22, 0xFFF07A70, 0xFF8FE0B6, 0xFF16382A, 0xFFF0C98A,
                              0xFF3D2F16, 0xFFE5A84A, 0xFFF6ABA3, 0xFF43211E};
    return m;
}

bool NuvPalette::lightBand() const {
    return colors::luminance(deep) > 0.5;
}

const QHash<QRgb, QRgb>& NuvPalette::toned() const {
    return mapOf(*this, "/t");
}
const QHash<QRgb, QRgb>& NuvPalette::meant() const {
    return mapOf(*this, "/m");
}

QRgb NuvPalette::tone(QRgb argb) const {
    if (isTeal(*this)) return argb;
    QHash<QRgb, QRgb>& m = mapOf(*this, "/t");
    if (auto it = m.constFind(argb); it != m.constEnd()) return *it;
    const QRgb out = transform(argb, *this, true);
    m.insert(argb, out);
    return out;
}

QRgb NuvPalette::mean(QRgb argb) const {
    if (!dark) return argb;
    QHash<QRgb, QRgb>& m = mapOf(*this, "/m");
    if (auto it = m.constFind(argb); it != m.constEnd()) return *it;
    const QRgb out = transform(argb, *this, false);
    m.insert(argb, out);
    return out;
}

double colors::luminance(QRgb argb) {
    auto lin = [](int v) {
        const double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(qRed(argb)) + 0.7152 * lin(qGreen(argb)) + 0.0722 * lin(qBlue(argb));
}

QRgb colors::blend(QRgb over, QRgb base) {
    const double a = qAlpha(over) / 255.0;
    auto ch = [a](int o, int b) { return static_cast<int>(std::lround(o * a + b * (1 - a))); };
    return qRgb(ch(qRed(over), qRed(base)), ch(qGreen(over), qGreen(base)), ch(qBlue(over), qBlue(base)));
}

QRgb colors::withOpacity(QRgb argb, double opacity) {
    const int a = std::clamp(static_cast<int>(std::lround(opacity * 255)), 0, 255);
    // An alpha already in argb is dropped, not multiplied: 0.35 gives 89.
    return (argb & 0x00FFFFFFu) | (static_cast<QRgb>(a) << 24);
}
