/*
 * Paints a header band from a kept pixmap, with the content in a wrapper widget on top. At each
 * paint the values the drawing depends on are gathered into one record and compared with that of
 * the last drawing; the pixmap is drawn anew if they differ and is otherwise just copied to the
 * screen. The mark's painter and its change count are shared by all bands.
 */
#include "nuv_ui/cards/deep_band.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/nuv_theme.h"
#include "nuv_ui/theme/on_deep.h"

namespace {
DeepBand::MarkPainter& markPainter() {
    static DeepBand::MarkPainter p;
    return p;
}

// Counts the painters set, so that a band drawn with an earlier one draws again.
int& deepBandPainterGeneration() {
    static int generation = 0;
    return generation;
}
}  // namespace

DeepBand::DeepBand(QWidget* child, QMargins padding, double markHeight, double markEnd, double markTop,
                   QWidget* parent)
    : KitWidget(parent), markHeight_(markHeight), markEnd_(markEnd), markTop_(markTop) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(padding);
    content_ = new OnDeep(this);
    auto* inner = new QVBoxLayout(content_);
    inner->setContentsMargins(0, 0, 0, 0);
    if (child) inner->addWidget(child);
    box->addWidget(content_);
}

void DeepBand::setMarkPainter(MarkPainter painter) {
    markPainter() = std::move(painter);
    // Function objects cannot be compared with each other, so this count stands for the painter in
    // a band's look and makes its next paint draw afresh.
    ++deepBandPainterGeneration();
}

QRectF DeepBand::markRect() const {
    const double w = markHeight_ * 594.0 / 517.0;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // With a mark 517 high, and so 594 wide, an end distance of 20 and a band 800 wide, x is 800 -
    // 20 - 594 = 186, or 20 from right to left.
    const double x = rtl ? markEnd_ : width() - markEnd_ - w;
    return {x, markTop_, w, markHeight_};
}

double DeepBand::markOpacity() const {
    return NuvTheme::current().lightBand() ? 0.05 : 0.075;
}

bool DeepBand::drawsBottomLine() const {
    return C::bandLine().alpha() != 0;
}

DeepBand::Look DeepBand::look() const {
    return {size(),        devicePixelRatioF(), layoutDirection() == Qt::RightToLeft,
            C::deep(),     C::deeper(),         C::onDeep(),
            C::bandLine(), markOpacity(),       deepBandPainterGeneration()};
}

void DeepBand::draw(QPainter& p) const {
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QLinearGradient g(rtl ? QPointF(width(), 0) : QPointF(0, 0),
                      rtl ? QPointF(0, height()) : QPointF(width(), height()));
    g.setColorAt(0, C::deep());
    g.setColorAt(1, C::deeper());
    p.fillRect(rect(), g);
    if (markPainter()) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        markPainter()(p, markRect(), C::onDeep(), markOpacity());
        p.restore();
    }
    if (drawsBottomLine()) p.fillRect(QRectF(0, height() - 1, width(), 1), C::bandLine());
}

void DeepBand::paintEvent(QPaintEvent*) {
    // An empty size would give a null pixmap, which cannot be painted on.
    if (size().isEmpty()) return;
    const Look now = look();
    if (drawn_.isNull() || !(now == drawnLook_)) {
        // The pixmap is sized in device pixels: 400 by 100 at ratio 1.5 makes 600 by 150. Setting
        // the ratio on it lets draw() keep to logical coordinates.
        drawn_ = QPixmap(size() * now.dpr);
        drawn_.setDevicePixelRatio(now.dpr);
        QPainter into(&drawn_);
        draw(into);
        drawnLook_ = now;
    }
    QPainter(this).drawPixmap(0, 0, drawn_);
}
