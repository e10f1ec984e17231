#pragma once
// A kit text that a widget measures and draws again and again, shaped once: its width on one line is
// taken when it is made, and while it fits its box it is drawn from the kept layout. A text that must
// be cut or wrapped is laid out for its box by text_block, as any kit text.
#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QString>

#include "app_export.h"
#include "nuv_ui/controls/shaped_line.h"
#include "nuv_ui/theme/text_styles.h"

class NUV_APP_EXPORT ShapedText {
  public:
    ShapedText() = default;
    // `dir` is the direction it will most likely be drawn in: drawn in the other, it is shaped again.
    ShapedText(QString text, TextStyle style, Qt::LayoutDirection dir);

    const QString& text() const { return text_; }
    // On one line, rounded up to a whole pixel (as text_block::naturalWidth).
    double naturalWidth() const { return natural_; }
    // The height of one line of the style.
    double lineHeight() const { return lineHeight_; }
    // The height the text takes wrapped in a box `width` wide, on at most `maxLines` lines (0 = no
    // limit), as text_block::measure gives it.
    double height(double width, int maxLines) const;
    // The most `height` can give for a box `width` wide without laying the text out: one line when it
    // fits, else every one of `maxLines` (above 0) lines.
    double tallest(double width, int maxLines) const;
    // Draws the text wrapped inside `rect`, as text_block::paint does.
    void paint(QPainter& p, const QRectF& rect, int maxLines, Qt::Alignment align,
               Qt::LayoutDirection dir) const;

  private:
    // One paragraph no wider than `width`: one line, nothing cut.
    bool fits(double width) const;
    void shape(Qt::LayoutDirection dir) const;

    QString text_;
    TextStyle style_;
    QFont font_;
    double natural_ = 0;
    double lineHeight_ = 0;
    bool oneParagraph_ = true;
    // A text of one paragraph, shaped for the direction it was last drawn in.
    mutable ShapedLine line_;
};
