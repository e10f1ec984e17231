/*
 * Collects pointer strokes in one coordinate space, keeps a raster of the finished ones and
 * renders the ink to a PNG on a worker. A stroke runs through _down, _move and _up: the first
 * claims the pointer and notes the state, the last bakes the raster and reports a changed state.
 * Ink and a shown image replace each other, as starting a stroke drops the image and showing an
 * image drops the strokes. The raster and the PNG go through the same painting routine, so their
 * lines have the same shape.
 */
#include "ui/signature/signature_controller.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "core/async/on_worker.h"

namespace {

// Kept free around the ink because its bounds are taken from the points' centres, while the pen
// reaches half its width, 1.5, beyond them.
constexpr double kSigPngMargin = 8;
constexpr double kSigPngMaxScale = 3;
constexpr double kSigPngMaxHeight = 4000;
const QString kSigPngPrefix = QStringLiteral("data:image/png;base64,");

double sigDistance(QPointF a, QPointF b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// The bake follows the window the user sees; without one, plain pixels.
double sigDeviceRatio() {
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return windows.isEmpty() ? 1.0 : windows.first()->devicePixelRatio();
}

// Needs at least one stroke with a point in the first, since first() is not checked. toPng sees to
// this by returning early for short ink, and start() never adds a stroke without a point.
std::optional<QByteArray> sigRender(const QList<SignatureStroke>& strokes, double maxWidth) {
    double minX = strokes.first().first().x(), maxX = minX;
    double minY = strokes.first().first().y(), maxY = minY;
    for (const SignatureStroke& s : strokes)
        for (const QPointF& p : s) {
            minX = std::min(minX, p.x());
            maxX = std::max(maxX, p.x());
            minY = std::min(minY, p.y());
            maxY = std::max(maxY, p.y());
        }
    // Ink of 400 by 100 gives w = 416 and h = 116. With maxWidth 900 the scale is the least of 3,
    // 900 / 416 = 2.16 and 4000 / 116 = 34.5, so the image becomes 900 by 251.
    const double w = maxX - minX + 2 * kSigPngMargin;
    const double h = maxY - minY + 2 * kSigPngMargin;
    // Wide or tall ink is scaled down to fit both limits, so a signature is never cut.
    const double s = std::min({kSigPngMaxScale, maxWidth / w, kSigPngMaxHeight / h});
    // Rounding up can pass the limit by a pixel, which the clamp takes back; the lower bound of 1
    // avoids an image without size.
    const int width = std::clamp(int(std::ceil(w * s)), 1, std::max(1, int(std::floor(maxWidth))));
    const int height = std::clamp(int(std::ceil(h * s)), 1, int(kSigPngMaxHeight));

    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the image is saved.
        QPainter p(&image);
        p.scale(s, s);
        // Applies to the points before the scale does: the leftmost and topmost ink lands on the
        // margin and is then enlarged or reduced.
        p.translate(kSigPngMargin - minX, kSigPngMargin - minY);
        SignatureController::_paintStrokes(p, strokes, QColor::fromRgba(SignatureController::kInk),
                                           SignatureController::kPngWidth);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG") || bytes.isEmpty()) return std::nullopt;
    return bytes;
}

}  // namespace

SignatureController::SignatureController(QObject* parent) : QObject(parent) {}

// A stroke of one point adds nothing, so dots alone leave the box unsigned.
double SignatureController::_length() const {
    double total = 0;
    for (const SignatureStroke& s : strokes_)
        for (qsizetype i = 1; i < s.size(); ++i) total += sigDistance(s[i - 1], s[i]);
    return total;
}

bool SignatureController::isEmpty() const {
    return !showsImage() && _length() < kMinInk;
}

void SignatureController::showImage(QByteArray png) {
    unbake();
    strokes_.clear();
    image_ = std::move(png);
    emit changed();
}

void SignatureController::copyFrom(const SignatureController& other) {
    // QList copies share their data until written, so each side draws on its own strokes.
    strokes_ = other.strokes_;
    space_ = other.space_;
    image_ = other.image_;
    // The raster is made anew from the copied strokes, not taken from the other controller.
    bake();
    emit changed();
}

void SignatureController::clear() {
    unbake();
    strokes_.clear();
    image_.reset();
    // A null space lets the next stroke take the size of its own pad.
    space_ = QSizeF(0, 0);
    emit changed();
}

// Each axis is scaled by itself: with a space of 300 by 150 and a pad of 600 by 450, (200, 150)
// becomes (100, 50). Before a space exists, or for a pad without area, the position is returned as
// it came.
QPointF SignatureController::intoSpace(QPointF position, QSizeF pad) const {
    if (pad == space_ || space_.isNull() || pad.width() <= 0 || pad.height() <= 0) return position;
    return QPointF(position.x() * space_.width() / pad.width(),
                   position.y() * space_.height() / pad.height());
}

void SignatureController::_down(qint64 pointer, QPointF position, QSizeF pad) {
    if (active_) return;
    active_ = pointer;
    // Taken before start(), which drops a shown image, so that _up can compare against the box as
    // it was.
    atDown_ = state();
    start(position, pad);
}

void SignatureController::start(QPointF position, QSizeF pad) {
    // Drawing replaces a stored signature.
    image_.reset();
    // Once there is ink, a pad of another size no longer changes the space; its points are mapped
    // into it instead.
    if (pad != space_ && strokes_.isEmpty()) space_ = pad;
    strokes_.append(SignatureStroke{intoSpace(position, pad)});
    emit changed();
}

void SignatureController::_move(qint64 pointer, QPointF position, QSizeF pad) {
    // An empty active_ equals no pointer, so moves without a press are dropped here too.
    if (active_ != pointer) return;
    add(position, pad);
}

void SignatureController::add(QPointF position, QSizeF pad) {
    // Clearing the box or showing an image in the middle of a stroke leaves nothing to extend, and
    // the pointer's further moves are ignored.
    if (strokes_.isEmpty()) return;
    const QPointF point = intoSpace(position, pad);
    SignatureStroke& last = strokes_.last();
    if (!last.isEmpty() && sigDistance(last.last(), point) < kMinStep) return;
    last.append(point);
    emit pointAdded();
}

void SignatureController::_up(qint64 pointer, const std::function<void()>& changedCallback) {
    if (active_ != pointer) return;
    active_.reset();
    bake();
    // A first stroke 30 long turns {true, false} into {false, false} and calls back; one more
    // stroke on signed ink leaves the pair equal and does not.
    const std::optional<EmptyAndShown> before = std::exchange(atDown_, std::nullopt);
    if (before && *before != state() && changedCallback) changedCallback();
}

void SignatureController::unbake() {
    baked_ = QImage();
    bakedCount_ = 0;
}

void SignatureController::bake() {
    unbake();
    if (strokes_.isEmpty() || space_.width() <= 0 || space_.height() <= 0) return;
    const double r = sigDeviceRatio();
    // Rounded up so that a fractional ratio cuts nothing off: 301 wide at 1.25 is 376.25, so 377
    // pixels.
    QImage image(int(std::ceil(space_.width() * r)), int(std::ceil(space_.height() * r)),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.scale(r, r);
        _paintStrokes(p, strokes_, QColor::fromRgba(kInk), kScreenWidth);
    }
    // Set only after painting: a painter opened on an image with a ratio applies it itself, and
    // the scale above would then count twice.
    image.setDevicePixelRatio(r);
    baked_ = std::move(image);
    bakedCount_ = int(strokes_.size());
    bakedSize_ = space_;
}

void SignatureController::_paintStrokes(QPainter& p, const QList<SignatureStroke>& strokes,
                                        const QColor& colour, double width, double sx, double sy) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const auto at = [sx, sy](QPointF q) { return QPointF(q.x() * sx, q.y() * sy); };
    for (const SignatureStroke& s : strokes) {
        if (s.isEmpty()) continue;
        // A single point makes no line, so it is drawn as a filled circle as wide as the pen.
        if (s.size() == 1) {
            p.save();
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawEllipse(at(s.first()), width / 2, width / 2);
            p.restore();
            continue;
        }
        // Through the midpoints, so the line stays smooth however the pointer was sampled.
        QPainterPath path(at(s.first()));
        // Each inner point is a control point and the curve ends halfway to the next one. Points
        // A, B, C, D give curves to the middles of BC and CD, then the line to D; two points give
        // only the line.
        for (qsizetype i = 1; i < s.size() - 1; ++i) path.quadTo(at(s[i]), (at(s[i]) + at(s[i + 1])) / 2);
        path.lineTo(at(s.last()));
        p.drawPath(path);
    }
    p.restore();
}

QCoro::Task<std::optional<QByteArray>> SignatureController::toPng(double maxWidth) const {
    if (image_) co_return *image_;
    if (_length() < kMinInk) co_return std::nullopt;
    // The worker draws from this copy and never touches the controller, so strokes can be added or
    // cleared meanwhile.
    const QList<SignatureStroke> strokes = strokes_;
    QCoro::Task<std::optional<QByteArray>> making =
        onWorker([strokes, maxWidth] { return sigRender(strokes, maxWidth); });
    co_return co_await making;
}

QCoro::Task<QString> SignatureController::toDataUri(double maxWidth) const {
    QCoro::Task<std::optional<QByteArray>> making = toPng(maxWidth);
    const std::optional<QByteArray> png = co_await making;
    co_return png ? kSigPngPrefix + QString::fromLatin1(png->toBase64()) : QString();
}

std::optional<QByteArray> SignatureController::pngOfDataUri(const QString& uri) {
    if (!uri.startsWith(kSigPngPrefix)) return std::nullopt;
    // A character outside Base64 makes the whole text count as no image, where the default
    // decoding would skip it.
    const auto decoded = QByteArray::fromBase64Encoding(uri.mid(kSigPngPrefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty()) return std::nullopt;
    return decoded.decoded;
}
