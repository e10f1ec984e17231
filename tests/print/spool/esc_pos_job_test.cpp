/*
 * Checks the ESC/POS bytes built from an RGBA picture, in raster blocks (mode 0) and in column
 * bands (mode 1). The table-driven receipt cases compare whole jobs with bytes that
 * receipt_picture works out separately. The single tests pin headers, offsets and edge bits by
 * hand, so a mistake shared by both packers would still show. The last table feeds pictures whose
 * sizes cannot be right and expects an exception.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "print/spool/esc_pos_job.h"
#include "receipt_picture.h"

namespace {

using receipt_picture::rgbaOf;

QByteArray buildFrom(const QImage& image, int copies, bool cut, int feed, int mode) {
    return EscPosJob::build(rgbaOf(image), image.width(), image.height(), copies, cut, feed, mode);
}

// Takes ints so that values above 0x7F need no cast at each call; each is narrowed to one byte
// here.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values) out.append(char(v));
    return out;
}

struct ReceiptCase {
    int width;
    int height;
    int copies;
    bool cut;
    int feed;
    int mode;
};

class EscPosReceipt : public testing::TestWithParam<ReceiptCase> {};

TEST_P(EscPosReceipt, GivesTheBytesOfEveryCopyInOrder) {
    const ReceiptCase& c = GetParam();
    const QImage image = receipt_picture::receipt(c.width, c.height);
    const QByteArray built = buildFrom(image, c.copies, c.cut, c.feed, c.mode);
    EXPECT_EQ(built, receipt_picture::job(image, c.copies, c.cut, c.feed, c.mode));
}

// Heights sit on and just past the block limits: 96 rows fill one block and 97 need a second of a
// single row, while 48 rows fill two bands and 25 spill one row into a second. Widths 380 and 381
// leave 4 and 3 unused bits in each raster row's last byte.
INSTANTIATE_TEST_SUITE_P(
    Table, EscPosReceipt,
    testing::Values(ReceiptCase{384, 200, 1, true, 4, 0},   // 58 mm, three raster blocks
                    ReceiptCase{384, 200, 1, true, 4, 1},   // 58 mm, nine bands, the last of 8 rows
                    ReceiptCase{384, 96, 2, false, 0, 0},   // exactly one block, two copies
                    ReceiptCase{384, 48, 3, true, 8, 1},    // exactly two bands, three copies
                    ReceiptCase{576, 1080, 1, true, 4, 0},  // 80 mm × 150 mm
                    ReceiptCase{576, 1080, 5, true, 4, 1},
                    ReceiptCase{380, 97, 1, true, 1, 0},  // width not a multiple of 8
                    ReceiptCase{381, 25, 1, false, 2, 1},
                    ReceiptCase{384, 200, 1, true, 4, 7}));  // any mode but 1 sends raster blocks

TEST(EscPosJob, SendsA58mmPictureOf200RowsInBlocksOf96_96And8) {
    const QImage image = receipt_picture::receipt(384, 200);
    const QByteArray job = buildFrom(image, 1, true, 4, 0);
    // Bytes 5 and 6 are the row width in bytes, low byte first: 384 / 8 = 48 = 0x30. Bytes 7 and 8
    // are the rows in the block: 0x60 = 96, and 0x08 for the remainder.
    const QByteArray full = bytes({0x1D, 0x76, 0x30, 0x00, 0x30, 0x00, 0x60, 0x00});
    const QByteArray last = bytes({0x1D, 0x76, 0x30, 0x00, 0x30, 0x00, 0x08, 0x00});
    // Init, three headers, 200 rows of 48 bytes, feed and cut: 2 + 24 + 9600 + 3 + 4 = 9633.
    ASSERT_EQ(job.size(), 2 + 3 * 8 + 200 * 48 + 3 + 4);
    EXPECT_EQ(job.left(2), bytes({0x1B, 0x40}));
    EXPECT_EQ(job.mid(2, 8), full);
    // Each block repeats the 8-byte header, so the second starts at 2 + 8 + 4608 = 4618 and the
    // third at 2 + 16 + 9216 = 9234.
    EXPECT_EQ(job.mid(2 + 8 + 96 * 48, 8), full);
    EXPECT_EQ(job.mid(2 + 16 + 192 * 48, 8), last);
    EXPECT_EQ(job.right(7), bytes({0x1B, 0x64, 0x04, 0x1D, 0x56, 0x42, 0x00}));
}

TEST(EscPosJob, SendsColumnImagesOf50RowsInThreeBandsAndResetsTheLineSpacing) {
    QImage image(384, 50, QImage::Format_RGBA8888);
    image.fill(Qt::black);
    const QByteArray job = buildFrom(image, 1, false, 0, 1);
    // A band is a 5-byte header, three bytes for each of the 384 columns and a line feed: 1158
    // bytes. The header gives the width in dots, not bytes: 384 = 0x180, sent as 0x80 0x01.
    const int band = 5 + 384 * 3 + 1;
    ASSERT_EQ(job.size(), 5 + 3 * band + 2);
    EXPECT_EQ(job.left(5), bytes({0x1B, 0x40, 0x1B, 0x33, 0x18}));
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(job.mid(5 + b * band, 5), bytes({0x1B, 0x2A, 0x21, 0x80, 0x01})) << "band " << b;
        EXPECT_EQ(job.at(5 + b * band + band - 1), '\x0A') << "band " << b;
    }
    // The last band holds rows 48 and 49: the top two bits of its first byte, nothing below.
    const int lastData = 5 + 2 * band + 5;
    // ASSERT stops at the first wrong column instead of reporting up to 384 of them.
    for (int col = 0; col < 384; ++col) {
        ASSERT_EQ(uchar(job.at(lastData + col * 3)), 0xC0) << "column " << col;
        ASSERT_EQ(job.at(lastData + col * 3 + 1), 0) << "column " << col;
        ASSERT_EQ(job.at(lastData + col * 3 + 2), 0) << "column " << col;
    }
    EXPECT_EQ(job.right(2), bytes({0x1B, 0x32}));
}

TEST(EscPosJob, LeavesTheBitsBeyondAWidthOf380Clear) {
    QImage image(380, 3, QImage::Format_RGBA8888);
    image.fill(Qt::black);
    const QByteArray job = buildFrom(image, 1, false, 0, 0);
    ASSERT_EQ(job.size(), 2 + 8 + 3 * 48);
    EXPECT_EQ(job.mid(2, 8), bytes({0x1D, 0x76, 0x30, 0x00, 0x30, 0x00, 0x03, 0x00}));
    for (int row = 0; row < 3; ++row) {
        const QByteArray line = job.mid(10 + row * 48, 48);
        // 380 dots are 47 full bytes and 4 dots more. Those 4 take the high bits of byte 48, which
        // gives 0xF0; the padding must not print as a black edge.
        EXPECT_EQ(line.left(47), QByteArray(47, char(0xFF)));
        EXPECT_EQ(uchar(line.at(47)), 0xF0);
    }
}

struct PixelCase {
    uchar r, g, b, a;
    bool dark;
};

class EscPosPixel : public testing::TestWithParam<PixelCase> {};

TEST_P(EscPosPixel, PrintsOnlyPixelsDarkerThan160) {
    const PixelCase& c = GetParam();
    // The pixel is the leftmost of a one-row picture eight wide; the others are white.
    QByteArray rgba = QByteArray(8 * 4, char(0xFF));
    rgba[0] = char(c.r);
    rgba[1] = char(c.g);
    rgba[2] = char(c.b);
    rgba[3] = char(c.a);
    const QByteArray job = EscPosJob::build(rgba, 8, 1, 1, false, 0, 0);
    ASSERT_EQ(job.size(), 2 + 8 + 1);
    // Eight dots make one byte with the leftmost in the highest bit, so a dark first pixel gives
    // 0x80. The byte follows 2 of init and 8 of header.
    EXPECT_EQ(uchar(job.at(10)), c.dark ? 0x80 : 0x00);
}

// The brightness is 0.299 r + 0.587 g + 0.114 b, and exactly 160 stays white. Blue 90 with full
// green gives 149.685 + 10.26 = 159.945 and prints; blue 91 gives 160.059 and does not, so
// rounding before the comparison would fail here. Alpha plays no part: transparent black still
// prints.
INSTANTIATE_TEST_SUITE_P(Table, EscPosPixel,
                         testing::Values(PixelCase{160, 160, 160, 255, false},
                                         PixelCase{159, 159, 159, 255, true},
                                         PixelCase{0, 0, 0, 0, true},           // transparent black
                                         PixelCase{255, 255, 255, 0, false},    // transparent white
                                         PixelCase{255, 0, 0, 255, true},       // 76.245
                                         PixelCase{0, 255, 90, 255, true},      // 159.945
                                         PixelCase{0, 255, 91, 255, false},     // 160.059
                                         PixelCase{255, 255, 0, 255, false}));  // 225

TEST(EscPosJob, WritesNoFeedForZeroLinesAndNoCutWhenCutIsOff) {
    QImage image(16, 2, QImage::Format_RGBA8888);
    image.fill(Qt::white);
    const QByteArray plain = buildFrom(image, 1, false, 0, 0);
    // Sixteen dots make 2 bytes a row, so two white rows are four zero bytes after the header.
    EXPECT_EQ(plain, bytes({0x1B, 0x40, 0x1D, 0x76, 0x30, 0x00, 0x02, 0x00, 0x02, 0x00, 0, 0, 0, 0}));
    const QByteArray fed = buildFrom(image, 1, false, 3, 0);
    EXPECT_EQ(fed, plain + bytes({0x1B, 0x64, 0x03}));
    const QByteArray cut = buildFrom(image, 1, true, 0, 0);
    EXPECT_EQ(cut, plain + bytes({0x1D, 0x56, 0x42, 0x00}));
}

TEST(EscPosJob, StartsEveryCopyAgainWithInit) {
    const QImage image = receipt_picture::receipt(384, 30);
    const QByteArray one = buildFrom(image, 1, true, 4, 1);
    const QByteArray three = buildFrom(image, 3, true, 4, 1);
    ASSERT_EQ(three.size(), 3 * one.size());
    for (int copy = 0; copy < 3; ++copy) EXPECT_EQ(three.mid(copy * one.size(), one.size()), one);
    EXPECT_TRUE(one.startsWith(bytes({0x1B, 0x40})));
}

struct BadPictureCase {
    int width;
    int height;
    qsizetype bytes;
};

class EscPosBadPicture : public testing::TestWithParam<BadPictureCase> {};

TEST_P(EscPosBadPicture, IsRefusedRatherThanSentEmptyOrReadPastItsEnd) {
    const BadPictureCase& c = GetParam();
    EXPECT_THROW(EscPosJob::build(QByteArray(c.bytes, '\0'), c.width, c.height, 1, true, 4, 0),
                 std::runtime_error);
}

// Each row has one thing wrong. The negative width comes with 320 bytes, the length 8 × 10 would
// need, so only its sign can be the cause. One buffer is a single byte short. The 70000-wide
// picture has its full length, but its width exceeds 65535, the most two bytes can hold.
INSTANTIATE_TEST_SUITE_P(Table, EscPosBadPicture,
                         testing::Values(BadPictureCase{0, 10, 0}, BadPictureCase{384, 0, 0},
                                         BadPictureCase{-8, 10, 320},
                                         BadPictureCase{384, 10, 384 * 10 * 4 - 1},
                                         BadPictureCase{70000, 1, 70000 * 4}));

}  // namespace
