#pragma once
// The ink of one signing box: strokes taken from one pointer at a time, a stored signature shown in
// place of ink, and the PNG made from either. UI thread.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <functional>
#include <optional>

#include "app_export.h"

class QPainter;

using SignatureStroke = QList<QPointF>;

class NUV_APP_EXPORT SignatureController : public QObject {
    Q_OBJECT
  public:
    // Below this ink length (in space units) a box counts as unsigned.
    static constexpr double kMinInk = 24;
    // A point closer than this to the stroke's last one is not kept.
    static constexpr double kMinStep = 1.2;
    static constexpr QRgb kInk = 0xFF14233F;
    static constexpr double kScreenWidth = 2.8;
    static constexpr double kPngWidth = 3;

    explicit SignatureController(QObject* parent = nullptr);

    // No image shown and ink shorter than kMinInk.
    bool isEmpty() const;
    bool showsImage() const { return image_.has_value(); }
    const std::optional<QByteArray>& image() const { return image_; }
    const QList<SignatureStroke>& strokes() const { return strokes_; }
    // The coordinate space of every stored point: the pad size of the first stroke; zero before it.
    QSizeF space() const { return space_; }

    // Shows the stored PNG instead of ink; the strokes go, the space stays.
    void showImage(QByteArray png);
    // Takes copies of the other's strokes, its space and its shown image.
    void copyFrom(const SignatureController& other);
    void clear();

    // The shown image's bytes unchanged; else the ink drawn at most `maxWidth` wide and 4000 high,
    // scaled down rather than cut; nothing when the box is unsigned. The ink is read at the call.
    QCoro::Task<std::optional<QByteArray>> toPng(double maxWidth) const;
    // "data:image/png;base64," and the PNG's Base64; empty text when unsigned.
    QCoro::Task<QString> toDataUri(double maxWidth = 900) const;
    // The PNG bytes of a "data:image/png;base64," text; nothing for any other text.
    static std::optional<QByteArray> pngOfDataUri(const QString& uri);

    // Pointer input from a pad whose drawing surface has `pad` size. Only one pointer draws at a
    // time; the others are ignored. `_up` also ends a cancelled pointer and calls `changed` when the
    // stroke turned the box signed or dropped a shown image.
    void _down(qint64 pointer, QPointF position, QSizeF pad);
    void _move(qint64 pointer, QPointF position, QSizeF pad);
    void _up(qint64 pointer, const std::function<void()>& changed);

    // The pointer drawing now, if any.
    std::optional<qint64> _active() const { return active_; }
    // The ink length in space units.
    double _length() const;
    // The raster of the finished strokes at device resolution, with the number of strokes it holds
    // and the space it was made at.
    const QImage& _baked() const { return baked_; }
    int _bakedCount() const { return bakedCount_; }
    QSizeF _bakedSize() const { return bakedSize_; }

    // Strokes with round caps and joins, points scaled by (sx, sy); a one-point stroke is a dot.
    static void _paintStrokes(QPainter& p, const QList<SignatureStroke>& strokes, const QColor& colour,
                              double width, double sx = 1, double sy = 1);

  signals:
    void changed();
    // A point was added to the last stroke (a cheaper repaint than `changed`).
    void pointAdded();

  private:
    using EmptyAndShown = std::pair<bool, bool>;
    EmptyAndShown state() const { return {isEmpty(), showsImage()}; }
    QPointF intoSpace(QPointF position, QSizeF pad) const;
    void start(QPointF position, QSizeF pad);
    void add(QPointF position, QSizeF pad);
    void bake();
    void unbake();

    QList<SignatureStroke> strokes_;
    QSizeF space_{0, 0};
    std::optional<QByteArray> image_;
    QImage baked_;
    int bakedCount_ = 0;
    QSizeF bakedSize_{0, 0};
    std::optional<EmptyAndShown> atDown_;
    std::optional<qint64> active_;
};
