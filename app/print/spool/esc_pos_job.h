#pragma once
// The ESC/POS byte stream that prints a captured roll document: all copies, each with its picture,
// feed and cut.
#include <QByteArray>

#include "app_export.h"

class NUV_APP_EXPORT EscPosJob {
  public:
    // rgba: width × height pixels, row by row from the top, four bytes each (red, green, blue, alpha;
    // alpha is not used). A pixel prints when (299 red + 587 green + 114 blue) / 1000 is below 160.
    // rasterMode 1 sends the picture as ESC * column images in bands of 24 rows; any other mode as
    // GS v 0 raster blocks of at most 96 rows. Each copy starts with ESC @, then comes ESC d feedLines
    // when feedLines > 0, and GS V 66 0 when cut. Throws std::runtime_error when the picture is
    // empty, wider than 65535 dots, or rgba holds fewer bytes than width × height × 4.
    static QByteArray build(const QByteArray& rgba, int width, int height, int copies, bool cut,
                            int feedLines, int rasterMode);
};
