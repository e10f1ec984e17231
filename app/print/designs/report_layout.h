#pragma once
// A print design's layout as the renderer reads it: bands, elements and their fonts.
#include <QList>
#include <QMap>
#include <QString>
#include <optional>
#include <stdexcept>

#include "app_export.h"

// A layout text that cannot be read: invalid JSON, a value of the wrong type, a band or element that
// is not an object.
class NUV_APP_EXPORT ReportLayoutError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct NUV_APP_EXPORT ReportFont {
    double size = 0;  // points
    bool bold = false, italic = false, underline = false;
    QString color, family;
};

struct NUV_APP_EXPORT ReportElement {
    QString band, type;
    double x = 0, y = 0, w = 0, h = 0;  // mm
    QString text, binding, src, prefix, format, align, valign, back, borderColor;
    bool border = false;
    double borderW = 0;  // px
    int rotate = 0;
    std::optional<ReportFont> font;

    bool isShape() const;  // "box", "line", "vline"
    // 90, 180 or 270; any other value is no rotation.
    int rotation() const;
};

struct NUV_APP_EXPORT ReportBand {
    double height = 0;
    bool visible = true;
};

struct NUV_APP_EXPORT ReportLayout {
    std::optional<QString> lang;
    bool detailWrap = false;
    QString bgImg;
    bool bgPrint = false;
    QMap<QString, ReportBand> bands;
    QList<ReportElement> elements;

    // The band's height when it is present and visible, else 0.
    double heightOf(const QString& band) const;
    bool shows(const QString& band) const;

    // A null or blank text, or the JSON null, is the empty layout; anything else that is not a readable
    // layout object raises ReportLayoutError.
    static ReportLayout parse(const std::optional<QString>& text);
};
