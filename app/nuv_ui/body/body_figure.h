#pragma once
// The small human figure with the chosen body areas highlighted; 0.6 x its height wide.
#include <QColor>

#include <QWidget>
#include "app_export.h"
#include "nuv_ui/body/body_area.h"
#include "nuv_ui/body/body_painter.h"

class NUV_APP_EXPORT BodyFigure : public QWidget {
    Q_OBJECT
  public:
    BodyFigure(BodyAreaSet areas, QColor color, double height, QWidget* parent = nullptr);

    // The figure's own grey: fixed in the dark palette, toned in the light ones.
    static QColor baseColor();
    BodyPainter painter() const;
    std::optional<BodyArea> areaAt(QPointF point) const { return painter().areaAt(point, size()); }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    BodyAreaSet areas_;
    QColor color_;
};
