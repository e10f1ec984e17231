#pragma once
// A text shaped once for a font and drawn again from its kept glyphs, giving the very pixels
// QPainter::drawText(box, text, option) gives for a box, an option that does not wrap and the
// direction it was shaped in: a line break in the text starts a further line, the lines stand at the
// option's side and height, and they are clipped to the box when they reach out of it.
#include <QFont>
#include <QList>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QTextLayout>
#include <memory>

#include "app_export.h"

class NUV_APP_EXPORT ShapedLine {
  public:
    ShapedLine() = default;
    // `font` as the painter that draws it holds it: drawText shapes with the painter's font.
    ShapedLine(const QString& text, const QFont& font, Qt::LayoutDirection dir);
    // A text another part already laid out on one line, with its glyphs kept, its text option's
    // alignment absolute left and the text as `drawnAsItStands` asks: drawn without shaping it again.
    ShapedLine(std::shared_ptr<const QTextLayout> oneLine, Qt::LayoutDirection dir);

    // Whether drawText draws the text as it stands, every character as itself: no line break, tab or
    // carriage return, nor a list of variants.
    static bool drawnAsItStands(const QString& text);

    Qt::LayoutDirection direction() const { return dir_; }
    // The advance of its first line, trailing spaces included.
    double advance() const;
    // `align` is visual (absolute) on the horizontal; drawn with the pen the painter holds.
    void draw(QPainter& p, const QRectF& box, Qt::Alignment align) const;

  private:
    Qt::LayoutDirection dir_ = Qt::LeftToRight;
    // Shared by copies: once laid out it is only drawn. None for an empty text, which draws nothing.
    std::shared_ptr<const QTextLayout> layout_;
    // Where each line ends below the top of the first, as drawText stacks them.
    QList<double> bottoms_;
};
