#include "nuv_ui/cards/shape_pieces.h"

#include <QCache>
#include <QHashFunctions>
#include <QImage>
#include <QPaintDevice>
#include <QRgba64>
#include <QTransform>
#include <QtGlobal>
#include <bit>
#include <cmath>
#include <memory>

namespace {

// The straight middle a kept shape is drawn with: long enough that a drawer's own stretched pictures
// (a card's shadow) are of the class they are on any longer side.
constexpr int kShapeMiddle = 2;
// More layers than these are drawn plainly.
constexpr int kShapeMostLayers = 8;

struct ShapePieceKey {
    ShapeLook::Draw draw;
    ShapeKey key;
    double dpr;
    int width;  // 0 when the axis is cut in pieces: one picture serves every length
    int height;
    bool operator==(const ShapePieceKey&) const = default;
};

size_t qHash(const ShapePieceKey& k, size_t seed = 0) noexcept {
    return qHashMulti(seed, reinterpret_cast<quintptr>(k.draw), k.key, k.dpr, k.width, k.height);
}

// The shape drawn at its kept size, in device pixels: all its layers in one picture, and each alone.
// A piece is laid from the one picture where that blends as its layers did one by one: where one of
// them is opaque, or at most one shows.
struct ShapeKept {
    QImage whole;
    QImage kept;  // the layers before the live ones, which alone are laid in the corners
    QList<QImage> layers;
    bool merged[3][3];
    bool wholeShows[3][3];
    QRgb solid[3][3];  // the one opaque colour of a piece all of that colour, else 0: it is filled
    bool shows[3][3][kShapeMostLayers];
};

QCache<ShapePieceKey, ShapeKept>& shapeKept() {
    thread_local QCache<ShapePieceKey, ShapeKept> kept(qsizetype(shape_pieces::kMostKeptBytes));
    return kept;
}

bool shapeWhole(double v) {
    return std::abs(v - std::round(v)) < 1e-9;
}

// A picture laid at a whole device pixel, scaled by the device's own whole ratio, gives back the
// pixels the drawer would have painted there.
bool shapePlainlyLaid(const QPainter& p, double dpr) {
    if (p.opacity() != 1.0 || p.compositionMode() != QPainter::CompositionMode_SourceOver) return false;
    const QTransform t = p.deviceTransform();
    return shapeWhole(dpr) && t.type() <= QTransform::TxScale && t.m11() == dpr && t.m22() == dpr &&
           shapeWhole(t.dx()) && shapeWhole(t.dy());
}

// One axis in up to three spans: where each goes (logical) and where it comes from (device pixels of
// the kept picture). A cut axis stretches a one-pixel slice over its middle.
struct ShapeSpans {
    int count;
    int to[4];
    int from[3][2];
    int middle;  // the stretched span, or -1
};

ShapeSpans shapeSpans(int start, int length, int before, int after, bool cut, int dpr) {
    if (!cut) return {1, {start, start + length}, {{0, length * dpr}}, -1};
    const int kept = before + after + kShapeMiddle;
    return {3,
            {start, start + before, start + length - after, start + length},
            {{0, before * dpr}, {before * dpr, before * dpr + 1}, {(kept - after) * dpr, kept * dpr}},
            1};
}

QImage shapeDrawn(const ShapeLook& look, QSize size, int dpr, int from, int to) {
    QImage out(size * dpr, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    {
        QPainter q(&out);
        for (int layer = from; layer < to; ++layer)
            look.draw(q, QRectF(QPointF(0, 0), QSizeF(size)), look.key, layer);
    }
    // From here its spans are named in device pixels.
    out.setDevicePixelRatio(1);
    return out;
}

// Whether the whole picture's pixels in `piece` are what laying its layers one by one would give.
bool shapeMergeable(const QList<QImage>& layers, int count, const QRect& piece) {
    for (int y = piece.top(); y <= piece.bottom(); ++y) {
        for (int x = piece.left(); x <= piece.right(); ++x) {
            int showing = 0;
            bool opaque = false;
            for (int i = 0; i < count; ++i) {
                const int alpha = qAlpha(reinterpret_cast<const QRgb*>(layers[i].constScanLine(y))[x]);
                opaque = opaque || alpha == 255;
                showing += alpha > 0;
            }
            // Above an opaque layer the blends land on the same pixel either way; below it none shows.
            if (!opaque && showing > 1) return false;
        }
    }
    return true;
}

QRgb shapeSolid(const QImage& image, const QRect& piece) {
    const QRgb first = image.pixel(piece.topLeft());
    if (qAlpha(first) != 255) return 0;
    for (int y = piece.top(); y <= piece.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = piece.left(); x <= piece.right(); ++x)
            if (row[x] != first) return 0;
    }
    return first;
}

bool shapeShows(const QImage& layer, const QRect& piece) {
    for (int y = piece.top(); y <= piece.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
        for (int x = piece.left(); x <= piece.right(); ++x)
            if (qAlpha(row[x]) != 0) return true;
    }
    return false;
}

// A corner bends both ways: its live layers are drawn afresh there. Along a straight side a thin pen
// draws every pixel once, and its picture blends as it did.
bool shapeCorner(const ShapeSpans& xs, const ShapeSpans& ys, int col, int row) {
    return col != xs.middle && row != ys.middle;
}

QRect shapePiece(const ShapeSpans& xs, const ShapeSpans& ys, int col, int row) {
    return QRect(QPoint(xs.from[col][0], ys.from[row][0]), QPoint(xs.from[col][1] - 1, ys.from[row][1] - 1));
}

ShapeKept* shapeKeptFor(const ShapeLook& look, QSize size, int dpr, const ShapePieceKey& key,
                        const ShapeSpans& xs, const ShapeSpans& ys) {
    auto& kept = shapeKept();
    if (ShapeKept* found = kept.object(key)) return found;
    auto made = std::make_unique<ShapeKept>();
    made->whole = shapeDrawn(look, size, dpr, 0, look.layers);
    qsizetype cost = made->whole.sizeInBytes();
    made->kept = made->whole;
    if (look.liveFrom < look.layers) {
        made->kept = shapeDrawn(look, size, dpr, 0, look.liveFrom);
        cost += made->kept.sizeInBytes();
    }
    if (look.layers > 1)
        for (int layer = 0; layer < look.layers; ++layer) {
            made->layers.append(shapeDrawn(look, size, dpr, layer, layer + 1));
            cost += made->layers.last().sizeInBytes();
        }
    if (cost > kept.maxCost()) return nullptr;
    for (int row = 0; row < ys.count; ++row)
        for (int col = 0; col < xs.count; ++col) {
            const QRect piece = shapePiece(xs, ys, col, row);
            const bool corner = shapeCorner(xs, ys, col, row);
            const int count = corner ? look.liveFrom : look.layers;
            const QImage& picture = corner ? made->kept : made->whole;
            made->merged[row][col] =
                count <= 1 || piece.isEmpty() || shapeMergeable(made->layers, count, piece);
            made->wholeShows[row][col] = !piece.isEmpty() && shapeShows(picture, piece);
            made->solid[row][col] =
                made->merged[row][col] && !piece.isEmpty() ? shapeSolid(picture, piece) : 0;
            for (int layer = 0; layer < made->layers.size(); ++layer)
                made->shows[row][col][layer] =
                    layer < count && !piece.isEmpty() && shapeShows(made->layers[layer], piece);
        }
    ShapeKept* laid = made.get();
    kept.insert(key, made.release(), cost);
    return laid;
}

}  // namespace

