// The ink of a signing box: when it counts as signed, which points it keeps, one pointer at a time,
// the coordinate space across pad sizes, and the PNG it makes.
#include "ui/signature/signature_controller.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <cmath>
#include <utility>

#include "support/async.h"

using testing_support::run;

namespace {

// The size most strokes are drawn on, and so the coordinate space the ink takes from its first
// stroke. The larger pads below are 1200 × 700, which gives a different factor per axis: 600 /
// 1200 across and 150 / 700 down.
const QSizeF kSmallPad(600, 150);
constexpr qint64 kFirst = 1;
constexpr qint64 kSecond = 2;

// A stroke through the points on a pad of that size, lifted at the end.
void draw(SignatureController& c, const QList<QPointF>& points, QSizeF pad = kSmallPad,
          const std::function<void()>& changed = {}) {
    // The list needs at least one point. A single point makes a tap: a press and a lift with no
    // move between, so a stroke of length 0. `changed` goes to the lift alone, the one place where
    // these tests listen for a change of the signed state.
    c._down(kFirst, points.first(), pad);
    for (qsizetype i = 1; i < points.size(); ++i) c._move(kFirst, points[i], pad);
    c._up(kFirst, changed);
}

// A missing PNG and bytes that do not load both give a null image, so a caller has to check
// `isNull()` before reading pixels.
QImage decoded(const std::optional<QByteArray>& png) {
    QImage image;
    if (png) image.loadFromData(*png, "PNG");
    return image;
}

// Any alpha above 0 counts, so the faint edge of an antialiased line is ink too. That makes the
// checks for clear margins strict.
bool columnHasInk(const QImage& image, int x) {
    for (int y = 0; y < image.height(); ++y)
        if (qAlpha(image.pixel(x, y)) > 0) return true;
    return false;
}

bool rowHasInk(const QImage& image, int y) {
    for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, y)) > 0) return true;
    return false;
}

