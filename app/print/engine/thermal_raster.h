#pragma once
// Turns a roll capture's PNG into the printer's raster: exactly the printer's dots wide, four bytes a pixel.
#include <QByteArray>

#include "print/engine/sheet.h"

namespace thermal_raster {

// Decodes `png`; a picture of another width is resized to `dots` wide (height in proportion, rounded),
// each new pixel the average of the source pixels it covers. Throws PrintStateError when the picture
// cannot be decoded.
ThermalShot fromPng(const QByteArray& png, int dots);

}  // namespace thermal_raster
