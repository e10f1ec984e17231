#pragma once
// A kit part rendered for a reviewer, kept as pictures/kit/<area>/<name>-<ltr|rtl>.png.
#include <QImage>
#include <QLayout>
#include <QString>
#include <QWidget>

#include "support/pictures.h"

namespace png_out {

// Lays the widget out at the size, in the direction, paints it and saves it; returns the image.
inline QImage render(QWidget* w, QSize size, Qt::LayoutDirection dir, const QString& sub,
                     const QString& name) {
    w->setLayoutDirection(dir);
    w->resize(size);
    w->ensurePolished();
    if (w->layout()) w->layout()->activate();
    const QImage img = w->grab().toImage();
    pictures::save(img, QStringLiteral("kit/") + sub, name, pictures::variantOf(dir));
    return img;
}

}  // namespace png_out