QByteArray samplePng() {
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(0xFF336699);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

// The length is summed over the strokes, 12 + 12 = 24, but the jump from one stroke to the next
// adds nothing: the three taps lie 56.6 and 50 units apart and still count as empty. Each segment
// is measured straight: 5 + 18.9 = 23.9 for the triangle case, where adding x and y distances
// would give 25.9 and pass as signed.
TEST(SignatureController, InkOfTwentyFourUnitsOrMoreIsSigned) {
    struct Case {
        const char* name;
        QList<QList<QPointF>> strokes;
        bool empty;
    };
    const Case cases[] = {
        {"23.9 in one line", {{{10, 10}, {33.9, 10}}}, true},
        {"exactly 24", {{{10, 10}, {34, 10}}}, false},
        {"12 and 12 in two strokes", {{{10, 10}, {22, 10}}, {{10, 40}, {10, 52}}}, false},
        {"3-4-5 triangle legs, 23.9 with the diagonal", {{{0, 0}, {3, 4}, {3, 22.9}}}, true},
        {"taps only", {{{10, 10}}, {{50, 50}}, {{90, 20}}}, true},
        {"nothing", {}, true},
    };
    for (const Case& c : cases) {
        SignatureController ink;
        for (const QList<QPointF>& s : c.strokes) draw(ink, s);
        EXPECT_EQ(ink.isEmpty(), c.empty) << c.name << " length " << ink._length();
        // Strokes too short to sign with are still kept, taps included; only the exports below
        // treat the box as empty, with no PNG and an empty URI.
        EXPECT_EQ(ink.strokes().size(), c.strokes.size()) << c.name;
        EXPECT_EQ(run(ink.toPng(900)).has_value(), !c.empty) << c.name;
        EXPECT_EQ(run(ink.toDataUri()).isEmpty(), c.empty) << c.name;
    }
}

TEST(SignatureController, AMoveShorterThanTheStepKeepsNoPointAndTellsNobody) {
    // The limit itself is kept: a move of 1.2 units adds a second point, 1.19 does not.
    const std::pair<double, int> cases[] = {{1.19, 1}, {1.2, 2}, {0, 1}, {5, 2}};
    for (const auto& [step, points] : cases) {
        SignatureController ink;
        ink._down(kFirst, {100, 50}, kSmallPad);
        // The spies start after the press, so they count only what the move emits. A kept point is
        // told through `pointAdded` alone; `changed` stays silent in the middle of a stroke.
        QSignalSpy added(&ink, &SignatureController::pointAdded);
        QSignalSpy changed(&ink, &SignatureController::changed);
        ink._move(kFirst, {100 + step, 50}, kSmallPad);
        EXPECT_EQ(ink.strokes().first().size(), points) << step;
        EXPECT_EQ(added.size(), points - 1) << step;
        EXPECT_EQ(changed.size(), 0) << step;
    }
}

TEST(SignatureController, PngFitsTheWidthAndHeightLimitsWithoutCuttingInk) {
    struct Case {
        const char* name;
        QList<QPointF> stroke;
        double maxWidth;
        QSize size;
    };
    // The scale is the smallest of 3, the width limit over the padded width, and 4000 over the
    // padded height, where padding adds 8 units on each side. Sizes round up: 16 × 900 / 2016 =
    // 7.1 gives 8 rows, and 16 × 4000 / 3016 = 21.2 gives 22 columns.
    const Case cases[] = {
        // Three times the 116 units the ink and its margins span.
        {"100 units wide", {{50, 40}, {150, 40}}, 900, {348, 48}},
        {"100 units wide, narrow limit", {{50, 40}, {150, 40}}, 420, {348, 48}},
        // 2016 units scaled to 900, so the right end is kept.
        {"2000 units wide", {{0, 40}, {2000, 40}}, 900, {900, 8}},
        // 3016 units high scaled to 4000, far below the three times the width would allow.
        {"3000 units high", {{20, 0}, {20, 3000}}, 900, {22, 4000}},
    };
    for (const Case& c : cases) {
        SignatureController ink;
        draw(ink, c.stroke);
        const QImage image = decoded(run(ink.toPng(c.maxWidth)));
        ASSERT_FALSE(image.isNull()) << c.name;
        EXPECT_EQ(image.size(), c.size) << c.name;
        EXPECT_TRUE(image.hasAlphaChannel()) << c.name;
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << c.name << ": the background stays transparent";
        // The ink ends 8 units inside the far edges; the margin past it stays clear, so nothing is cut.
        const QPointF span = c.stroke[1] - c.stroke[0];
        // Taking the smaller ratio recovers the scale from the side that was not rounded up. For
        // the 2000 unit line the width gives 900 / 2016 = 0.446 and the rounded height 8 / 16 =
        // 0.5, so 0.446 is used.
        const double s =
            std::min(image.width() / (std::abs(span.x()) + 16), image.height() / (std::abs(span.y()) + 16));
        EXPECT_TRUE(columnHasInk(image, int(image.width() - 8 * s))) << c.name;
        EXPECT_FALSE(columnHasInk(image, image.width() - 1)) << c.name;
        EXPECT_TRUE(rowHasInk(image, int(image.height() - 8 * s))) << c.name;
        EXPECT_FALSE(rowHasInk(image, image.height() - 1)) << c.name;
    }
}

TEST(SignatureController, AShownImageIsGivenBackUnchangedUntilTheFirstStroke) {
    const QByteArray png = samplePng();
    SignatureController ink;
    // Ink is drawn first so that the image has strokes to replace and a space to leave alone.
    draw(ink, {{0, 0}, {50, 0}});
    ink.showImage(png);
    EXPECT_FALSE(ink.isEmpty());
    EXPECT_TRUE(ink.strokes().isEmpty());
    EXPECT_EQ(ink.space(), kSmallPad) << "the space stays";
    // The stored bytes come back as they are, whatever the width: even a limit of 1 neither scales
    // nor encodes them again.
    for (double width : {1.0, 420.0, 900.0}) EXPECT_EQ(run(ink.toPng(width)), std::optional(png)) << width;
    const QString uri = run(ink.toDataUri(420));
    EXPECT_EQ(uri, "data:image/png;base64," + QString::fromLatin1(png.toBase64()));
    EXPECT_EQ(SignatureController::pngOfDataUri(uri), std::optional(png));

    // A tap over the stored signature drops it: empty now, and the owner hears of it.
    int told = 0;
    // The tap has length 0, so the box goes from signed by its image to unsigned, and that change
    // is what calls the callback.
    draw(ink, {{10, 10}}, kSmallPad, [&] { ++told; });
    EXPECT_FALSE(ink.showsImage());
    EXPECT_TRUE(ink.isEmpty());
    EXPECT_EQ(told, 1);
}

TEST(SignatureController, OnlyStrokesThatChangeTheSignedStateAreTold) {
    SignatureController ink;
    int told = 0;
    const auto tell = [&] { ++told; };
    // The running total goes 20, 30, 120. Only the step from 20 to 30 crosses 24, so only that
    // lift calls `tell`.
    draw(ink, {{0, 0}, {20, 0}}, kSmallPad, tell);
    EXPECT_EQ(told, 0) << "still unsigned";
    draw(ink, {{0, 10}, {10, 10}}, kSmallPad, tell);
    EXPECT_EQ(told, 1) << "the stroke that reached 24";
    draw(ink, {{0, 20}, {90, 20}}, kSmallPad, tell);
    EXPECT_EQ(told, 1) << "already signed";
}

TEST(SignatureController, ASecondPointerNeitherDrawsNorEndsTheFirst) {
    SignatureController ink;
    int told = 0;
    const auto tell = [&] { ++told; };
    ink._down(kFirst, {10, 10}, kSmallPad);
    // While the first pointer is down, the press, move and lift of the second are all dropped. Its
    // lift must not end the stroke either, or the next move of the first pointer would add no
    // point.
    ink._down(kSecond, {300, 100}, kSmallPad);
    ink._move(kSecond, {340, 100}, kSmallPad);
    ink._up(kSecond, tell);
    ink._move(kFirst, {60, 10}, kSmallPad);
    ASSERT_EQ(ink.strokes().size(), 1);
    EXPECT_EQ(ink.strokes().first(), (SignatureStroke{{10, 10}, {60, 10}}));
    EXPECT_EQ(told, 0);
    // A stroke joins the baked picture when it is lifted, not while it grows.
    EXPECT_TRUE(ink._baked().isNull()) << "the first stroke is still being drawn";
    ink._up(kFirst, tell);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(ink._bakedCount(), 1);

    // With the first lifted, the second finger draws.
    ink._down(kSecond, {10, 100}, kSmallPad);
    ink._up(kSecond, tell);
    EXPECT_EQ(ink.strokes().size(), 2);
}

TEST(SignatureController, InkKeepsTheSpaceOfTheFirstStrokeOnALargerPad) {
    SignatureController ink;
    draw(ink, {{0, 75}, {600, 75}});
    const QSizeF full(1200, 700);
    // Each point is scaled per axis into the 600 × 150 space: x by 0.5 and y by 150 / 700, so
    // (1200, 350) becomes (600, 75).
    draw(ink, {{600, 0}, {600, 700}, {1200, 350}}, full);
    EXPECT_EQ(ink.space(), kSmallPad);
    ASSERT_EQ(ink.strokes().size(), 2);
    EXPECT_EQ(ink.strokes()[0], (SignatureStroke{{0, 75}, {600, 75}}));
    EXPECT_EQ(ink.strokes()[1], (SignatureStroke{{300, 0}, {300, 150}, {600, 75}}));
    // The step is measured in the space: 2 pixels across the large pad are 1 unit, dropped.
    ink._down(kFirst, {100, 100}, full);
    ink._move(kFirst, {102, 100}, full);
    EXPECT_EQ(ink.strokes().last().size(), 1);
    ink._up(kFirst, {});

    // After a clear the next stroke takes the pad it is drawn on.
    ink.clear();
    EXPECT_EQ(ink.space(), QSizeF(0, 0));
    draw(ink, {{1000, 600}, {1100, 600}}, full);
    EXPECT_EQ(ink.space(), full);
    // Left in the old space, this point would have come out as about (500, 128.6); unscaled
    // coordinates show that the clear dropped that space.
    EXPECT_EQ(ink.strokes().first().first(), QPointF(1000, 600));
    EXPECT_EQ(ink._bakedSize(), full);
}

TEST(SignatureController, ACopyDrawsOnItsOwnStrokes) {
    SignatureController pad;
    draw(pad, {{0, 75}, {100, 75}});
    SignatureController page;
    page.copyFrom(pad);
    EXPECT_EQ(page.space(), kSmallPad);
    // The copy takes over the count of baked strokes along with the points and the space.
    EXPECT_EQ(page._bakedCount(), 1);
    // The page is larger than the copied space, so its points are scaled on the way in: x 10
    // becomes 5 and 300 becomes 150. `pad` must still have its single stroke afterwards; the
    // second one arrives only with the copy back.
    page._down(kFirst, {10, 10}, QSizeF(1200, 700));
    page._move(kFirst, {300, 10}, QSizeF(1200, 700));
    page._up(kFirst, {});
    EXPECT_EQ(pad.strokes().size(), 1);
    EXPECT_EQ(pad.strokes().first().size(), 2);
    pad.copyFrom(page);
    EXPECT_EQ(pad.strokes().size(), 2);
    EXPECT_EQ(pad.strokes()[1], (SignatureStroke{{5, 10.0 * 150 / 700}, {150, 10.0 * 150 / 700}}));
}

TEST(SignatureController, OnlyPngDataUrisDecode) {
    const QByteArray png = samplePng();
    const QString base64 = QString::fromLatin1(png.toBase64());
    // The prefix must be the PNG one and something must follow it. By default Qt's base64 decoding
    // skips characters outside the alphabet and would still give bytes for the `@@` text, so a
    // lenient decode alone would not reject that case.
    const std::pair<QString, bool> cases[] = {
        {"data:image/png;base64," + base64, true},
        {"data:image/jpeg;base64," + base64, false},
        {base64, false},
        {"data:image/png;base64,", false},
        {"data:image/png;base64,@@not base64@@", false},
        {"", false},
    };
    for (const auto& [uri, decodes] : cases)
        EXPECT_EQ(SignatureController::pngOfDataUri(uri).has_value(), decodes) << uri.left(30).toStdString();
}
