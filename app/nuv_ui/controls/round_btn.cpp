#include "nuv_ui/controls/round_btn.h"

#include <QPainter>

#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/glyph.h"
#include "nuv_ui/theme/on_deep.h"

RoundBtn::RoundBtn(int icon, std::function<void()> onTap, double diameter, double iconSize, QWidget* parent)
    : KitTap(parent), icon_(icon), iconSize_(iconSize) {
    setFixedSize(qRound(diameter), qRound(diameter));
    setOnTap(std::move(onTap));
}

void RoundBtn::setTip(std::optional<QString> tooltip) {
    setToolTip(tooltip.value_or(QString()));
    setAccessibleName(tooltip.value_or(QString()));
}

QColor RoundBtn::iconColor() const {
    return OnDeep::of(this) ? C::onDeep() : C::accent();
}
QColor RoundBtn::fillColor() const {
    return OnDeep::of(this) ? C::onDeepFill() : C::accentSoft();
}

QPainterPath RoundBtn::shape() const {
    QPainterPath path;
    path.addEllipse(QRectF(rect()));
    return path;
}

void RoundBtn::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(shape(), fillColor());
    paintHighlight(p);
    glyph::paint(p, rect(), icon_, iconSize_, iconColor());
}
