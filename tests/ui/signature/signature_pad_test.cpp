// The signing box on screen: mouse, pen-less touch and a second finger, a page that must not scroll
// under the ink, the corner buttons, a stored signature, and the full-screen page that edits a copy.
#include "ui/signature/signature_pad.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPointingDevice>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTouchEvent>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <memory>

#include "core/l10n/l10n.h"
#include "support/async.h"
#include "support/pictures.h"
#include "ui/nav/nav.h"
#include "ui/signature/signature_controller.h"
#include "ui/signature/signature_full_page.h"
#include "ui/signature/signature_ink.h"

using testing_support::run;

namespace {

// Gives each test a shown window with a navigator, one controller and a count of `onChanged`
// calls. `openPad` puts a pad over that controller on a page, `stroke` draws on it and `inked`
// reads the pixels back. The pad works on `ink` directly, so tests can check the stored points and
// the painted box side by side.
class SignaturePadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        startLang = L::lang();
        window.resize(720, 600);
        auto* box = new QVBoxLayout(&window);
        box->setContentsMargins(0, 0, 0, 0);
        nav = new Nav(&window);
        box->addWidget(nav);
        window.show();
        // Strokes and grabs depend on a window that is on screen and laid out. A failed assertion
        // here makes the test framework skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // The next suites start in the language this one found.
    void TearDown() override { run(L::setLang(startLang)); }

