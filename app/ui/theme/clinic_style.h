#pragma once
// The toolkit's own controls in the clinic theme: a ticked check box is filled with the palette's
// accent and carries its mark in the on-accent colour; everything else is the toolkit's default.
#include <QProxyStyle>

#include "app_export.h"

class NUV_APP_EXPORT ClinicStyle : public QProxyStyle {
    Q_OBJECT
  public:
    ClinicStyle();
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};
