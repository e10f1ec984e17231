#include "ui/pages/book/dash_painter.h"

#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPainterPath>
#include <QPainterPathStroker>

#include "nuv_ui/theme/c.h"

namespace {

constexpr int kDashMaxKept = 32;
// The stroke reaches 0.7 px beyond the outline; the kept picture has a pixel of room on each side.
constexpr int kDashBleed = 1;

struct DashSizeKey {
    double w;
    double h;
    bool operator==(const DashSizeKey& o) const { return w == o.w && h == o.h; }
};
size_t qHash(const DashSizeKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.w, k.h);
}

// The dashes of one size, and their picture in the colour and pixel ratio it was last drawn for.
struct DashKept {
    QPainterPath dashes;
    QImage picture;
    QRgb color = 0;
};

// Cutting a rounded outline into dashes is dear, and filling the dashes anti-aliased costs more than
// copying their picture; a grid repaints the same few sizes.
QHash<DashSizeKey, DashKept>& dashBySize() {
    static QHash<DashSizeKey, DashKept> kept;
    return kept;
}

QPainterPath dashesOf(const QSizeF& size) {
    QPainterPath outline;
    outline.addRoundedRect(QRectF(QPointF(0, 0), size), 10, 10);
    QPainterPathStroker stroker;
    stroker.setWidth(1.4);
    // The pattern is in stroke widths.
    stroker.setDashPattern(QList<qreal>{5 / 1.4, 4 / 1.4});
    return stroker.createStroke(outline);
}

QImage dashPictureOf(const QPainterPath& dashes, const QSizeF& size, const QColor& color, qreal ratio) {
    const QSizeF room = size + QSizeF(2 * kDashBleed, 2 * kDashBleed);
    QImage picture((room * ratio).toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(kDashBleed, kDashBleed);
    p.fillPath(dashes, color);
    return picture;
}

}  // namespace

void DashPainter::paintAt(QPainter& p, const QSizeF& size) {
    auto& kept = dashBySize();
    const DashSizeKey key{size.width(), size.height()};
    auto it = kept.find(key);
    if (it == kept.end()) {
        if (kept.size() >= kDashMaxKept) kept.clear();
        it = kept.insert(key, DashKept{dashesOf(size), {}, 0});
    }
    const QColor color = C::tone(0xFFD6E2DF);
    // A picture copied under a scale or a turn would blur: the dashes are filled there instead.
    if (!p.device() || p.transform().type() > QTransform::TxTranslate) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(it->dashes, color);
        p.restore();
        return;
    }
    const qreal ratio = p.device()->devicePixelRatioF();
    if (it->picture.isNull() || it->color != color.rgba() || it->picture.devicePixelRatio() != ratio) {
        it->picture = dashPictureOf(it->dashes, size, color, ratio);
        it->color = color.rgba();
    }
    p.drawImage(QPointF(-kDashBleed, -kDashBleed), it->picture);
}

int DashPainter::_kept() {
    return dashBySize().size();
}
