#include "ui/pages/book/head_text.h"

#include <QPainter>

#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"

HeadText::HeadText(QString label, QString caption, std::optional<QColor> labelColor, QWidget* parent)
    : QWidget(parent), label_(std::move(label)), caption_(std::move(caption)), labelColor_(labelColor) {
    setAccessibleName(label_ + QLatin1Char(' ') + caption_);
    setMinimumHeight(36);
}

void HeadText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The painter mirrors a leading alignment in right-to-left layouts.
    const int align = Qt::AlignVCenter | Qt::AlignLeading;
    const QColor ink = labelColor_.value_or(C::ink());
    p.setFont(T::bold(12.5, ink).font());
    p.setPen(ink);
    const QRect top(0, height() / 2 - 18, width(), 18);
    p.drawText(top, align, p.fontMetrics().elidedText(label_, Qt::ElideRight, width()));
    p.setFont(T::reg(11, C::muted()).font());
    p.setPen(C::muted());
    const QRect bottom(0, height() / 2, width(), 16);
    p.drawText(bottom, align, p.fontMetrics().elidedText(caption_, Qt::ElideRight, width()));
}
