#pragma once
// Paints the stylised figure in a 120 x 200 design space, scaled to the height and centred across.
#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QSizeF>
#include <QTransform>
#include <optional>

#include "app_export.h"
#include "nuv_ui/body/body_area.h"

class NUV_APP_EXPORT BodyPainter {
  public:
    BodyPainter(BodyAreaSet areas, QColor highlight, QColor base);

    void paint(QPainter& p, QSizeF size) const;
    // The area whose drawn part lies under the point (the topmost one), if any.
    std::optional<BodyArea> areaAt(QPointF point, QSizeF size) const;
    // Design space to the painted box.
    static QTransform transform(QSizeF size);
    bool showsSpine() const;
    // Repaint only when one of these differs.
    bool operator==(const BodyPainter&) const = default;

  private:
    BodyAreaSet areas_;
    QColor highlight_;
    QColor base_;
};
