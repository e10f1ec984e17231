#pragma once
// Where the tests leave pictures for a person to look at: "pictures/<area>/<name>-<variant>.png"
// beside the test program, never in the source tree. The variant is the language a screen was drawn
// in ("en", "ar") or, for a kit part that has no language, its direction ("ltr", "rtl").
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QString>

namespace pictures {

// The area's folder, made on demand; an area may have parts ("kit/charts").
inline QString folder(const QString& area) {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/pictures/") + area;
    QDir().mkpath(dir);
    return dir;
}

inline QString variantOf(Qt::LayoutDirection dir) {
    return dir == Qt::RightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr");
}

// The picture's path; without a variant the name stands alone.
inline QString file(const QString& area, const QString& name, const QString& variant = {}) {
    return folder(area) + u'/' + name + (variant.isEmpty() ? QString() : u'-' + variant) +
           QStringLiteral(".png");
}

// Saves the picture and returns its path, or an empty text when it could not be written.
inline QString save(const QImage& image, const QString& area, const QString& name,
                    const QString& variant = {}) {
    const QString path = file(area, name, variant);
    return image.save(path) ? path : QString();
}

}  // namespace pictures
