/*
 * Paints a tappable tile and fades its colour when the state changes. target_ is the colour asked
 * for and shown_ the one on screen: setFill moves the first at once, while the animation moves the
 * second and requests a repaint at each step. Painting reads only shown_, so the number's ink
 * follows the colour during a fade.
 */
#include "ui/pages/visit/tooth_tile.h"

#include <QPainter>
#include <QVariantAnimation>
#include <algorithm>

#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"

ToothTile::ToothTile(int tooth, QColor fill, QWidget* parent)
    : KitTap(parent), tooth_(tooth), target_(fill), shown_(fill), fade_(new QVariantAnimation(this)) {
    setFixedHeight(34);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QString::number(tooth));
    fade_->setDuration(200);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        shown_ = v.value<QColor>();
        update();
    });
}

void ToothTile::setFill(const QColor& fill) {
    // Compared with target_, not shown_, so setting the same colour again during a fade doesn't
    // restart it.
    if (fill == target_) return;
    fade_->stop();
    // Starting from the colour on screen keeps a change made in mid-fade from jumping.
    fade_->setStartValue(shown_);
    fade_->setEndValue(fill);
    target_ = fill;
    fade_->start();
}

QPainterPath ToothTile::shape() const {
    QPainterPath path;
    // The half-pixel inset keeps the one-pixel outline inside the widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    return path;
}

void ToothTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(shape(), shown_);
    p.setPen(QPen(C::line(), 1));
    p.drawPath(shape());
    paintHighlight(p);
    // The state colours are the same in every palette: the number takes the colour that reads on it.
    const QColor ink = shown_.lightnessF() > 0.55 ? QColor(0x1f, 0x29, 0x33) : QColor(Qt::white);
    QFont font = T::semi(10.5, ink).font();
    const QString number = QString::number(tooth_);
    const double room = std::max(1, width() - 4);
    const double wide = QFontMetricsF(font).horizontalAdvance(number);
    if (wide > room) {
        // At width 12 the room is 8, so a number 16 wide gets scale 0.5.
        const double scale = room / wide;
        // Qt reports a point size of -1 for a font sized in pixels, so the scaling must use
        // whichever unit is set.
        if (font.pointSizeF() > 0)
            font.setPointSizeF(std::max(1.0, font.pointSizeF() * scale));
        else
            font.setPixelSize(std::max(1, int(font.pixelSize() * scale)));
    }
    p.setFont(font);
    p.setPen(ink);
    p.drawText(rect(), Qt::AlignCenter, number);
}
