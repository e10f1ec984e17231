#include "nuv_ui/controls/shaped_text.h"

#include <QFontMetricsF>
#include <QStyle>
#include <cmath>

#include "nuv_ui/controls/text_block.h"

ShapedText::ShapedText(QString text, TextStyle style, Qt::LayoutDirection dir)
    : text_(std::move(text)),
      style_(std::move(style)),
      font_(style_.font()),
      lineHeight_(QFontMetricsF(font_).height()),
      oneParagraph_(!text_.contains(u'\n') && !text_.contains(u'\r') &&
                    !text_.contains(QChar::LineSeparator)) {
    // Only a text of one paragraph is ever drawn from its own shaping; another is measured as
    // text_block measures it.
    if (!oneParagraph_) {
        natural_ = text_block::naturalWidth(text_, style_);
        return;
    }
    shape(dir);
    natural_ = std::ceil(line_.advance());
}

void ShapedText::shape(Qt::LayoutDirection dir) const {
    line_ = ShapedLine(text_, font_, dir);
}

bool ShapedText::fits(double width) const {
    return oneParagraph_ && width > 0 && natural_ <= width;
}

double ShapedText::height(double width, int maxLines) const {
    // One line whenever text_block would not wrap: no room to wrap in, a single line allowed, or room
    // for all of it.
    if (width <= 0 || maxLines == 1 || fits(width)) return std::ceil(lineHeight_);
    return text_block::measure(text_, style_, width, maxLines, true).height();
}

double ShapedText::tallest(double width, int maxLines) const {
    if (width <= 0 || maxLines == 1 || fits(width)) return std::ceil(lineHeight_);
    return std::ceil(lineHeight_ * maxLines);
}

void ShapedText::paint(QPainter& p, const QRectF& rect, int maxLines, Qt::Alignment align,
                       Qt::LayoutDirection dir) const {
    if (!fits(rect.width())) {
        text_block::paint(p, rect, text_, style_, maxLines, true, align, dir);
        return;
    }
    if (dir != line_.direction()) shape(dir);
    const double top = text_block::blockTop(rect, lineHeight_, align);
    const Qt::Alignment h = QStyle::visualAlignment(dir, align & Qt::AlignHorizontal_Mask);
    p.save();
    p.setPen(style_.color);
    line_.draw(p, QRectF(rect.left(), top, rect.width(), lineHeight_), h | Qt::AlignVCenter);
    p.restore();
}
