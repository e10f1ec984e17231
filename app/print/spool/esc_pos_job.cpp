#include "print/spool/esc_pos_job.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kRasterBlockRows = 96;
constexpr int kBandRows = 24;

// One bit per pixel, rows of (width + 7) / 8 bytes, the most significant bit the leftmost pixel and
// the bits beyond the width 0: the layout GS v 0 sends as it is, and the one bands are cut from.
struct EscDarkBits {
    int stride = 0;
    int height = 0;
    std::vector<uint8_t> bytes;

    uint8_t at(int row, int byteColumn) const {
        return bytes[size_t(row) * size_t(stride) + size_t(byteColumn)];
    }
};

EscDarkBits escThreshold(const uint8_t* rgba, int width, int height) {
    EscDarkBits bits;
    bits.stride = (width + 7) / 8;
    bits.height = height;
    bits.bytes.assign(size_t(bits.stride) * size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        const uint8_t* px = rgba + size_t(y) * size_t(width) * 4;
        uint8_t* out = bits.bytes.data() + size_t(y) * size_t(bits.stride);
        for (int x = 0; x < width; ++x, px += 4) {
            // (299 r + 587 g + 114 b) / 1000 < 160, with the division folded into the bound.
            const uint32_t luma = 299u * px[0] + 587u * px[1] + 114u * px[2];
            if (luma < 160000u) out[x >> 3] |= uint8_t(0x80u >> (x & 7));
        }
    }
    return bits;
}

void escPutWord(QByteArray& out, int value) {
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

// One copy's picture as GS v 0 blocks.
void escRaster(QByteArray& out, const EscDarkBits& bits) {
    out.append("\x1B\x40", 2);
    for (int top = 0; top < bits.height; top += kRasterBlockRows) {
        const int rows = std::min(kRasterBlockRows, bits.height - top);
        out.append("\x1D\x76\x30\x00", 4);
        escPutWord(out, bits.stride);
        escPutWord(out, rows);
        out.append(reinterpret_cast<const char*>(&bits.bytes[size_t(top) * size_t(bits.stride)]),
                   qsizetype(rows) * bits.stride);
    }
}

// One copy's picture as ESC * 24-dot column images, one band per line of 24 dots.
void escBitImage(QByteArray& out, const EscDarkBits& bits, int width) {
    out.append("\x1B\x40", 2);
    out.append("\x1B\x33\x18", 3);
    for (int top = 0; top < bits.height; top += kBandRows) {
        const int rows = std::min(kBandRows, bits.height - top);
        out.append("\x1B\x2A\x21", 3);
        escPutWord(out, width);
        const qsizetype start = out.size();
        out.resize(start + qsizetype(width) * 3);
        auto* column = reinterpret_cast<uint8_t*>(out.data() + start);
        std::fill(column, column + size_t(width) * 3, uint8_t(0));
        for (int r = 0; r < rows; ++r) {
            const int part = r >> 3;
            const uint8_t mark = uint8_t(0x80u >> (r & 7));
            const int row = top + r;
            for (int byteColumn = 0; byteColumn < bits.stride; ++byteColumn) {
                const uint8_t dark = bits.at(row, byteColumn);
                if (!dark) continue;
                const int left = byteColumn * 8;
                for (int b = 0; b < 8 && left + b < width; ++b)
                    if (dark & (0x80u >> b)) column[size_t(left + b) * 3 + size_t(part)] |= mark;
            }
        }
        out.append('\x0A');
    }
    out.append("\x1B\x32", 2);
}

}  // namespace

QByteArray EscPosJob::build(const QByteArray& rgba, int width, int height, int copies, bool cut,
                            int feedLines, int rasterMode) {
    if (width <= 0 || height <= 0) throw std::runtime_error("ESC/POS job: the picture is empty");
    if (width > 0xFFFF) throw std::runtime_error("ESC/POS job: the picture is wider than 65535 dots");
    if (rgba.size() / 4 / width < height)
        throw std::runtime_error("ESC/POS job: the picture has fewer bytes than its size");

    const EscDarkBits bits = escThreshold(reinterpret_cast<const uint8_t*>(rgba.constData()), width, height);
    // Every copy is the same bytes, so one is made and repeated.
    QByteArray one;
    if (rasterMode == 1)
        escBitImage(one, bits, width);
    else
        escRaster(one, bits);
    if (feedLines > 0) {
        one.append("\x1B\x64", 2);
        one.append(char(std::min(feedLines, 255)));
    }
    if (cut) one.append("\x1D\x56\x42\x00", 4);

    QByteArray job;
    job.reserve(one.size() * std::max(copies, 0));
    for (int copy = 0; copy < copies; ++copy) job.append(one);
    return job;
}
