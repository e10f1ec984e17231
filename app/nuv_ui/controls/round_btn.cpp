#include "nuv_ui/controls/round_btn.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "nuv_ui/cards/shape_pieces.h"

#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/glyph.h"
#include "nuv_ui/theme/on_deep.h"

namespace {
// Key: the fill.
void roundBtnDraw(QPainter& p, const QRectF& r, const ShapeKey& k, int) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addEllipse(r);
    p.fillPath(path, k.color(0));
    p.restore();
}
}  // namespace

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

ShapeLook RoundBtn::chrome() const {
    const QColor fill = fillColor();
    // A circle bends all the way across: it is kept whole, one picture for each diameter, and never
    // stretched, so a see-through fill (on a deep band) is kept too: its one layer laid over the
    // band blends each pixel once, as its fill did.
    ShapeLook look{roundBtnDraw, 1, 1, {}, {}, true};
    look.key.add(fill);
    const int across = int(std::ceil(std::max(width(), height()) / 2.0)) + 1;
    look.bend = QMargins(across, across, across, across);
    return look;
}

void RoundBtn::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    shape_pieces::paint(p, rect(), chrome());
    paintHighlight(p);
    glyph::paint(p, rect(), icon_, iconSize_, iconColor());
}