    // A page holding a 600 wide pad over the controller at the top of a scrolling column.
    SignaturePad* openPad(const QString& hint = QStringLiteral("Rana Khalil"),
                          std::optional<QString> imageName = std::nullopt) {
        auto* page = new QWidget;
        auto* outer = new QVBoxLayout(page);
        outer->setContentsMargins(0, 0, 0, 0);
        scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        auto* column = new QWidget;
        auto* rows = new QVBoxLayout(column);
        rows->setContentsMargins(20, 20, 20, 20);
        SignaturePadOptions options;
        options.hint = hint;
        options.imageName = std::move(imageName);
        // `told` counts each call from the pad, whatever caused it, so a test that draws, clears
        // and leaves the full page has to add these up.
        options.onChanged = [this] { ++told; };
        auto* pad = new SignaturePad(&ink, std::move(options));
        // With its height of 150, this width makes the ink space 600 × 150, the same as the pad's
        // pixels, so mouse positions and stored points are equal in most tests.
        pad->setFixedWidth(600);
        rows->addWidget(pad);
        filler = new QLabel(QStringLiteral("Consent text"));
        // Far taller than the window, so that the page has something to scroll.
        filler->setMinimumHeight(1500);
        rows->addWidget(filler);
        scroll->setWidget(column);
        outer->addWidget(scroll);
        nav->replaceAll(page);
        // Runs the pending layout, so the pad has its final geometry before a test sends it
        // positions.
        QCoreApplication::processEvents();
        return pad;
    }
    static QWidget* surfaceOf(QWidget* root, const QString& key) {
        return root ? root->findChild<QWidget*>(key) : nullptr;
    }
    // A mouse stroke through the points, as a user drags.
    static void stroke(QWidget* surface, const QList<QPoint>& points) {
        // A failed assertion leaves only this helper; the calling test goes on, which is why the
        // tests check the surface themselves where they go on to use it.
        ASSERT_TRUE(surface);
        QTest::mousePress(surface, Qt::LeftButton, {}, points.first());
        for (qsizetype i = 1; i < points.size(); ++i) QTest::mouseMove(surface, points[i]);
        // The lift is at the last point, so it adds no length to the stroke.
        QTest::mouseRelease(surface, Qt::LeftButton, {}, points.last());
        QCoreApplication::processEvents();
    }
    static bool inked(QWidget* w, QPoint at) {
        // `at` is in the widget's coordinates, while the grab is in device pixels, so it is
        // multiplied by the ratio: at a ratio of 2, (110, 90) reads pixel (220, 180).
        const QImage image = w->grab().toImage();
        const QRgb px = image.pixel(at * image.devicePixelRatio());
        // Dark on all three channels, with a little more room for blue so that a bluish ink still
        // counts while the light paper does not.
        return qRed(px) < 100 && qGreen(px) < 100 && qBlue(px) < 130;
    }
    static QByteArray samplePng(QRgb colour) {
        QImage image(200, 60, QImage::Format_ARGB32);
        // One opaque colour all over, so a pixel inside the picture keeps that exact value when
        // the picture is scaled.
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
    // Opens the full-screen page from the pad and sizes the window so that its box is `size`.
    QWidget* openFull(SignaturePad* pad, QSize size) {
        auto* full = pad->findChild<QWidget*>(QStringLiteral("sigFull"));
        // `EXPECT` with an early return, because the fatal assertions of the test framework work
        // only in functions that return nothing. Callers check for null.
        EXPECT_TRUE(full);
        if (!full) return nullptr;
        QTest::mouseClick(full, Qt::LeftButton, {}, full->rect().center());
        testing_support::waitUntil([this] { return nav->depth() == 2; });
        QWidget* box = surfaceOf(nav->top(), QStringLiteral("sigFullPad"));
        EXPECT_TRUE(box);
        if (!box) return nullptr;
        // The window changes by the difference between the wanted and the present box, which works
        // because what surrounds the box keeps its size. If the box is 60 wider than wanted, the
        // window shrinks by 60.
        window.resize(window.size() + size - box->size());
        testing_support::waitUntil([&] { return box->size() == size; });
        EXPECT_EQ(box->size(), size);
        return box;
    }

    QString startLang;
    QWidget window;
    // These three clear themselves when their widget is deleted, as can happen when the navigator
    // replaces a page.
    QPointer<Nav> nav;
    QPointer<QScrollArea> scroll;
    QPointer<QLabel> filler;
    SignatureController ink;
    int told = 0;
};

TEST_F(SignaturePadTest, AMouseStrokeInksTheBoxAndTellsOnceItIsSigned) {
    SignaturePad* pad = openPad();
    QWidget* surface = surfaceOf(pad, QStringLiteral("sigPad"));
    ASSERT_TRUE(surface);
    // With the surface covering the whole pad, a position on the surface is the same position on
    // the pad, so ink drawn on one can be looked up on the other.
    EXPECT_EQ(surface->geometry(), pad->rect()) << "the whole box draws";
    stroke(surface, {{40, 70}, {50, 70}});
    EXPECT_EQ(told, 0) << "10 units is still unsigned";
    // 100 more units take the total from 10 to 110, past the 24 that count as signed. The check at
    // (110, 90) falls between two of the points, so it needs the line and not just its ends.
    stroke(surface, {{40, 90}, {80, 90}, {140, 90}});
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(ink.isEmpty());
    EXPECT_EQ(ink.space(), QSizeF(600, 150));
    ASSERT_EQ(ink.strokes().size(), 2);
    EXPECT_EQ(ink.strokes()[1], (SignatureStroke{{40, 90}, {80, 90}, {140, 90}}));
    EXPECT_TRUE(inked(pad, {110, 90}));
    EXPECT_FALSE(inked(pad, {110, 40}));

    // Other buttons draw nothing.
    QTest::mousePress(surface, Qt::RightButton, {}, {300, 50});
    QTest::mouseRelease(surface, Qt::RightButton, {}, {300, 50});
    EXPECT_EQ(ink.strokes().size(), 2);
}

TEST_F(SignaturePadTest, ASecondFingerIsIgnoredAndACancelledTouchEndsTheStroke) {
    SignaturePad* pad = openPad();
    QWidget* surface = surfaceOf(pad, QStringLiteral("sigPad"));
    ASSERT_TRUE(surface);
    // All events share one device, so finger 0 and finger 1 belong to the same touch sequence.
    // Each statement sends its event when it ends.
    std::unique_ptr<QPointingDevice> finger(QTest::createTouchDevice());
    QTest::touchEvent(surface, finger.get()).press(0, {40, 60});
    QTest::touchEvent(surface, finger.get()).move(0, {80, 60}).press(1, {300, 100});
    QTest::touchEvent(surface, finger.get()).move(0, {120, 60}).move(1, {380, 100});
    // Finger 0 reports the place it already has. A move of length 0 keeps no point, so the stroke
    // ends up with four points and not five.
    QTest::touchEvent(surface, finger.get()).move(0, {120, 60}).release(1, {380, 100});
    QTest::touchEvent(surface, finger.get()).move(0, {160, 60});
    QCoreApplication::processEvents();
    ASSERT_EQ(ink.strokes().size(), 1);
    EXPECT_EQ(ink.strokes().first(), (SignatureStroke{{40, 60}, {80, 60}, {120, 60}, {160, 60}}));
    EXPECT_EQ(told, 0) << "the first finger is still down";

    ASSERT_TRUE(ink._active().has_value());
    // The cancel names no touch points, so the surface has to end whichever stroke is in progress.
    // Otherwise the controller would go on waiting for finger 0 and ignore the next finger. The
    // stroke is 120 units long by then, so ending it signs the box.
    QTouchEvent cancel(QEvent::TouchCancel, finger.get());
    QCoreApplication::sendEvent(surface, &cancel);
    EXPECT_EQ(told, 1) << "a cancel ends the stroke like a lift";
    EXPECT_EQ(ink._bakedCount(), 1);
    QTest::touchEvent(surface, finger.get()).press(1, {40, 120});
    QTest::touchEvent(surface, finger.get()).release(1, {40, 120});
    EXPECT_EQ(ink.strokes().size(), 2) << "the next finger draws once the first is gone";
}

TEST_F(SignaturePadTest, ThePageAroundNeverScrollsUnderTheInk) {
    SignaturePad* pad = openPad();
    QWidget* surface = surfaceOf(pad, QStringLiteral("sigPad"));
    ASSERT_TRUE(surface);
    QScrollBar* bar = scroll->verticalScrollBar();
    // Without room to scroll, a bar that stays at 0 would prove nothing.
    ASSERT_GT(bar->maximum(), 0);
    // A wheel the surface takes goes no further up to the scrolling viewport.
    const auto wheel = [](QWidget* w, QPoint at) {
        QWheelEvent e(at, w->mapToGlobal(at), {}, {0, -240}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w, &e);
        return e.isAccepted();
    };
    EXPECT_TRUE(wheel(surface, {300, 75}));
    EXPECT_EQ(bar->value(), 0);
    std::unique_ptr<QPointingDevice> finger(QTest::createTouchDevice());
    // An upward drag of 100 pixels, which on a page that scrolls by touch would move it down; here
    // it has to become a stroke.
    QTest::touchEvent(surface, finger.get()).press(0, {300, 120});
    QTest::touchEvent(surface, finger.get()).move(0, {300, 20});
    QTest::touchEvent(surface, finger.get()).release(0, {300, 20});
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(ink.strokes().size(), 1);
    // The same wheel on the page does scroll it.
    EXPECT_TRUE(wheel(scroll->viewport(), {100, 300}));
    EXPECT_GT(bar->value(), 0);
}

TEST_F(SignaturePadTest, ClearEmptiesTheBoxAndTellsEvenWhenNothingWasDrawn) {
    SignaturePad* pad = openPad();
    QWidget* clear = pad->findChild<QWidget*>(QStringLiteral("sigClear"));
    ASSERT_TRUE(clear);
    EXPECT_GT(clear->x(), pad->width() / 2) << "the end corner, left to right";
    QTest::mouseClick(clear, Qt::LeftButton, {}, clear->rect().center());
    // Clearing reports even when the signed state stays the same, unlike a stroke, which reports
    // only a change.
    EXPECT_EQ(told, 1);
    stroke(surfaceOf(pad, QStringLiteral("sigPad")), {{200, 90}, {300, 90}});
    ASSERT_EQ(told, 2);
    QTest::mouseClick(clear, Qt::LeftButton, {}, clear->rect().center());
    EXPECT_EQ(told, 3);
    EXPECT_TRUE(ink.strokes().isEmpty());
    EXPECT_EQ(ink.space(), QSizeF(0, 0));
    EXPECT_FALSE(inked(pad, {110, 90})) << "nothing stays where the short stroke was at 600";

    // The direction passes from the window down to the pad, and the button moves once the pending
    // events have run.
    window.setLayoutDirection(Qt::RightToLeft);
    QCoreApplication::processEvents();
    EXPECT_LT(clear->x(), pad->width() / 2) << "the end corner, right to left";
    window.setLayoutDirection(Qt::LeftToRight);
}

TEST_F(SignaturePadTest, AStoredSignatureSitsOnTheLineUnderItsNameUntilDrawnOver) {
    SignaturePad* pad = openPad(QStringLiteral("Dr. Omar Haddad"), QStringLiteral("Kept signature"));
    EXPECT_EQ(pad->caption(), "Dr. Omar Haddad");
    ink.showImage(samplePng(0xFF204080));
    QCoreApplication::processEvents();
    EXPECT_EQ(pad->caption(), "Kept signature");
    // 200 × 60 fitted into 568 × 106, standing on the line 34 above the bottom.
    const QRectF at = pad->imageRect({200, 60});
    EXPECT_NEAR(at.height(), 106, 0.01);
    EXPECT_NEAR(at.bottom(), 150 - 34, 0.01);
    EXPECT_NEAR(at.center().x(), 300, 0.01);
    const QImage shot = pad->grab().toImage();
    EXPECT_EQ(shot.pixel(at.center().toPoint() * shot.devicePixelRatio()), 0xFF204080u);

    // Only 2 units long, so the box turns from signed to unsigned and reports that. The stroke
    // also stays clear of the picture's centre at y 63, so the changed pixel there comes from the
    // picture being gone and not from ink over it.
    stroke(surfaceOf(pad, QStringLiteral("sigPad")), {{300, 40}, {300, 42}});
    EXPECT_EQ(told, 1) << "drawing dropped the stored picture";
    EXPECT_EQ(pad->caption(), "Dr. Omar Haddad");
    const QImage after = pad->grab().toImage();
    EXPECT_NE(after.pixel(at.center().toPoint() * after.devicePixelRatio()), 0xFF204080u);
}

TEST_F(SignaturePadTest, InkDrawnSmallKeepsItsPlaceOnTheFullPageAndComesBackOnDone) {
    window.resize(1300, 900);
    SignaturePad* pad = openPad();
    stroke(surfaceOf(pad, QStringLiteral("sigPad")), {{60, 75}, {300, 75}, {540, 75}});
    ASSERT_EQ(told, 1);

    QWidget* box = openFull(pad, {1200, 700});
    ASSERT_TRUE(box);
    // The line at 75 of 150 is stretched to the middle of the larger box.
    EXPECT_TRUE(inked(box, {600, 350}));
    EXPECT_TRUE(inked(box, {1000, 350}));
    EXPECT_FALSE(inked(box, {600, 300}));
    // On the way in, x 1100 becomes 550 and y 100 becomes about 21.4, as the copy kept the 600 ×
    // 150 space of the pad.
    stroke(box, {{1100, 100}, {1100, 350}, {1100, 600}});
    EXPECT_EQ(ink.strokes().size(), 1) << "the pad keeps its ink while the page edits a copy";

    QTest::mouseClick(nav->top()->findChild<QWidget*>(QStringLiteral("sigFullDone")), Qt::LeftButton);
    // One call came from the first stroke and one comes from Done, once the copy is taken back.
    testing_support::waitUntil([this] { return told == 2; });
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_EQ(told, 2);
    ASSERT_EQ(ink.strokes().size(), 2);
    EXPECT_EQ(ink.space(), QSizeF(600, 150));
    EXPECT_EQ(ink.strokes()[1].first(), QPointF(550, 100.0 * 150 / 700));
    // The first line ended at x 540, so ink here comes from the stroke made on the full page.
    EXPECT_TRUE(inked(pad, {550, 75}));
    EXPECT_TRUE(inked(pad, {300, 75}));
}

// The finished ink is kept as one picture with the paper: a new width, a clear and a new caption
// each make it again.
TEST_F(SignaturePadTest, TheFinishedInkFollowsANewWidthAClearAndANewCaption) {
    SignaturePad* pad = openPad();
    QWidget* surface = surfaceOf(pad, QStringLiteral("sigPad"));
    stroke(surface, {{60, 60}, {300, 60}, {540, 60}});
    stroke(surface, {{100, 90}, {120, 92}});
    // Confirms that the line is there at the old width, so that the checks after the resize start
    // from a painted box.
    ASSERT_TRUE(inked(pad, {500, 60}));

    pad->setFixedWidth(300);
    // The new width reaches the surface only when the layout has run, so the test waits for it
    // before reading pixels.
    testing_support::waitUntil([surface] { return surface->width() == 300; });
    EXPECT_TRUE(inked(pad, {250, 60})) << "the line at 500 of 600 is at 250 of 300";
    // The short stroke is squeezed across only: x 100 to 120 becomes 50 to 60, while y stays near
    // 91 because the height did not change.
    EXPECT_TRUE(inked(pad, {55, 91}));
    EXPECT_FALSE(inked(pad, {110, 90})) << "nothing stays where the short stroke was at 600";

    ink.clear();
    QCoreApplication::processEvents();
    EXPECT_FALSE(inked(pad, {250, 60}));
    EXPECT_FALSE(inked(pad, {55, 91}));

    ink.showImage(samplePng(0xFF204080));
    QCoreApplication::processEvents();
    // Asked of the pad again, since the place of the picture depends on the box, now 300 wide.
    const QRectF at = pad->imageRect(QSizeF(200, 60));
    const QImage shot = pad->grab().toImage();
    EXPECT_EQ(shot.pixel(at.center().toPoint() * shot.devicePixelRatio()), 0xFF204080u);
}

TEST_F(SignaturePadTest, LeavingTheFullPageWithoutDoneKeepsThePadAsItWas) {
    window.resize(1300, 900);
    SignaturePad* pad = openPad();
    QWidget* box = openFull(pad, {1200, 700});
    ASSERT_TRUE(box);
    // 500 units, enough to sign on its own, so any of it coming back to the pad would show.
    stroke(box, {{100, 100}, {600, 100}});
    nav->pop();
    testing_support::waitUntil([this] { return told == 1; });
    EXPECT_EQ(told, 1) << "told even though nothing came back";
    EXPECT_TRUE(ink.strokes().isEmpty());
    // The copy took the size of the full page as its space; that must not reach the pad either, or
    // the next stroke on it would be scaled.
    EXPECT_EQ(ink.space(), QSizeF(0, 0));
}

TEST_F(SignaturePadTest, PicturesOfThePadAndTheFullPageInEachLanguage) {
    for (const char* lang : {"en", "ar", "fr"}) {
        // The language is set before the pad is built, so the pad and the page opened from it take
        // their texts in it. The layout direction is set separately below.
        run(L::setLang(QString::fromLatin1(lang)));
        const bool rtl = QString::fromLatin1(lang) == QLatin1String("ar");
        window.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        // `openFull` resized the window and the controller is shared by all rounds, so size and
        // ink are reset before each picture.
        window.resize(720, 600);
        ink.clear();
        SignaturePad* pad = openPad(QStringLiteral("Rana Khalil"));
        stroke(surfaceOf(pad, QStringLiteral("sigPad")),
               {{80, 100}, {120, 50}, {160, 105}, {200, 60}, {260, 95}});
        // A tap beside the strokes, so the picture also shows how a single point is drawn.
        stroke(surfaceOf(pad, QStringLiteral("sigPad")), {{300, 80}});
        EXPECT_FALSE(pictures::save(window.grab().toImage(), "signature", "pad", lang).isEmpty());
        QWidget* box = openFull(pad, {900, 420});
        ASSERT_TRUE(box);
        EXPECT_FALSE(pictures::save(window.grab().toImage(), "signature", "full", lang).isEmpty());
        nav->pop();
        QCoreApplication::processEvents();
    }
    window.setLayoutDirection(Qt::LeftToRight);
}

}  // namespace
