#pragma once
// The registry of the seven palettes and of the current one.
#include <QColor>
#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/env/notifier.h"
#include "nuv_ui/theme/nuv_palette.h"

// What the system bars should look like over the current palette's header band.
struct NUV_APP_EXPORT NuvBars {
    QRgb statusBar;
    bool statusIconsDark;
    bool statusBrightnessLight;
    QRgb navigationBar;
    bool navigationIconsLight;
};

class NUV_APP_EXPORT NuvTheme {
  public:
    // The seven palettes: teal, navy, blue, white, plum, sand, night.
    static const QList<const NuvPalette*>& all();
    static const NuvPalette& appDefault();
    static const NuvPalette& current();
    // Fires when `use` makes another palette current.
    static Notifier* changed();
    static void use(const NuvPalette& palette);
    // The palette of that exact id; teal when unknown or absent.
    static const NuvPalette& byId(const std::optional<QString>& id);
    static NuvBars bars();
};
