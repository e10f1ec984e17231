#pragma once
// What the print engine measures and captures: a page's size, a preview picture, a roll-printer raster.
#include <QByteArray>
#include <QString>

#include "app_export.h"

// A document's page size in millimetres.
struct NUV_APP_EXPORT Sheet {
    double widthMm = 0;
    double heightMm = 0;
    // "148.0x210.0mm": each side with one decimal.
    QString text() const;
    bool isRoll() const { return widthMm <= 82.0; }  // up to 82 mm wide: a receipt roll
};

// A preview picture: PNG bytes and the width of the captured content in CSS pixels.
struct NUV_APP_EXPORT PreviewShot {
    QByteArray png;
    double cssWidth = 0;
};

// A roll-printer capture: `width` × `height` pixels of red, green, blue and alpha bytes, row by row from
// the top; `width` is the printer's dots per line.
struct NUV_APP_EXPORT ThermalShot {
    QByteArray rgba;
    int width = 0;
    int height = 0;
};
