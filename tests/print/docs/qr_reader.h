/*
 * Undoes the steps of drawing a QR code in reverse order, each step resting on the one before. The
 * picture size gives the version, the format bits give level and mask, and the map of fixed
 * patterns tells which modules carry data. The unmasked bits are then gathered into codewords, put
 * back into block order and decoded as segments. Error correction words are not used, so a wrong
 * data module is not repaired.
 */
#pragma once
// Reads a QR picture back without any decoder library: samples the modules of the PNG, finds the
// format bits, unmasks the data and decodes numeric, alphanumeric and byte segments. Versions 1 to 6 at
// level M (equal blocks) are enough for what the clinic prints; anything else reads as none.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVector>
#include <optional>

namespace qr_reader {

struct Reading {
    QString text;
    int version = 0;
    int modules = 0;  // per side
    char level = '?';
    int mask = -1;
};

// module is the pixel width of one module; it is not detected from the picture and must not be
// zero, as it is a divisor.
inline std::optional<Reading> read(const QByteArray& png, int module) {
    QImage image;
    if (!image.loadFromData(png, "PNG")) return std::nullopt;
    image = image.convertToFormat(QImage::Format_Grayscale8);
    if (image.width() != image.height() || image.width() % module != 0) return std::nullopt;
    // Takes off four quiet modules per side: 198 / 6 - 8 = 25, which is version (25 - 17) / 4 = 2.
    const int n = image.width() / module - 8;
    if (n < 21 || (n - 17) % 4 != 0) return std::nullopt;
    const int version = (n - 17) / 4;
    const auto px = [&](int x, int y) { return image.pixelColor(x, y).value(); };
    // Every pixel of a module must agree (sharp squares) and the quiet zone must be white.
    QVector<QVector<bool>> dark(n, QVector<bool>(n));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int v = px(x, y);
            if (v != 0 && v != 255) return std::nullopt;
            const int r = y / module - 4, c = x / module - 4;
            const bool inside = r >= 0 && r < n && c >= 0 && c < n;
            if (!inside && v == 0) return std::nullopt;
            // The top left pixel sets the module. The scan reaches it before the module's other
            // pixels, which are then compared with it.
            if (inside && x % module == 0 && y % module == 0) dark[r][c] = v == 0;
            if (inside && (v == 0) != dark[r][c]) return std::nullopt;
        }

    Reading out;
    out.version = version;
    out.modules = n;
    // Format bits: bit i of the 15 sits at (row i, col 8) for i < 6, then (7,8), (8,8), (8,7), (8, 14 - i).
    int format = 0;
    for (int i = 0; i < 15; ++i) {
        int r, c;
        if (i < 6)
            r = i, c = 8;
        else if (i == 6)
            r = 7, c = 8;
        else if (i == 7)
            r = 8, c = 8;
        else if (i == 8)
            r = 8, c = 7;
        else
            r = 8, c = 14 - i;
        if (dark[r][c]) format |= 1 << i;
    }
    int levelBits = -1;
    // Tries all 32 format values with their check bits and takes an exact match. The upper two
    // bits are the level, the lower three the mask.
    for (int data = 0; data < 32; ++data) {
        int rem = data;
        for (int i = 0; i < 10; ++i) rem = (rem << 1) ^ ((rem >> 9) * 0x537);
        if ((((data << 10) | rem) ^ 0x5412) == format) {
            levelBits = data >> 3;
            out.mask = data & 7;
        }
    }
    if (levelBits < 0) return std::nullopt;
    out.level = "MLHQ"[levelBits];
    // Also guards the tables below, which end at version 6.
    if (out.level != 'M' || version > 6) return std::nullopt;

