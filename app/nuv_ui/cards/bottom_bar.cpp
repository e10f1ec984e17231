#include "nuv_ui/cards/bottom_bar.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "nuv_ui/cards/card_shadow.h"
#include "nuv_ui/theme/c.h"

namespace {
// Room above the bar for its shadow (offset 3 up, blur 12).
constexpr int kShadowRoom = 9;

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

void BottomBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF bar = QRectF(rect()).adjusted(0, kShadowRoom, 0, 0);
    p.setClipRect(rect());
    const QColor fill = C::coat();
    card_shadow::paint(p, bar, 0, BoxShadow{0x1A0B2A26, 0, -3, 12, 0}, fill.alpha() == 255);
    p.fillRect(bar, fill);
}
