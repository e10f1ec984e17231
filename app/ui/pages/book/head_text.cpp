/*
 * Lays out and paints a bold label with a caption under it. boxes() decides from the present size
 * whether the caption gets one line or two, and both paintEvent() and captionCut() start from its
 * answer, so the check matches what is drawn.
 */
#include "ui/pages/book/head_text.h"

#include <QPainter>

#include "nuv_ui/controls/text_block.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"

namespace {

constexpr double kHeadLabelHeight = 17;
constexpr double kHeadCaptionLine = 15;

}  // namespace

HeadText::HeadText(QString label, QString caption, std::optional<QColor> labelColor, QWidget* parent)
    : QWidget(parent), label_(std::move(label)), caption_(std::move(caption)), labelColor_(labelColor) {
    setAccessibleName(label_ + QLatin1Char(' ') + caption_);
    setMinimumHeight(36);
}

HeadText::Boxes HeadText::boxes() const {
    const double w = width();
    const TextStyle style = T::reg(11, C::muted());
    // A caption wider than the column ("3 rendez-vous · 1er créneau libre 10:30") goes on two
    // lines when the head is high enough for them, rather than losing its end.
    const bool two =
        text_block::naturalWidth(caption_, style) > w && height() >= kHeadLabelHeight + 2 * kHeadCaptionLine;
    Boxes b;
    b.captionLines = two ? 2 : 1;
    const double block = kHeadLabelHeight + b.captionLines * kHeadCaptionLine;
    // One line puts the seam between label and caption at mid-height: a height of 36 gives top 1
    // and the seam at 18. Two lines need a height of at least 47 and are centred as a block, so 50
    // gives top 1.5.
    const double top = two ? (height() - block) / 2 : height() / 2.0 - kHeadLabelHeight;
    b.label = QRectF(0, top, w, kHeadLabelHeight);
    b.caption = QRectF(0, top + kHeadLabelHeight, w, b.captionLines * kHeadCaptionLine);
    return b;
}

bool HeadText::captionCut() const {
    const Boxes b = boxes();
    // These arguments must stay the same as those of the paint call in paintEvent(), or the answer
    // would describe another layout.
    const text_block::Laid laid = text_block::lay(b.caption, caption_, T::reg(11, C::muted()), b.captionLines,
                                                  true, Qt::AlignLeading | Qt::AlignTop, layoutDirection());
    // Wrapping may drop the spaces at a line break, so only the other characters are compared; a
    // lost or added one means the caption was cut.
    auto letters = [](const QString& s) {
        QString kept;
        for (QChar c : s)
            if (!c.isSpace()) kept += c;
        return kept;
    };
    return letters(laid.lines.join(QString())) != letters(caption_);
}

void HeadText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const Boxes b = boxes();
    // The painter mirrors a leading alignment in right-to-left layouts.
    const int align = Qt::AlignVCenter | Qt::AlignLeading;
    // The fallback is looked up at each paint, so a change of palette needs no new widget.
    const QColor ink = labelColor_.value_or(C::ink());
    p.setFont(T::bold(12.5, ink).font());
    p.setPen(ink);
    p.drawText(b.label, align, p.fontMetrics().elidedText(label_, Qt::ElideRight, width()));
    text_block::paint(p, b.caption, caption_, T::reg(11, C::muted()), b.captionLines, true,
                      Qt::AlignLeading | Qt::AlignTop, layoutDirection());
}
