#pragma once
// The kit's text styles: a size, a weight and a colour on the user's chosen font.
#include <QColor>
#include <QFont>
#include <QStringList>
#include <optional>

#include "app_export.h"

struct NUV_APP_EXPORT TextStyle {
    double size = 14;  // logical pixels
    int weight = 400;
    QColor color;
    std::optional<QString> family;
    std::optional<QStringList> fallback;

    // The font to draw with: the family followed by the fallback list, the size in logical pixels.
    QFont font() const;
};

class NUV_APP_EXPORT T {
  public:
    // The current font choice's family and fallback list; written when a font is applied.
    static const std::optional<QString>& family();
    static const std::optional<QStringList>& fallback();
    static void setFamily(std::optional<QString> family, std::optional<QStringList> fallback);

    static TextStyle _s(std::optional<int> weight, QColor color, double size);
    static TextStyle reg(double size, std::optional<QColor> color = std::nullopt);
    static TextStyle semi(double size, std::optional<QColor> color = std::nullopt);
    static TextStyle bold(double size, std::optional<QColor> color = std::nullopt);
    static TextStyle muted();
    static TextStyle regular();
};

// Sets a font size in logical pixels: whole sizes as pixels, fractional ones as points at 96 dpi.
NUV_APP_EXPORT void setLogicalSize(QFont& font, double size);
