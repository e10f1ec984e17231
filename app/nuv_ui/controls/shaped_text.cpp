#include "nuv_ui/controls/shaped_text.h"

#include <QFontMetricsF>
#include <QStyle>
#include <QTextOption>
#include <cmath>

#include "nuv_ui/controls/text_block.h"

ShapedText::ShapedText(QString text, TextStyle style, Qt::LayoutDirection dir)
    : text_(std::move(text)),
      style_(std::move(style)),
      font_(style_.font()),
      lineHeight_(QFontMetricsF(font_).height()),
      oneParagraph_(!text_.contains(u'\n') && !text_.contains(u'\r') &&
                    !text_.contains(QChar::LineSeparator)) {
    shape(dir);
    natural_ = laid_->lineCount() > 0 ? std::ceil(laid_->lineAt(0).horizontalAdvance()) : 0;
}

void ShapedText::shape(Qt::LayoutDirection dir) const {
    auto laid = std::make_shared<QTextLayout>(text_, font_);
    QTextOption opt;
    opt.setWrapMode(QTextOption::NoWrap);
    opt.setTextDirection(dir);
    // Placed by `paint`: the line itself starts at its left edge in either direction.
    opt.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    laid->setTextOption(opt);
    laid->setCacheEnabled(true);
    laid->beginLayout();
    QTextLine line = laid->createLine();
    if (line.isValid()) line.setNumColumns(int(text_.size()));
    laid->endLayout();
    laid_ = std::move(laid);
    laidDir_ = dir;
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
    if (dir != laidDir_) shape(dir);
    if (laid_->lineCount() == 0) return;
    const QTextLine line = laid_->lineAt(0);
    double y = rect.top();
    if (align & Qt::AlignVCenter)
        y += (rect.height() - lineHeight_) / 2;
    else if (align & Qt::AlignBottom)
        y += rect.height() - lineHeight_;
    const Qt::Alignment h = QStyle::visualAlignment(dir, align & Qt::AlignHorizontal_Mask);
    double x = rect.left();
    if (h & Qt::AlignRight)
        x = rect.right() - line.naturalTextWidth();
    else if (h & Qt::AlignHCenter)
        x += (rect.width() - line.naturalTextWidth()) / 2;
    p.save();
    p.setPen(style_.color);
    laid_->draw(&p, QPointF(x, y));
    p.restore();
}
