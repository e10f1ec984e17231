#pragma once
// The kit's fixed colour palettes and the two colour transforms that carry constants into them.
#include <QColor>
#include <QHash>
#include <QString>
#include <optional>

#include "app_export.h"

// The semantic colour set; one instance for the light palettes, one for the dark one.
struct NUV_APP_EXPORT NuvMeaning {
    QRgb success, successSoft, danger, dangerSoft, amber, amberSoft, inactive, inactiveSoft, errorText,
        okText, okFill, highText, highFill, highMark, critText, critFill;

    static const NuvMeaning& light();
    static const NuvMeaning& dark();
};

struct NUV_APP_EXPORT NuvPalette {
    QString id;
    QRgb bg, coat, coatShade, line, lineStrong, lineSoft, ink, muted, ink2, title, accent, accentDeep,
        accentSoft, deep, deeper, onDeep, onDeepMuted, onDeepFill, bandLine, onAccent, shade;
    bool dark;
    QRgb bandChip;
    std::optional<QRgb> onBandChip;

    // True when the band behind the header content is light (its deep colour is bright).
    bool lightBand() const;

    // A constant chosen for "teal", carried into this palette.
    QRgb tone(QRgb argb) const;
    // A colour that carries meaning by its hue: kept in light palettes, lightness-inverted in the dark one.
    QRgb mean(QRgb argb) const;

    // The transform caches, shared by all palettes and keyed by palette id and transform.
    const QHash<QRgb, QRgb>& toned() const;
    const QHash<QRgb, QRgb>& meant() const;
};

namespace colors {
// sRGB relative luminance (WCAG).
NUV_APP_EXPORT double luminance(QRgb argb);
// Source-over compositing of `over` on the opaque `base`; the result is opaque.
NUV_APP_EXPORT QRgb blend(QRgb over, QRgb base);
// The colour with its alpha replaced by `opacity` (0 to 1).
NUV_APP_EXPORT QRgb withOpacity(QRgb argb, double opacity);
}  // namespace colors
