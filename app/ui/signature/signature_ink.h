#pragma once
// A signing box's drawing surface: feeds the mouse, a pen or one finger to the controller and
// paints its ink, stretched to the surface when the ink was drawn at another size. The backdrop and
// the finished strokes are kept as one picture, so a frame costs the same after many strokes.
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "app_export.h"

class QEventPoint;
class QPainter;
class QPointerEvent;
class SignatureController;

class NUV_APP_EXPORT SignatureInk : public QWidget {
    Q_OBJECT
  public:
    // `changed` is called at the end of a stroke that changed whether the box is signed; `backdrop`
    // paints what lies under the ink, in the surface's coordinates.
    SignatureInk(SignatureController* controller, std::function<void()> changed,
                 std::function<void(QPainter&)> backdrop = {}, QWidget* parent = nullptr);

    // Paints the backdrop again, after something it shows has changed.
    void redraw();

  protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;

  private:
    // True when the event was a pointer's and is taken here.
    bool takePointer(QPointerEvent* e);
    void takePoint(QPointerEvent* e, const QEventPoint& point);
    void updateTail();
    // The strokes the controller has finished and baked; the others are still being drawn.
    qsizetype finishedCount() const;
    QPointF scale() const;
    void refreshCache();

    // What the cached picture was made from.
    struct CacheKey {
        QSize size;
        qreal ratio = 0;
        qint64 baked = 0;
        qsizetype finished = 0;
        bool operator==(const CacheKey&) const = default;
    };

    QPointer<SignatureController> controller_;
    std::function<void()> changed_;
    std::function<void(QPainter&)> backdrop_;
    QPixmap cache_;
    std::optional<CacheKey> cacheKey_;
};
