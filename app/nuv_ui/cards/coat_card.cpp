#include "nuv_ui/cards/coat_card.h"

#include <QPainter>
#include <QVBoxLayout>

#include "nuv_ui/cards/card_shadow.h"
#include "nuv_ui/theme/c.h"

CoatCard::CoatCard(QWidget* child, CoatCardOptions options, std::function<void()> onTap, QWidget* parent)
    : KitTap(parent), child_(child), o_(std::move(options)) {
    // Without a child the card paints its own content and answers its own sizes: an empty layout
    // would answer them for it.
    if (child_) {
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(o_.margin + o_.padding);
        box->setSpacing(0);
        box->addWidget(child_);
    }
    if (!o_.semanticLabel.isEmpty()) setAccessibleName(o_.semanticLabel);
    setOnTap(std::move(onTap));
}

QColor CoatCard::borderColor() const {
    return o_.border.value_or(C::line());
}
QColor CoatCard::fillColor() const {
    return o_.fill.value_or(C::coat());
}

QRectF CoatCard::surface() const {
    return QRectF(rect().marginsRemoved(o_.margin));
}

QPainterPath CoatCard::shape() const {
    QPainterPath path;
    path.addRoundedRect(surface(), o_.radius, o_.radius);
    return path;
}

void CoatCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF s = surface();
    const QColor fill = fillColor();
    if (o_.shadow)
        for (const BoxShadow& sh : card_shadow::card())
            card_shadow::paint(p, s, o_.radius, sh, fill.alpha() == 255);
    p.fillPath(shape(), fill);
    paintHighlight(p);
    if (o_.borderWidth > 0) {
        const double h = o_.borderWidth / 2;
        p.setPen(QPen(borderColor(), o_.borderWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(s.adjusted(h, h, -h, -h), o_.radius - h, o_.radius - h);
    }
}

EdgeBox::EdgeBox(QWidget* child, QMargins padding, std::optional<QColor> fill, std::optional<QColor> border,
                 std::function<void()> onTap, QWidget* parent)
    : CoatCard(child,
               CoatCardOptions{padding, border, fill.value_or(QColor(Qt::transparent)), 1, 10, {}, false, {}},
               std::move(onTap), parent) {}
