// The card picture as it is sent: a compact JPEG, never wider than it needs, white where it was clear.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include "support/async.h"
#include "support/image_bytes.h"
#include "ui/pics/card_photo.h"

namespace {

QByteArray encoded(const QImage& image, const char* format) {
    return testing_support::imageBytes(image, format);
}

QImage decoded(const QByteArray& bytes) {
    QImage image;
    image.loadFromData(bytes);
    return image;
}

struct CardPhotoSizeCase {
    QSize in;
    QSize out;
};

TEST(CardPhoto, TheLongerSideIsAtMost1600AndTheResultIsAJpeg) {
    // 2400 × 1200 shrinks by 1600/2400 to 1600 × 800, and 900 × 3200 halves to 450 × 1600. A
    // longer side of exactly 1600 and a small picture keep their size, so nothing is enlarged.
    for (const CardPhotoSizeCase& c :
         {CardPhotoSizeCase{{2400, 1200}, {1600, 800}}, CardPhotoSizeCase{{900, 3200}, {450, 1600}},
          CardPhotoSizeCase{{1600, 1000}, {1600, 1000}}, CardPhotoSizeCase{{40, 30}, {40, 30}}}) {
        QImage source(c.in, QImage::Format_RGB32);
        source.fill(QColor(20, 90, 160));
        const QByteArray jpeg = card_photo::compress(encoded(source, "PNG"));
        QBuffer buffer;
        buffer.setData(jpeg);
        // Format and size are read from the bytes themselves, so a PNG passed through unchanged
        // fails here.
        QImageReader reader(&buffer);
        EXPECT_EQ(reader.format(), "jpeg");
        EXPECT_EQ(reader.size(), c.out) << c.in.width() << "x" << c.in.height();
    }
}

TEST(CardPhoto, AClearBackgroundBecomesWhite) {
    QImage source(64, 64, QImage::Format_ARGB32);
    // Clear pixels hold black in their colour channels and JPEG has no alpha, so merely dropping
    // it would turn them black.
    source.fill(Qt::transparent);
    const QImage out = decoded(card_photo::compress(encoded(source, "PNG")));
    ASSERT_FALSE(out.isNull());
    // JPEG is lossy, so nearly white is enough.
    EXPECT_GT(qGray(out.pixel(10, 10)), 245);
}

TEST(CardPhoto, BytesThatAreNoPictureAreSentAsTheyAre) {
    const QByteArray junk("not a picture at all");
    EXPECT_EQ(card_photo::compress(junk), junk);
}

TEST(CardPhoto, AFileThatCannotBeReadGivesNothing) {
    EXPECT_TRUE(testing_support::run(card_photo::load("/nonexistent/card.png")).isEmpty());
}

TEST(CardPhoto, TheDataTextIsStandardBase64) {
    // FF D8 FF splits into the six-bit values 63, 61, 35 and 63, written /9j/; the URL-safe
    // alphabet would give _9j_.
    EXPECT_EQ(card_photo::jpegDataUrl(QByteArray("\xff\xd8\xff", 3)), "data:image/jpeg;base64,/9j/");
}

}  // namespace