    QVector<QVector<bool>> function(n, QVector<bool>(n));
    const auto mark = [&](int r0, int c0, int rows, int cols) {
        for (int r = r0; r < r0 + rows; ++r)
            for (int c = c0; c < c0 + cols; ++c)
                if (r >= 0 && r < n && c >= 0 && c < n) function[r][c] = true;
    };
    mark(0, 0, 9, 9);
    mark(0, n - 8, 9, 8);
    mark(n - 8, 0, 8, 9);
    mark(6, 0, 1, n);
    mark(0, 6, n, 1);
    if (version >= 2) {
        const int last = 4 * version + 10;
        // Three of the four crossings lie in finder patterns, so just the lower right one is
        // marked, centred at 18 in version 2.
        for (int r : {6, last})
            for (int c : {6, last})
                if (!((r == 6 && c == 6) || (r == 6 && c == last) || (r == last && c == 6)))
                    mark(r - 2, c - 2, 5, 5);
    }
    const auto masked = [&](int x, int y) {
        switch (out.mask) {
            case 0:
                return (x + y) % 2 == 0;
            case 1:
                return y % 2 == 0;
            case 2:
                return x % 3 == 0;
            case 3:
                return (x + y) % 3 == 0;
            case 4:
                return (x / 3 + y / 2) % 2 == 0;
            case 5:
                return x * y % 2 + x * y % 3 == 0;
            case 6:
                return (x * y % 2 + x * y % 3) % 2 == 0;
            default:
                return ((x + y) % 2 + x * y % 3) % 2 == 0;
        }
    };
    QVector<bool> bits;
    for (int right = n - 1; right >= 1; right -= 2) {
        // Column 6 is the vertical timing line, so the column pairs shift by one to step over it.
        if (right == 6) right = 5;
        for (int vert = 0; vert < n; ++vert)
            for (int j = 0; j < 2; ++j) {
                const int x = right - j;
                // The direction alternates from pair to pair, beginning upward at the right edge.
                const bool upward = ((right + 1) & 2) == 0;
                const int y = upward ? n - 1 - vert : vert;
                // Comparing with the mask flips a module back where the mask had inverted it.
                if (!function[y][x]) bits.append(dark[y][x] != masked(x, y));
            }
    }
    // Indexed by version, with entry 0 as filler. Version 5 has 86 data words in 2 blocks of 43.
    static const int dataWords[] = {0, 16, 28, 44, 64, 86, 108};
    static const int blocks[] = {0, 1, 1, 1, 2, 2, 4};
    const int words = dataWords[version], count = blocks[version], perBlock = words / count;
    QVector<int> codewords;
    for (int i = 0; i + 8 <= bits.size(); i += 8) {
        int w = 0;
        for (int k = 0; k < 8; ++k) w = (w << 1) | (bits[i + k] ? 1 : 0);
        codewords.append(w);
    }
    QVector<bool> stream;
    // Blocks are interleaved word by word: with two blocks, the first owns words 0, 2, 4 and the
    // second 1, 3, 5.
    for (int b = 0; b < count; ++b)
        for (int k = 0; k < perBlock; ++k)
            for (int bit = 7; bit >= 0; --bit) stream.append((codewords[k * count + b] >> bit) & 1);
    int at = 0;
    // Reads the highest bit first and supplies zeros past the end.
    const auto take = [&](int width) {
        int v = 0;
        for (int i = 0; i < width; ++i) v = (v << 1) | (at < stream.size() && stream[at++] ? 1 : 0);
        return v;
    };
    static const char* const alnum = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    QByteArray bytes;
    while (at + 4 <= stream.size()) {
        const int mode = take(4);
        if (mode == 0) break;
        if (mode == 1) {
            int left = take(10);
            // Three digits share 10 bits, and padding restores leading zeros: 7 becomes 007.
            for (; left >= 3; left -= 3) bytes += QByteArray::number(take(10)).rightJustified(3, '0');
            if (left == 2) bytes += QByteArray::number(take(7)).rightJustified(2, '0');
            if (left == 1) bytes += QByteArray::number(take(4));
        } else if (mode == 2) {
            int left = take(9);
            for (; left >= 2; left -= 2) {
                // A pair is 45 × first + second: 1327 gives 29 and 22, which is TM.
                const int v = take(11);
                bytes += alnum[v / 45];
                bytes += alnum[v % 45];
            }
            if (left == 1) bytes += alnum[take(6)];
        } else if (mode == 4) {
            for (int left = take(8); left > 0; --left) bytes += char(take(8));
        } else {
            return std::nullopt;
        }
    }
    // Decoded once at the end, so a character split between segments stays whole.
    out.text = QString::fromUtf8(bytes);
    return out;
}

}  // namespace qr_reader
