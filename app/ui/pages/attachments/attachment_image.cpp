/*
 * Paints an image fitted to the widget, enlarged by a zoom factor and moved by an offset. The
 * wheel changes the zoom and a left drag changes the offset; both then ask for a repaint, which
 * works out the target rectangle afresh from the two.
 */
#include "ui/pages/attachments/attachment_image.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

namespace {
constexpr double kAttZoomMin = 1, kAttZoomMax = 8;
}  // namespace

AttachmentImage::AttachmentImage(QImage image, QWidget* parent) : QWidget(parent), image_(std::move(image)) {
    setObjectName(QStringLiteral("attImage"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumHeight(200);
}

void AttachmentImage::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF fit = QSizeF(image_.size()).scaled(size(), Qt::KeepAspectRatio) * zoom_;
    const QPointF topLeft((width() - fit.width()) / 2 + shift_.x(),
                          (height() - fit.height()) / 2 + shift_.y());
    p.drawImage(QRectF(topLeft, fit), image_);
}

void AttachmentImage::wheelEvent(QWheelEvent* e) {
    const double step = e->angleDelta().y() > 0 ? 1.25 : 0.8;
    zoom_ = std::clamp(zoom_ * step, kAttZoomMin, kAttZoomMax);
    // At zoom 1 the whole image fits, so the offset is dropped and the image is centred again. The
    // exact comparison holds because clamp returns the bound itself.
    if (zoom_ == kAttZoomMin) shift_ = {};
    update();
}

void AttachmentImage::mousePressEvent(QMouseEvent* e) {
    // Pointer minus offset lets a drag go on from where the image stands: a press at x 100 with
    // offset 20 stores 80, and a move to 110 then gives offset 30.
    grabbed_ = e->position() - shift_;
}

void AttachmentImage::mouseMoveEvent(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton) || zoom_ == kAttZoomMin) return;
    shift_ = e->position() - grabbed_;
    update();
}
