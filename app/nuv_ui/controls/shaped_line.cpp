#include "nuv_ui/controls/shaped_line.h"

#include <QFontMetricsF>
#include <QTextLine>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// drawText draws a tab as a space and a carriage return as a space, and breaks at a line feed.
QString shapedLineShown(QString text) {
    for (QChar& c : text) {
        if (c == u'\r' || c == u'\t')
            c = u' ';
        else if (c == u'\n')
            c = QChar::LineSeparator;
    }
    return text;
}

// Wide enough that a line never wraps.
constexpr double kShapedLineUnbounded = 0x01000000;

}  // namespace

ShapedLine::ShapedLine(const QString& text, const QFont& font, Qt::LayoutDirection dir) : dir_(dir) {
    if (text.isEmpty()) return;
    auto layout = std::make_shared<QTextLayout>(shapedLineShown(text), font);
    QTextOption opt;
    opt.setWrapMode(QTextOption::NoWrap);
    opt.setTextDirection(dir);
    // Each line is placed by `draw`: inside the layout it starts at its left edge.
    opt.setAlignment(Qt::AlignLeft);
    layout->setTextOption(opt);
    // Keeps the glyphs after the layout: drawing it again does not shape it again.
    layout->setCacheEnabled(true);
    const double leading = QFontMetricsF(font).leading();
    double bottom = -leading;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(kShapedLineUnbounded);
        // Lines start on whole pixels.
        const double top = std::ceil(bottom + leading);
        line.setPosition(QPointF(0, top));
        bottom = top + line.ascent() + line.descent();
        bottoms_.append(bottom);
    }
    layout->endLayout();
    layout_ = std::move(layout);
}

ShapedLine::ShapedLine(std::shared_ptr<const QTextLayout> oneLine, Qt::LayoutDirection dir)
    : dir_(dir), layout_(std::move(oneLine)) {
    const QTextLine line = layout_->lineAt(0);
    bottoms_.append(line.ascent() + line.descent());
}

bool ShapedLine::drawnAsItStands(const QString& text) {
    for (const QChar c : text)
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator || c == QChar(0x9c))
            return false;
    return true;
}

double ShapedLine::advance() const {
    return layout_ && layout_->lineCount() > 0 ? layout_->lineAt(0).horizontalAdvance() : 0;
}

void ShapedLine::draw(QPainter& p, const QRectF& box, Qt::Alignment align) const {
    if (!layout_) return;
    // The lines that start inside the box's height are drawn, the last of them clipped.
    qsizetype shown = 0;
    double width = 0;
    while (shown < bottoms_.size()) {
        width = std::max(width, layout_->lineAt(int(shown)).naturalTextWidth());
        if (bottoms_[shown++] >= box.height()) break;
    }
    const double height = bottoms_[shown - 1];
    double top = 0;
    if (align & Qt::AlignBottom)
        top = box.height() - height;
    else if (align & Qt::AlignVCenter)
        top = (box.height() - height) / 2;
    auto along = [&](double w) {
        if (align & Qt::AlignRight) return box.width() - w;
        if (align & Qt::AlignHCenter) return (box.width() - w) / 2;
        return 0.0;
    };
    const bool clip = !box.contains(QRectF(box.x() + along(width), box.y() + top, width, height));
    if (clip) {
        p.save();
        p.setClipRect(box, Qt::IntersectClip);
    }
    for (int i = 0; i < shown; ++i) {
        const QTextLine line = layout_->lineAt(i);
        line.draw(&p, QPointF(box.x() + along(line.horizontalAdvance()), box.y() + top));
    }
    if (clip) p.restore();
}