ShapeKey& ShapeKey::add(double v) {
    return addBits(std::bit_cast<quint64>(v));
}

ShapeKey& ShapeKey::add(const QColor& c) {
    return addBits(quint64(c.rgba64()));
}

ShapeKey& ShapeKey::addBits(quint64 bits) {
    // A value left out would let two looks share their pieces.
    if (n_ == int(v_.size())) qFatal("ShapeKey: more values than it holds");
    v_[n_++] = bits;
    return *this;
}

double ShapeKey::real(int i) const {
    return std::bit_cast<double>(v_[i]);
}

QColor ShapeKey::color(int i) const {
    return QColor::fromRgba64(QRgba64::fromRgba64(v_[i]));
}

void shape_pieces::paint(QPainter& p, const QRect& r, const ShapeLook& look) {
    if (r.isEmpty()) return;
    const double ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    if (!look.keepable || look.liveFrom <= 0 || look.layers > kShapeMostLayers ||
        !shapePlainlyLaid(p, ratio)) {
        for (int layer = 0; layer < look.layers; ++layer) look.draw(p, QRectF(r), look.key, layer);
        return;
    }
    const int dpr = int(std::lround(ratio));
    const QMargins& b = look.bend;
    const bool cutX = r.width() >= b.left() + b.right() + kShapeMiddle;
    const bool cutY = r.height() >= b.top() + b.bottom() + kShapeMiddle;
    const QSize size(cutX ? b.left() + b.right() + kShapeMiddle : r.width(),
                     cutY ? b.top() + b.bottom() + kShapeMiddle : r.height());
    const ShapeSpans xs = shapeSpans(r.left(), r.width(), b.left(), b.right(), cutX, dpr);
    const ShapeSpans ys = shapeSpans(r.top(), r.height(), b.top(), b.bottom(), cutY, dpr);
    const ShapePieceKey key{look.draw, look.key, ratio, cutX ? 0 : r.width(), cutY ? 0 : r.height()};
    const ShapeKept* kept = shapeKeptFor(look, size, dpr, key, xs, ys);
    if (!kept) {
        for (int layer = 0; layer < look.layers; ++layer) look.draw(p, QRectF(r), look.key, layer);
        return;
    }
    // Stretched slices are copied, never blended with their neighbours.
    const QPainter::RenderHints hints =
        p.renderHints() & (QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    p.setRenderHints(hints, false);
    for (int row = 0; row < ys.count; ++row) {
        for (int col = 0; col < xs.count; ++col) {
            const QRectF to(QPointF(xs.to[col], ys.to[row]), QPointF(xs.to[col + 1], ys.to[row + 1]));
            if (to.isEmpty()) continue;
            const QRect piece = shapePiece(xs, ys, col, row);
            const QRectF from(piece);
            if (!kept->wholeShows[row][col]) continue;
            if (!kept->merged[row][col]) {
                for (int layer = 0; layer < kept->layers.size(); ++layer)
                    if (kept->shows[row][col][layer]) p.drawImage(to, kept->layers[layer], from);
                continue;
            }
            // An opaque piece of one colour, as the inside and the straight sides of a filled box are,
            // is filled.
            if (const QRgb solid = kept->solid[row][col]) {
                p.fillRect(to, QColor::fromRgb(solid));
                continue;
            }
            p.drawImage(to, shapeCorner(xs, ys, col, row) ? kept->kept : kept->whole, from);
        }
    }
    p.setRenderHints(hints, true);
    if (look.liveFrom == look.layers) return;
    for (int row = 0; row < ys.count; ++row)
        for (int col = 0; col < xs.count; ++col) {
            if (!shapeCorner(xs, ys, col, row)) continue;
            const QRect to(QPoint(xs.to[col], ys.to[row]), QPoint(xs.to[col + 1] - 1, ys.to[row + 1] - 1));
            if (to.isEmpty()) continue;
            p.save();
            p.setClipRect(to, Qt::IntersectClip);
            for (int layer = look.liveFrom; layer < look.layers; ++layer)
                look.draw(p, QRectF(r), look.key, layer);
            p.restore();
        }
}

std::size_t shape_pieces::keptBytes() {
    return std::size_t(shapeKept().totalCost());
}
