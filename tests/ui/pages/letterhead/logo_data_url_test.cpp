// The letterhead logo: reduced to fit 600 × 300, kept as PNG up to 194,560 bytes, else JPEG on white,
// and refused when it cannot be read or claims a picture too large to decode.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QtEndian>

#include "support/image_bytes.h"
#include "ui/pages/letterhead/logo_data_url.h"

namespace {

using namespace letterhead_logo;

// Feeds images, made in memory, through the logo conversion and decodes the resulting data URL
// again to check size, format and colour. The choice between PNG and JPEG is also tested apart
// from real images, with filler bytes of exact lengths, because an encoder cannot be made to hit a
// byte limit precisely. Refusals show as an empty optional.
QByteArray pngOf(const QImage& image) {
    return testing_support::imageBytes(image);
}

// Everything after the first comma is the base64 part. The format is detected from the bytes, so
// this reads PNG and JPEG URLs alike.
QImage decodedUrl(const QString& url) {
    const QByteArray bytes = QByteArray::fromBase64(url.mid(url.indexOf(QLatin1Char(',')) + 1).toLatin1());
    return QImage::fromData(bytes);
}

struct SizeCase {
    int w, h, outW, outH;
};

class LogoSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(LogoSize, FitsInsideSixHundredByThreeHundredNeverEnlarged) {
    const SizeCase c = GetParam();
    QImage image(c.w, c.h, QImage::Format_ARGB32);
    image.fill(QColor(13, 107, 94));
    const std::optional<QString> url = logoDataUrl(pngOf(image));
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->startsWith(QStringLiteral("data:image/png;base64,")));
    const QImage back = decodedUrl(*url);
    EXPECT_EQ(back.size(), QSize(c.outW, c.outH));
}

// One factor serves both sides: 1200 × 300 is halved to 600 × 150, while 1000 × 1000 is bound by
// its height and becomes 300 × 300. For 601 × 100 the height comes to 99.8 and must round to 100,
// not drop to 99.
INSTANTIATE_TEST_SUITE_P(All, LogoSize,
                         ::testing::Values(SizeCase{1200, 300, 600, 150}, SizeCase{1000, 1000, 300, 300},
                                           SizeCase{600, 300, 600, 300}, SizeCase{40, 20, 40, 20},
                                           SizeCase{601, 100, 600, 100}));

TEST(LogoBytes, APngOfExactlyTheLimitIsKeptAndOneByteMoreFallsBackToJpeg) {
    // Counts the calls, to show that the JPEG is encoded only when the PNG is too large.
    int jpegAsked = 0;
    const auto jpeg = [&] {
        ++jpegAsked;
        return QByteArray(1000, 'j');
    };
    const std::optional<QString> kept = smallestUrl(QByteArray(194560, 'p'), jpeg);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->startsWith(QStringLiteral("data:image/png;base64,")));
    EXPECT_EQ(jpegAsked, 0);
    const std::optional<QString> fallen = smallestUrl(QByteArray(194561, 'p'), jpeg);
    ASSERT_TRUE(fallen);
    EXPECT_TRUE(fallen->startsWith(QStringLiteral("data:image/jpeg;base64,")));
    EXPECT_EQ(jpegAsked, 1);
    // A JPEG over the limit too: nothing.
    EXPECT_FALSE(smallestUrl(QByteArray(194561, 'p'), [] { return QByteArray(194561, 'j'); }));
    // The limit is inclusive for the JPEG as well: 194,560 bytes pass and 194,561 do not.
    EXPECT_TRUE(smallestUrl(QByteArray(194561, 'p'), [] { return QByteArray(194560, 'j'); }));
}

TEST(LogoBytes, ANoisyTransparentPictureBecomesJpegOnWhite) {
    QImage image(600, 300, QImage::Format_ARGB32);
    // The fixed seed gives the same noise in each run, and noise hardly compresses, which pushes
    // the PNG over the limit.
    QRandomGenerator random(7);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 600; ++x)
            image.setPixel(x, y,
                           x < 100
                               ? qRgba(0, 0, 0, 0)
                               : qRgba(random.bounded(256), random.bounded(256), random.bounded(256), 255));
    ASSERT_GT(pngOf(image).size(), maxBytes) << "the sample must be too large as PNG";
    const std::optional<QString> url = logoDataUrl(pngOf(image));
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->startsWith(QStringLiteral("data:image/jpeg;base64,")));
    const QImage back = decodedUrl(*url);
    ASSERT_EQ(back.size(), QSize(600, 300));
    // Where the picture was transparent the JPEG is white.
    const QColor corner = back.pixelColor(20, 150);
    EXPECT_GT(corner.red(), 240);
    EXPECT_GT(corner.green(), 240);
    EXPECT_GT(corner.blue(), 240);
}

// A bitmap whose header claims `w` × `h` pixels with no pixel data behind it.
QByteArray bitmapClaiming(int w, int h) {
    // 54 bytes are the 14-byte file header and the 40-byte info header, with nothing after them.
    // The numbers are written little-endian whatever the machine.
    QByteArray b(54, '\0');
    auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, b.data() + at); };
    auto put16 = [&](int at, quint16 v) { qToLittleEndian(v, b.data() + at); };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<quint32>(w));
    put32(22, static_cast<quint32>(h));
    put16(26, 1);
    put16(28, 24);
    return b;
}

TEST(LogoBytes, UnreadableBytesAndHugeClaimedPicturesAreRefusedWithoutDecoding) {
    EXPECT_FALSE(logoDataUrl(QByteArray()));
    EXPECT_FALSE(logoDataUrl(QByteArray("not an image at all")));
    EXPECT_FALSE(logoDataUrl(bitmapClaiming(60000, 60000)));
    // At 24 bits this claims only 600,000 bytes of pixels, so here the width alone is out of
    // bounds, unlike the 60000 × 60000 case, which claims over 10 GB.
    EXPECT_FALSE(logoDataUrl(bitmapClaiming(20000, 10)));
}

}  // namespace
