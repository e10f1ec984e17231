#include "nuv_ui/cards/bottom_bar.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "nuv_ui/cards/card_shadow.h"
#include "nuv_ui/theme/c.h"

namespace {
// Room above the bar for its shadow (offset 3 up, blur 12).
constexpr int kShadowRoom = 9;
const BoxShadow kBarShadow{0x1A0B2A26, 0, -3, 12, 0};

// Key: the fill. Layers: the shadow, the bar's fill under it.
void barDraw(QPainter& p, const QRectF& r, const ShapeKey& k, int layer) {
    const QRectF bar = r.adjusted(0, kShadowRoom, 0, 0);
    const QColor fill = k.color(0);
    p.save();
    p.setClipRect(r, Qt::IntersectClip);
    if (layer == 0)
        card_shadow::paint(p, bar, 0, kBarShadow, fill.alpha() == 255);
    else
        p.fillRect(bar, fill);
    p.restore();
}

std::function<int(const QWidget*)>& insetSource() {
    static std::function<int(const QWidget*)> s;
    return s;
}
}  // namespace

BottomBar::BottomBar(QWidget* child, QMargins padding, QWidget* parent)
    : KitWidget(parent), padding_(padding) {
    auto* box = new QVBoxLayout(this);
    box->setSpacing(0);
    if (child) box->addWidget(child);
    applyPadding();
}

void BottomBar::setInsetSource(std::function<int(const QWidget*)> source) {
    insetSource() = std::move(source);
}

int BottomBar::bottomInset(const QWidget* window) {
    return insetSource() ? insetSource()(window) : 0;
}

void BottomBar::applyPadding() {
    QMargins m = padding_;
    m.setTop(m.top() + kShadowRoom);
    m.setBottom(m.bottom() + bottomInset(window()));
    layout()->setContentsMargins(m);
}

bool BottomBar::event(QEvent* e) {
    if (e->type() == QEvent::ParentChange || e->type() == QEvent::Show) applyPadding();
    return KitWidget::event(e);
}

void BottomBar::restyle() {
    applyPadding();
    KitWidget::restyle();
}

ShapeLook BottomBar::chrome() const {
    const QColor fill = C::coat();
    // No lower than the room for its shadow, it has no bar to keep the shadow's pieces against.
    ShapeLook look{barDraw, 2, 2, {}, {}, fill.alpha() == 255 && height() > kShadowRoom};
    look.key.add(fill);
    // The shadow fades in over its blur at the two ends and over the room above the bar; under the
    // opaque fill every row is alike.
    const int end = int(std::ceil(kBarShadow.blur)) + 2;
    look.bend = QMargins(end, kShadowRoom + 1, end, 1);
    return look;
}

void BottomBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    shape_pieces::paint(p, rect(), chrome());
}
