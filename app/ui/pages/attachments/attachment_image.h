#pragma once
// An attachment's image scaled to fit, zoomed with the wheel and moved by dragging.
#include <QImage>
#include <QPointF>
#include <QWidget>

#include "app_export.h"

class NUV_APP_EXPORT AttachmentImage : public QWidget {
    Q_OBJECT
  public:
    explicit AttachmentImage(QImage image, QWidget* parent = nullptr);
    const QImage& image() const { return image_; }
    double zoom() const { return zoom_; }

  protected:
    void paintEvent(QPaintEvent*) override;
    void wheelEvent(QWheelEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

  private:
    QImage image_;
    double zoom_ = 1;
    QPointF shift_;
    QPointF grabbed_;
};
