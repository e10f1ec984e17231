#pragma once
// Where the kit's tests leave their renderings for a reviewer: "kit-png" beside the test program.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLayout>
#include <QString>
#include <QWidget>

namespace png_out {

inline QString folder(const QString& sub) {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/kit-png/") + sub;
    QDir().mkpath(dir);
    return dir;
}

// Lays the widget out at the size, in the direction, paints it and saves it; returns the image.
inline QImage render(QWidget* w, QSize size, Qt::LayoutDirection dir, const QString& sub,
                     const QString& name) {
    w->setLayoutDirection(dir);
    w->resize(size);
    w->ensurePolished();
    if (w->layout()) w->layout()->activate();
    const QImage img = w->grab().toImage();
    img.save(folder(sub) + u'/' + name +
             (dir == Qt::RightToLeft ? QStringLiteral("-rtl") : QStringLiteral("-ltr")) +
             QStringLiteral(".png"));
    return img;
}

}  // namespace png_out
