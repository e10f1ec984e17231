#pragma once
// The dashed rounded outline of a free cell of the book.
#include <QPainter>
#include <QSizeF>

#include "app_export.h"

class NUV_APP_EXPORT DashPainter {
  public:
    // Dashes 5 long, gaps 4, 1.4 wide, corner radius 10, in the current palette's tone.
    static void paintAt(QPainter& p, const QSizeF& size);
    // How many sizes have their dashes cut and kept (at most 32).
    static int _kept();
};
