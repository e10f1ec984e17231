/*
 * Draws the small controls of the sign-in page. The badge paints nothing itself: it gives its base
 * class a text and a look, both taken from one online flag. The two round buttons report a circle
 * as their shape to KitTap and fill that same circle, so a change to shape() changes both.
 */
#include "ui/pages/sign_in/login_parts.h"

#include <QPainter>

#include "core/l10n/l10n.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/glyph.h"

NetBadge::NetBadge(QWidget* parent) : ChipFace(QString(), parent) {
    setObjectName(QStringLiteral("login-net"));
    // The base was built with an empty text, so going through the setter gives the badge its word
    // from the start.
    setOnline(false);
}

void NetBadge::setOnline(bool online) {
    online_ = online;
    setText(L::t(online ? QStringLiteral("login.online") : QStringLiteral("login.offline")));
    update();
}

ChipLook NetBadge::look() const {
    ChipLook l;
    l.radius = 12;
    l.padX = 10;
    l.padY = 4;
    const QColor ink = online_ ? C::success() : C::danger();
    l.fill = online_ ? C::successSoft() : C::dangerSoft();
    l.dot = ink;
    l.dotGap = 6;
    l.text = T::semi(12, ink);
    return l;
}

DangerRound::DangerRound(int icon, std::function<void()> onTap, double diameter, QWidget* parent)
    : KitTap(parent), icon_(icon) {
    setFixedSize(qRound(diameter), qRound(diameter));
    setOnTap(std::move(onTap));
}

QPainterPath DangerRound::shape() const {
    QPainterPath path;
    path.addEllipse(QRectF(rect()));
    return path;
}

void DangerRound::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(shape(), C::dangerSoft());
    paintHighlight(p);
    glyph::paint(p, rect(), icon_, 20, C::danger());
}

SoftRound::SoftRound(int icon, double diameter, QWidget* parent) : KitTap(parent), icon_(icon) {
    setFixedSize(qRound(diameter), qRound(diameter));
}

QPainterPath SoftRound::shape() const {
    QPainterPath path;
    path.addEllipse(QRectF(rect()));
    return path;
}

void SoftRound::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Set before anything is painted, so the circle and the glyph fade together.
    p.setOpacity(tappable() ? 1.0 : 0.5);
    p.fillPath(shape(), C::accentSoft());
    paintHighlight(p);
    glyph::paint(p, rect(), icon_, 20, C::accent());
}
