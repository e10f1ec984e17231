// The avatar photo made from a picked picture: where the square is cut, the smallest picture taken,
// transparency on white, the size limit and what is refused.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <optional>

#include "support/image_bytes.h"
#include "ui/pics/photo_pick.h"

namespace {

// The cut is empty where the picture is too small to be taken.
struct PhotoCropCase {
    const char* name;
    QSize size;
    std::optional<QRect> cut;
};

// Red outside the expected square, green inside: the avatar is green all over when cut there.
QImage photoPickMarked(QSize size, QRect inside) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter p(&image);
    p.fillRect(inside, Qt::green);
    return image;
}

// Each channel may be off by up to 39, which absorbs JPEG loss and still tells red from green, 255
// apart in two channels.
bool photoPickNear(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

}  // namespace

TEST(PhotoPick, TheSquareIsCutFromTheMiddleAndPortraitsKeepMoreOfTheirTop) {
    // A landscape leaves half of its spare width on the left, rounded down: (11 − 8) / 2 = 1.5
    // gives 1. A portrait leaves three tenths of its spare height above: 2000 − 1000 = 1000 gives
    // 300. The last two rows fix the smallest side taken at 8.
    const PhotoCropCase cases[] = {
        {"landscape", {3000, 2000}, QRect(500, 0, 2000, 2000)},
        {"portrait", {1000, 2000}, QRect(0, 300, 1000, 1000)},
        {"portrait, top rounded half away from zero", {8, 13}, QRect(0, 2, 8, 8)},  // 5 × 0.3 = 1.5
        {"square", {640, 640}, QRect(0, 0, 640, 640)},
        {"odd landscape", {11, 8}, QRect(1, 0, 8, 8)},
        {"eight pixels", {300, 8}, QRect(146, 0, 8, 8)},
        {"seven pixels", {300, 7}, std::nullopt},
    };
    for (const PhotoCropCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(photo_pick::avatarCrop(c.size), c.cut);
        // A refused size has no square to mark, so its picture is red all over and only the
        // refusal is checked.
        const QByteArray file =
            testing_support::imageBytes(photoPickMarked(c.size, c.cut.value_or(QRect(0, 0, 0, 0))));
        const std::optional<QByteArray> jpeg = photo_pick::avatarJpeg(file);
        ASSERT_EQ(jpeg.has_value(), c.cut.has_value());
        if (!jpeg) continue;
        const QImage made = QImage::fromData(*jpeg, "JPEG");
        ASSERT_EQ(made.size(), QSize(256, 256));
        // Colours are sampled only where both sides have at least 256 pixels. The points lie two
        // pixels in from each corner, so a cut that is clearly off to one side brings red under
        // some of them.
        if (c.size.width() >= 256 && c.size.height() >= 256)
            for (const QPoint at :
                 {QPoint(2, 2), QPoint(253, 2), QPoint(2, 253), QPoint(253, 253), QPoint(128, 128)})
                EXPECT_TRUE(photoPickNear(made.pixelColor(at), Qt::green)) << at.x() << "," << at.y();
    }
}

TEST(PhotoPick, ATransparentPictureComesOutOnWhite) {
    QImage clear(400, 300, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    const std::optional<QByteArray> jpeg = photo_pick::avatarJpeg(testing_support::imageBytes(clear));
    ASSERT_TRUE(jpeg);
    const QImage made = QImage::fromData(*jpeg, "JPEG");
    EXPECT_TRUE(photoPickNear(made.pixelColor(128, 128), Qt::white));
    EXPECT_FALSE(made.hasAlphaChannel());
}

TEST(PhotoPick, ABusyPhotoStaysWithinTheSizeLimitAndBytesThatAreNoPictureGiveNothing) {
    // Noise is what keeps a JPEG largest: at 256 × 256 it still fits at the first quality.
    QImage noise(256, 256, QImage::Format_RGB32);
    // The fixed seed gives the same noise on every run.
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) noise.setPixel(x, y, random.generate() | 0xFF000000u);
    // The noise already has the avatar's size, so it needs neither cut nor scaling. Saving it here
    // at the first quality must therefore give the very bytes avatarJpeg returns; a result made at
    // another quality would differ.
    QByteArray first;
    QBuffer b(&first);
    b.open(QIODevice::WriteOnly);
    ASSERT_TRUE(noise.save(&b, "JPEG", photo_pick::kAvatarFirstQuality));
    const std::optional<QByteArray> jpeg = photo_pick::avatarJpeg(testing_support::imageBytes(noise));
    ASSERT_TRUE(jpeg);
    EXPECT_LE(jpeg->size(), photo_pick::kAvatarMaxBytes);
    EXPECT_EQ(*jpeg, first);

    EXPECT_FALSE(photo_pick::avatarJpeg(QByteArray("%PDF-1.7 not a picture")));
    EXPECT_FALSE(photo_pick::avatarJpeg(QByteArray()));
}
