#pragma once
// Kit shapes drawn once and kept in pieces: a shape whose drawing bends only near its sides is laid
// as four corners, four straight sides stretched from a one-pixel slice, and one fill inside. Where
// its layers overlap half-seen, each layer is laid on its own, so that every blend is the one its
// plain drawing made.
#include <QColor>
#include <QHashFunctions>
#include <QMargins>
#include <QPainter>
#include <QRect>
#include <array>
#include <cstddef>

#include "app_export.h"

// Everything that decides a shape's pixels besides its size, in its drawer's own order.
class NUV_APP_EXPORT ShapeKey {
  public:
    ShapeKey& add(double v);
    ShapeKey& add(const QColor& c);
    double real(int i) const;
    QColor color(int i) const;
    bool operator==(const ShapeKey& o) const { return n_ == o.n_ && v_ == o.v_; }
    friend size_t qHash(const ShapeKey& k, size_t seed = 0) noexcept {
        return qHashRange(k.v_.begin(), k.v_.begin() + k.n_, seed);
    }

  private:
    ShapeKey& addBits(quint64 bits);
    std::array<quint64, 14> v_{};
    int n_ = 0;
};

struct NUV_APP_EXPORT ShapeLook {
    // Draws one layer of the shape the plain way in `r` from `key` alone; the layers drawn in order,
    // from 0, are the whole shape. The pieces are cut from what it draws.
    using Draw = void (*)(QPainter& p, const QRectF& r, const ShapeKey& key, int layer);
    Draw draw;
    int layers = 1;
    // Layers from this one on are drawn afresh in the corners on every paint, over the kept ones: a pen
    // no wider than a device pixel is drawn pixel by pixel, some of them twice where its curve meets
    // its lines, and a picture of it there would not blend as it does.
    int liveFrom = 1;
    ShapeKey key;
    // How far in from each side the drawing still bends: between them, columns (rows) of device pixels
    // are alike on any size at least `bend` plus two pixels long on that axis. Shorter, the axis is
    // kept whole at its own length.
    QMargins bend;
    // The inside is alike too, and either opaque or empty: false leaves the shape to `draw`.
    bool keepable = true;
};

namespace shape_pieces {
// The most a thread keeps, in bytes of pictures; the least recently laid go first.
inline constexpr std::size_t kMostKeptBytes = 6 << 20;
// Paints the shape in `r` (logical pixels of `p`) as `look.draw` would. Falls back to `look.draw`
// when the painter does not lay pictures pixel for pixel (a scale other than the device's ratio, a
// rotation, a fraction of a device pixel, opacity or another composition mode). The thread the drawer
// may run on; each thread keeps its own pieces.
NUV_APP_EXPORT void paint(QPainter& p, const QRect& r, const ShapeLook& look);
// What the calling thread keeps now.
NUV_APP_EXPORT std::size_t keptBytes();
}  // namespace shape_pieces
