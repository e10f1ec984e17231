#pragma once
// A picture as the bytes of an image file, for tests that hand pictures to the program as files do.
#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace testing_support {

inline QByteArray imageBytes(const QImage& image, const char* format = "PNG") {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return out;
}

}  // namespace testing_support
