#pragma once
// The ten category colours (index 0 to 9; any other index means 0) and their soft tints.
#include <QColor>

#include "app_export.h"

class NUV_APP_EXPORT PicColors {
  public:
    // The list entry itself, without the dark palette's adjustment.
    static QRgb base(int i);
    static QColor of(int i);
    static QColor soft(int i);
};

class NUV_APP_EXPORT Cat {
  public:
    static QColor of(int i) { return PicColors::of(i); }
    static QColor soft(int i);
};
