/*
 * Decodes a capture, fits it to the printer's line and packs it as RGBA rows without gaps.
 */
#include "print/engine/thermal_raster.h"

#include <QImage>
#include <cmath>
#include <cstring>

#include "print/engine/print_errors.h"

namespace thermal_raster {

ThermalShot fromPng(const QByteArray& png, int dots) {
    QImage picture = QImage::fromData(png, "PNG");
    if (picture.isNull() || picture.width() <= 0)
        throw PrintStateError(QStringLiteral("the capture is not a picture"));
    if (picture.width() != dots) {
        // For 576 dots, a picture of 600 x 900 becomes 576 x 864. A very flat one can round to 0,
        // which the next step lifts to one row.
        const int height = static_cast<int>(std::lround(double(dots) * picture.height() / picture.width()));
        // Qt's smooth scaling averages the covered source pixels when it shrinks.
        picture = picture.scaled(dots, std::max(1, height), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    picture = picture.convertToFormat(QImage::Format_RGBA8888);
    ThermalShot shot;
    shot.width = picture.width();
    shot.height = picture.height();
    const qsizetype row = qsizetype(shot.width) * 4;
    shot.rgba.resize(row * shot.height);
    // Copied line by line because QImage keeps its own line stride, while the raster has exactly
    // four bytes per pixel.
    for (int y = 0; y < shot.height; ++y)
        std::memcpy(shot.rgba.data() + row * y, picture.constScanLine(y), row);
    return shot;
}

}  // namespace thermal_raster
