#pragma once
// Laying out and painting a kit text: wrapped to a width, at most so many lines, the last one
// cut with an ellipsis. A line break in the text starts a new line when the text wraps.
#include <QFont>
#include <QList>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>

#include "app_export.h"
#include "nuv_ui/controls/shaped_line.h"
#include "nuv_ui/theme/text_styles.h"

namespace text_block {
// maxLines 0 = no limit; wrap false = one line that is cut to the width.
NUV_APP_EXPORT QSizeF measure(const QString& text, const TextStyle& style, double width, int maxLines,
                              bool wrap);
// The natural width of the text on one line.
NUV_APP_EXPORT double naturalWidth(const QString& text, const TextStyle& style);
// The height of the text wrapped to `width`, given its natural width and the style's line height: a
// text of one paragraph that fits is one line high without being laid out.
NUV_APP_EXPORT int wrappedHeight(const QString& text, const TextStyle& style, double natural, double line,
                                 double width);
// Draws inside `rect`; `align` horizontal part picks the side (visual, after direction). The lines and
// their shaping are kept for the thread's next paints of the same text in a box as wide.
NUV_APP_EXPORT void paint(QPainter& p, const QRectF& rect, const QString& text, const TextStyle& style,
                          int maxLines, bool wrap, Qt::Alignment align, Qt::LayoutDirection dir);

// The lines of a laid text shaped for the font a painter held and the device it drew on.
struct ShapedLines {
    QFont font;
    int dpi = 0;
    QList<ShapedLine> lines;
};

// A text broken into the lines `paint` draws for one box, kept by a part that paints the same text
// again and again: drawn, it gives the very pixels `paint` gives, without breaking the text anew, and
// from its first draw on without shaping it anew.
struct NUV_APP_EXPORT Laid {
    QString text;
    QFont font;
    QColor color;
    QRectF rect;
    int maxLines = 0;
    bool wrap = true;
    Qt::Alignment align;
    Qt::LayoutDirection dir = Qt::LeftToRight;
    QList<QString> lines;
    double top = 0;  // where the first line starts
    double lineHeight = 0;
    // Made by the first draw and shared by copies; made again when drawn with another font or dpi.
    mutable std::shared_ptr<const ShapedLines> shaped;

    // Whether it was laid out of these.
    bool of(const QRectF& rect, const QString& text, const TextStyle& style, int maxLines, bool wrap,
            Qt::Alignment align, Qt::LayoutDirection dir) const;
};
NUV_APP_EXPORT Laid lay(const QRectF& rect, const QString& text, const TextStyle& style, int maxLines,
                        bool wrap, Qt::Alignment align, Qt::LayoutDirection dir);
// As `lay`, for a text whose natural width (`naturalWidth`) is known: a text that stands on one line
// in `rect` as it is, is laid without being broken into lines.
NUV_APP_EXPORT Laid lay(const QRectF& rect, const QString& text, const TextStyle& style, int maxLines,
                        bool wrap, Qt::Alignment align, Qt::LayoutDirection dir,
                        std::optional<double> natural);
NUV_APP_EXPORT void draw(QPainter& p, const Laid& laid);
// Where a block of lines `height` high starts in `rect`: at its top, or centred or at its bottom as
// the vertical part of `align` says.
NUV_APP_EXPORT double blockTop(const QRectF& rect, double height, Qt::Alignment align);
// Draws as `paint` does for a part that keeps what it laid in `laid`: drawn again from it while the box,
// text and style stay; else laid anew, from the lines and glyphs the thread kept for the same text in a
// box as wide when it has them (`natural` as for `lay`).
NUV_APP_EXPORT void paintKept(QPainter& p, std::optional<Laid>& laid, const QRectF& rect, const QString& text,
                              const TextStyle& style, int maxLines, bool wrap, Qt::Alignment align,
                              Qt::LayoutDirection dir, std::optional<double> natural);
// Draws a text of one paragraph known to fit the width of `rect` as `paint` draws it, without
// breaking it into lines first; kept as `paint` keeps its texts.
NUV_APP_EXPORT void paintLine(QPainter& p, const QRectF& rect, const QString& text, const TextStyle& style,
                              Qt::Alignment align, Qt::LayoutDirection dir);
}  // namespace text_block
