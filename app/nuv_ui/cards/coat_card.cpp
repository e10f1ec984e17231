#include "nuv_ui/cards/coat_card.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "nuv_ui/cards/card_shadow.h"
#include "nuv_ui/cards/shape_pieces.h"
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

namespace {

void coatBorder(QPainter& p, const QRectF& s, double radius, double width, const QColor& color) {
    if (width <= 0) return;
    const double h = width / 2;
    p.setPen(QPen(color, width));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(s.adjusted(h, h, -h, -h), radius - h, radius - h);
}

// Key: radius, border width, margin left, top, right, bottom, fill, border colour, shadow. Layers: each
// shadow, the fill, the border.
void coatDraw(QPainter& p, const QRectF& r, const ShapeKey& k, int layer) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF s = r.marginsRemoved(QMarginsF(k.real(2), k.real(3), k.real(4), k.real(5)));
    const double radius = k.real(0);
    const QColor fill = k.color(6);
    const auto& shadows = card_shadow::card();
    const int shadowed = k.real(8) != 0 ? int(shadows.size()) : 0;
    if (layer < shadowed) {
        card_shadow::paint(p, s, radius, shadows[layer], fill.alpha() == 255);
    } else if (layer == shadowed) {
        QPainterPath path;
        path.addRoundedRect(s, radius, radius);
        p.fillPath(path, fill);
    } else {
        coatBorder(p, s, radius, k.real(1), k.color(7));
    }
    p.restore();
}

// How far in from one side of the box its drawing bends: the rounded corner with its border, and each
// shadow's corner where the shadow is moved (`shift`, toward this side when negative) and spread.
int coatBend(double radius, double borderWidth, bool shadow, double BoxShadow::*shift, int sign) {
    const int corner = int(std::ceil(std::max(radius, 0.0)));
    int bend = std::max(corner, int(std::ceil(borderWidth))) + 1;
    if (shadow)
        for (const BoxShadow& sh : card_shadow::card())
            bend = std::max(bend, int(std::ceil(sign * (sh.*shift) - sh.spread)) + corner + 1);
    return bend;
}

}  // namespace

ShapeLook CoatCard::chrome() const {
    const QColor fill = fillColor();
    const int layers = (o_.shadow ? int(card_shadow::card().size()) : 0) + 2;
    const bool thinBorder = o_.borderWidth * devicePixelRatioF() <= 1;
    ShapeLook look{coatDraw, layers, thinBorder ? layers - 1 : layers, {}, {}, true};
    look.key.add(o_.radius).add(o_.borderWidth);
    look.key.add(o_.margin.left()).add(o_.margin.top()).add(o_.margin.right()).add(o_.margin.bottom());
    look.key.add(fill).add(borderColor()).add(o_.shadow ? 1 : 0);
    const QMargins& m = o_.margin;
    look.bend = QMargins(m.left() + coatBend(o_.radius, o_.borderWidth, o_.shadow, &BoxShadow::dx, 1),
                         m.top() + coatBend(o_.radius, o_.borderWidth, o_.shadow, &BoxShadow::dy, 1),
                         m.right() + coatBend(o_.radius, o_.borderWidth, o_.shadow, &BoxShadow::dx, -1),
                         m.bottom() + coatBend(o_.radius, o_.borderWidth, o_.shadow, &BoxShadow::dy, -1));
    // Under a see-through fill the shadow shows, and it is not alike inside.
    look.keepable = fill.alpha() == 255 || (fill.alpha() == 0 && !o_.shadow);
    return look;
}

void CoatCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ShapeLook look = chrome();
    if (highlighted()) {
        // The highlight lies on the fill, under the border.
        for (int layer = 0; layer + 1 < look.layers; ++layer) look.draw(p, QRectF(rect()), look.key, layer);
        paintHighlight(p);
        look.draw(p, QRectF(rect()), look.key, look.layers - 1);
        return;
    }
    shape_pieces::paint(p, rect(), look);
}

EdgeBox::EdgeBox(QWidget* child, QMargins padding, std::optional<QColor> fill, std::optional<QColor> border,
                 std::function<void()> onTap, QWidget* parent)
    : CoatCard(child,
               CoatCardOptions{padding, border, fill.value_or(QColor(Qt::transparent)), 1, 10, {}, false, {}},
               std::move(onTap), parent) {}
