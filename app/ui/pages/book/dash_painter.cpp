#include "ui/pages/book/dash_painter.h"

#include <QHash>
#include <QPainterPath>
#include <QPainterPathStroker>

#include "nuv_ui/theme/c.h"

namespace {

constexpr int kDashMaxKept = 32;

struct DashSizeKey {
    double w;
    double h;
    bool operator==(const DashSizeKey& o) const { return w == o.w && h == o.h; }
};
size_t qHash(const DashSizeKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.w, k.h);
}

// Cutting a rounded outline into dashes is dear; a grid repaints the same few sizes.
QHash<DashSizeKey, QPainterPath>& dashBySize() {
    static QHash<DashSizeKey, QPainterPath> kept;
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

}  // namespace

void DashPainter::paintAt(QPainter& p, const QSizeF& size) {
    auto& kept = dashBySize();
    const DashSizeKey key{size.width(), size.height()};
    auto it = kept.find(key);
    if (it == kept.end()) {
        if (kept.size() >= kDashMaxKept) kept.clear();
        it = kept.insert(key, dashesOf(size));
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(*it, C::tone(0xFFD6E2DF));
    p.restore();
}

int DashPainter::_kept() {
    return dashBySize().size();
}
