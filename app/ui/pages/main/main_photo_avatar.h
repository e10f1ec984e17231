#pragma once
// The signed-in user's photo on the band: a circle of the picture inside a thin ring in the band's
// text colour. Decoding is limited, the photo being a file from outside.
#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include "nuv_ui/theme/c.h"

class MainPhotoAvatar : public QWidget {
  public:
    // Null when the bytes are not a picture.
    static MainPhotoAvatar* from(const QByteArray& bytes, int size) {
        QBuffer buffer;
        buffer.setData(bytes);
        QImageReader reader(&buffer);
        reader.setAllocationLimit(64);  // megabytes
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        if (image.isNull()) return nullptr;
        return new MainPhotoAvatar(image, size);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF ring = QRectF(rect()).adjusted(1, 1, -1, -1);
        QColor line = C::onDeep();
        line.setAlphaF(0.55);
        QPainterPath circle;
        circle.addEllipse(ring.adjusted(2, 2, -2, -2));
        p.save();
        p.setClipPath(circle);
        const QImage scaled = image_.scaled(circle.boundingRect().size().toSize(),
                                            Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const QRectF box = circle.boundingRect();
        p.drawImage(
            QPointF(box.center().x() - scaled.width() / 2.0, box.center().y() - scaled.height() / 2.0),
            scaled);
        p.restore();
        p.setPen(QPen(line, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(ring);
    }

  private:
    MainPhotoAvatar(QImage image, int size) : image_(std::move(image)) { setFixedSize(size + 4, size + 4); }
    QImage image_;
};
