#pragma once
// Receipt pictures for the roll-printer tests, and the ESC/POS bytes they must give, worked out one
// pixel at a time from the image so the check does not share the builder's packing.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>

namespace receipt_picture {

// A receipt-like picture: a heading bar, lines of text, a grey that stays white, a frame reaching
// the right edge, and a dot at the bottom-left corner.
inline QImage receipt(int width, int height) {
    QImage image(width, height, QImage::Format_RGBA8888);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(4, 2, width - 8, 18, Qt::black);
    painter.setPen(Qt::black);
    QFont font = painter.font();
    font.setPixelSize(16);
    painter.setFont(font);
    for (int line = 0; line * 22 + 44 < height; ++line)
        painter.drawText(8, 44 + line * 22, QStringLiteral("Line %1  Amount 12.50").arg(line));
    painter.fillRect(0, height / 2, width, 3, QColor(200, 200, 200));
    painter.drawRect(width - 30, height / 3, 29, 20);
    painter.end();
    image.setPixelColor(0, height - 1, Qt::black);
    return image;
}

inline QByteArray rgbaOf(const QImage& image) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    QByteArray out;
    for (int y = 0; y < rgba.height(); ++y)
        out.append(reinterpret_cast<const char*>(rgba.constScanLine(y)), qsizetype(rgba.width()) * 4);
    return out;
}

inline bool darkAt(const QImage& image, int x, int y) {
    if (x >= image.width() || y >= image.height()) return false;
    const QColor c = image.pixelColor(x, y);
    return (299 * c.red() + 587 * c.green() + 114 * c.blue()) / 1000 < 160;
}

inline void word(QByteArray& out, int value) {
    out.append(char(value & 0xFF));
    out.append(char(value >> 8));
}

// One copy's picture as GS v 0 blocks of at most 96 rows.
inline QByteArray rasterCopy(const QImage& image) {
    QByteArray out("\x1B\x40", 2);
    const int x = (image.width() + 7) / 8;
    for (int top = 0; top < image.height(); top += 96) {
        const int rows = std::min(96, image.height() - top);
        out.append("\x1D\x76\x30\x00", 4);
        word(out, x);
        word(out, rows);
        for (int y = top; y < top + rows; ++y)
            for (int b = 0; b < x; ++b) {
                int byte = 0;
                for (int bit = 0; bit < 8; ++bit)
                    if (darkAt(image, b * 8 + bit, y)) byte |= 0x80 >> bit;
                out.append(char(byte));
            }
    }
    return out;
}

// One copy's picture as ESC * 33 bands of 24 rows.
inline QByteArray bitImageCopy(const QImage& image) {
    QByteArray out("\x1B\x40\x1B\x33\x18", 5);
    for (int top = 0; top < image.height(); top += 24) {
        out.append("\x1B\x2A\x21", 3);
        word(out, image.width());
        for (int col = 0; col < image.width(); ++col)
            for (int part = 0; part < 3; ++part) {
                int byte = 0;
                for (int bit = 0; bit < 8; ++bit)
                    if (darkAt(image, col, top + part * 8 + bit)) byte |= 0x80 >> bit;
                out.append(char(byte));
            }
        out.append('\x0A');
    }
    out.append("\x1B\x32", 2);
    return out;
}

// The whole job: each copy's picture, ESC d feed when feed > 0, GS V 66 0 when cut.
inline QByteArray job(const QImage& image, int copies, bool cut, int feed, int mode) {
    QByteArray one = mode == 1 ? bitImageCopy(image) : rasterCopy(image);
    if (feed > 0) {
        one.append("\x1B\x64", 2);
        one.append(char(feed));
    }
    if (cut) one.append("\x1D\x56\x42\x00", 4);
    return one.repeated(copies);
}

}  // namespace receipt_picture
