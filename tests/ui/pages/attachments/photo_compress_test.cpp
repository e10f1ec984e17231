/*
 * Checks how a picked photo is turned into the JPEG that gets stored: its size, background and
 * orientation, its likeness to the source, and the refusal of what is no picture. Most tests
 * encode an image in memory, pass it through compressPhoto and decode the result. The last two
 * also cover the measuring and the square decoding beneath it.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>
#include <cstdlib>

#include "support/image_bytes.h"
#include "ui/pages/attachments/photo_compress.h"
#include "ui/pics/image_bytes.h"

namespace {

QImage decoded(const QByteArray& bytes) {
    return QImage::fromData(bytes);
}

// A PNG header that announces 20000 × 20000 pixels (400 megapixels) with a few bytes of pixel data.
QByteArray hugeHeader() {
    static const char bytes[] =
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x4e\x20\x00\x00\x4e\x20\x08"
        "\x02\x00\x00\x00\x6c\x12\xd1\x6e\x00\x00\x00\x0c\x49\x44\x41\x54\x78\x9c\x63\x60\xa0\x0c\x00\x00\x00"
        "\x40\x00\x01\xb7\x34\x7c\xef\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
    // The length comes from the array, less the closing zero, because the data has zero bytes
    // inside and would be cut at the first one.
    return QByteArray(bytes, sizeof(bytes) - 1);
}

TEST(PhotoCompress, PngWithAlphaBecomesAProportionalJpegOnWhite) {
    QImage png(3000, 2000, QImage::Format_ARGB32);
    png.fill(Qt::transparent);
    const QByteArray stored = *photo_compress::compressPhoto(testing_support::imageBytes(png));
    EXPECT_TRUE(stored.startsWith("\xff\xd8"));  // a JPEG
    const QImage back = decoded(stored);
    // Both sides shrink by the same factor: 2000 × 1600 ÷ 3000 = 1066.7, rounded to 1067.
    EXPECT_EQ(back.size(), QSize(1600, 1067));
    EXPECT_FALSE(back.hasAlphaChannel());
    // Transparent pixels are black underneath, so merely dropping the alpha would give 0 here. The
    // margin below 255 allows for JPEG loss.
    EXPECT_GT(qGray(back.pixel(800, 500)), 250);
}

TEST(PhotoCompress, LongerSideIsBroughtTo1600) {
    // Of 1000 × 3000 the height becomes 1600 and the width 1000 × 1600 ÷ 3000 = 533. Pictures
    // already within 1600 keep their size and are not enlarged.
    struct Case {
        QSize in, out;
    } cases[] = {{{1000, 3000}, {533, 1600}},
                 {{1600, 900}, {1600, 900}},
                 {{40, 30}, {40, 30}},
                 {{2000, 2000}, {1600, 1600}}};
    for (const Case& c : cases) {
        QImage photo(c.in, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        const std::optional<QByteArray> stored =
            photo_compress::compressPhoto(testing_support::imageBytes(photo, "JPEG"));
        ASSERT_TRUE(stored);
        EXPECT_EQ(decoded(*stored).size(), c.out) << c.in.width() << "x" << c.in.height();
    }
}

TEST(PhotoCompress, TheExifTurnIsAppliedToThePixels) {
    // A large one is brought down while decoding, in the orientation it is stored in.
    struct Case {
        // The sizes are those stored in the file. 3000 × 1000 turned upright is 1000 × 3000, which
        // then shrinks to 533 × 1600.
        QSize stored, out;
    } cases[] = {{{300, 100}, {100, 300}}, {{3000, 1000}, {533, 1600}}};
    for (const Case& c : cases) {
        QImage photo(c.stored, QImage::Format_RGB32);
        photo.fill(Qt::red);
        QByteArray bytes;
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        QImageWriter writer(&out, "JPEG");
        // For JPEG the turn is written as metadata and the pixels stay as they are, so the reader
        // has to apply it.
        writer.setTransformation(QImageIOHandler::TransformationRotate90);
        ASSERT_TRUE(writer.write(photo));
        EXPECT_EQ(decoded(*photo_compress::compressPhoto(bytes)).size(), c.out) << c.stored.width();
    }
}

TEST(PhotoCompress, ACameraPhotoDecodedSmallLooksLikeOneDecodedWholeAndScaled) {
    // Fine detail over smooth gradients, as a camera gives.
    QImage photo(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb((x / 16) % 256, (y / 12) % 256, ((x / 40) * 7 + (y / 30) * 13) % 256));
    const QByteArray bytes = testing_support::imageBytes(photo, "JPEG");
    const QImage ours = decoded(*photo_compress::compressPhoto(bytes));
    // The reference takes the slow way: decode all 4000 × 3000 pixels, then scale smoothly to 1600
    // × 1200.
    const QImage whole = decoded(bytes).scaledToWidth(1600, Qt::SmoothTransformation);
    // Asserted because the loops read both images at the same coordinates.
    ASSERT_EQ(ours.size(), whole.size());
    double off = 0;
    for (int y = 0; y < ours.height(); ++y) {
        for (int x = 0; x < ours.width(); ++x) {
            const QRgb a = ours.pixel(x, y), b = whole.pixel(x, y);
            off +=
                std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
    }
    // The sum is divided by three channels times the pixels, 3 × 1600 × 1200 = 5,760,000, so the
    // limit is 3 steps out of 255 on average.
    EXPECT_LT(off / (3.0 * ours.width() * ours.height()), 3.0) << "mean difference of a channel";
}

TEST(PhotoCompress, WhatDoesNotDecodeIsNeverMadeAJpeg) {
    EXPECT_EQ(photo_compress::compressPhoto(QByteArray("%PDF-1.7 not a photo")), std::nullopt);
    EXPECT_EQ(photo_compress::compressPhoto(QByteArray()), std::nullopt);
    // Measured before decoding: refused without allocating its 1.6 GB.
    EXPECT_EQ(image_bytes::measure(hugeHeader()), std::optional(QSize(20000, 20000)));
    // The header can be measured, yet decoding gives a null image; callers have to check for it.
    EXPECT_TRUE(image_bytes::decode(hugeHeader()).isNull());
    EXPECT_EQ(photo_compress::compressPhoto(hugeHeader()), std::nullopt);
}

TEST(PhotoCompress, SquareDecodeCoversAndCentres) {
    QImage tall(100, 300, QImage::Format_RGB32);
    tall.fill(Qt::blue);
    // The yellow band is the middle 100 × 100 of the 100 × 300 picture, exactly what a centred
    // square should keep.
    for (int y = 100; y < 200; ++y)
        for (int x = 0; x < 100; ++x) tall.setPixelColor(x, y, Qt::yellow);
    const QImage square = image_bytes::decodeSquare(testing_support::imageBytes(tall), 50);
    EXPECT_EQ(square.size(), QSize(50, 50));
    // Rows 1 and 48 lie close to the edges of the 50 pixel square, so a crop off centre or a fit
    // of the whole height would show blue in one of them.
    EXPECT_EQ(square.pixelColor(25, 1), QColor(Qt::yellow));
    EXPECT_EQ(square.pixelColor(25, 48), QColor(Qt::yellow));
    EXPECT_TRUE(image_bytes::decodeSquare(hugeHeader(), 50).isNull());
}

}  // namespace
