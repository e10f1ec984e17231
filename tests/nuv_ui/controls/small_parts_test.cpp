/*
 * Tests the kit's small controls through what a user or caller can observe: initials and colour
 * slots, the empty panel with its badge and button, text that expands, and a fade that plays once.
 * Child widgets are found by object name, so renaming one breaks the lookups here. The fade tests
 * switch an application-wide effect setting and depend on its value at the time of the first show.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QTest>

#include "nuv_ui/cards/empty_state.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/fade_in_once.h"
#include "nuv_ui/controls/initials_avatar.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/more_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/category_colors.h"
#include "nuv_ui/theme/glyph.h"

// Initials come from the first and last words left after leading titles and bracketed words are
// dropped: "maria  de  la cruz" gives MC and "Dr. Sam (Jr) Lee" gives SL. Leading digits are
// skipped, so "3ali" gives A. Arabic initials have a space between them. A name with nothing left
// gives an empty string.
TEST(Initials, NamesToInitials) {
    struct Case {
        QString name, initials;
    };
    const Case cases[] = {
        {"Dr. Sam (Jr) Lee", "SL"},
        {"Lee", "L"},
        {"", ""},
        {"  Dr. (Jr) [x] ", ""},
        {"3ali", "A"},
        {"maria  de  la cruz", "MC"},
        {u"محمد الحلبي"_qs, u"م ح"_qs},  // the article before two letters or more goes
        {u"سامي الى"_qs, u"س ا"_qs},     // exactly three code points keep the alef
        {u"élodie schmidt"_qs, u"ÉS"_qs},
        // Titles written without their full stop, as French writes them, are skipped as well
        {"Dr Samer Haddad", "SH"},
        {"Dr. Samer Haddad", "SH"},
        {"Pr Dr Samer Haddad", "SH"},
        {"Mme Rana Khoury", "RK"},
        {"dr samer", "S"},
        {"Samer Dr", "SD"},  // a later word is a name
        {"Dr", ""},
        {u"د سامر حداد"_qs, u"س ح"_qs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InitialsAvatar::initials(c.name), c.initials) << c.name.toStdString();
}

// The exact slots pin the mapping from seed to colour, so a changed hash, which would recolour
// existing avatars, fails here. Slot 5 is never handed out, which is tried over 500 different
// seeds.
TEST(Initials, SeedPicksTheSlot) {
    EXPECT_EQ(InitialsAvatar::colorOf(QStringLiteral("abc")), 0);
    EXPECT_EQ(InitialsAvatar::colorOf(QStringLiteral("h")), 6);
    EXPECT_EQ(InitialsAvatar::colorOf(QStringLiteral("a")), 8);
    for (int i = 0; i < 500; ++i) EXPECT_NE(InitialsAvatar::colorOf(QString::number(i * 7919)), 5);
    // A long seed keeps the hash within 31 bits.
    EXPECT_GE(InitialsAvatar::colorOf(QString(2000, QChar(u'z'))), 0);
}

TEST(Initials, TheSeedDecidesNotTheName) {
    InitialsAvatar a(QStringLiteral("Sam Lee"), QStringLiteral("h"), 40);
    InitialsAvatar b(QStringLiteral("Samuel Lee"), QStringLiteral("h"), 40);
    InitialsAvatar c(QStringLiteral("Sam Lee"), QStringLiteral("a"), 40);
    EXPECT_EQ(a.slot(), b.slot());
    EXPECT_NE(a.slot(), c.slot());
    // With an empty seed the name takes its place: "h" lands in slot 6, as the seed "h" does.
    InitialsAvatar unseeded(QStringLiteral("h"), QString(), 40);
    EXPECT_EQ(unseeded.slot(), 6);
    // In an avatar of 40, this point is near the left edge at half height, where the background
    // shows clear of the letters.
    EXPECT_EQ(a.grab().toImage().pixel(4, 20), Cat::soft(6).rgba());
}

// The button exists only when there is both a label and something to call. The message is likewise
// created only when it has text.
TEST(EmptyPanel, ActionNeedsBothLabelAndAction) {
    EmptyStateOptions labelOnly;
    labelOnly.actionLabel = QStringLiteral("Add");
    EmptyState noAction(0xE7FD, 1, QStringLiteral("Nothing here"), labelOnly);
    EXPECT_EQ(noAction.findChild<Btn*>(QStringLiteral("emptyAction")), nullptr);

    int taps = 0;
    EmptyStateOptions full;
    full.actionLabel = QStringLiteral("Add");
    full.onAction = [&] { ++taps; };
    full.message = QStringLiteral("Add your first patient");
    full.actionPrimary = true;
    EmptyState withAction(0xE7FD, 1, QStringLiteral("Nothing here"), full);
    auto* btn = withAction.findChild<Btn*>(QStringLiteral("emptyAction"));
    ASSERT_NE(btn, nullptr);
    EXPECT_EQ(btn->kind(), BtnKind::primary);
    EXPECT_EQ(btn->sizeHint().height(), 44);
    // The panel is sized and shown before the click so that the layout has placed the button.
    withAction.resize(400, 500);
    withAction.show();
    QTest::mouseClick(btn, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    EXPECT_NE(withAction.findChild<KitText*>(QStringLiteral("emptyMessage")), nullptr);
    EXPECT_EQ(noAction.findChild<KitText*>(QStringLiteral("emptyMessage")), nullptr);
}

// Without a fourth argument the badge uses the main category, here 3; with one it uses that, here
// 6. The last sample works out at 112,93, which is 15 above the badge's centre at 112,108 and
// still within its radius of 22.
TEST(EmptyPanel, BadgeTakesTheMainCategoryWhenItHasNone) {
    EmptyArt art(0xE7FD, 3, 0xE145);
    EXPECT_TRUE(art.hasBadge());
    EXPECT_EQ(art.badgeCategory(), 3);
    EmptyArt other(0xE7FD, 3, 0xE145, 6);
    EXPECT_EQ(other.badgeCategory(), 6);
    EXPECT_EQ(art.size(), QSize(150, 132));
    // The big disc: category 3's soft tint at its centre-left.
    EXPECT_EQ(art.grab().toImage().pixel(22, 64), Cat::soft(3).rgba());
    // The badge, 44 across at end 16 and bottom 2, in the category's base colour.
    EXPECT_EQ(art.grab().toImage().pixel(150 - 16 - 22, 132 - 2 - 22 - 15), PicColors::base(3));
}

// An absent, empty or blank long text, or one equal to the short text, adds nothing to read, so
// neither the toggle nor the long box is created.
TEST(ExpandingText, NoToggleWithoutARealLongText) {
    for (const std::optional<QString>& longText :
         {std::optional<QString>(), std::optional<QString>(QString()), std::optional<QString>("   "),
          std::optional<QString>("Short")}) {
        MoreText t(QStringLiteral("Short"), longText, QStringLiteral("Details"));
        EXPECT_EQ(t.findChild<QWidget*>(QStringLiteral("moreTextToggle")), nullptr);
        EXPECT_EQ(t.findChild<QWidget*>(QStringLiteral("moreTextLong")), nullptr);
    }
}

TEST(ExpandingText, ToggleOpensAndClosesTheLongBox) {
    MoreText t(QStringLiteral("Short"), QStringLiteral("The long explanation"), QStringLiteral("Details"));
    t.resize(300, 200);
    // isVisible is false for any child of a hidden window, so the box's state means something only
    // once the control is shown.
    t.show();
    auto* toggle = t.findChild<QWidget*>(QStringLiteral("moreTextToggle"));
    auto* box = t.findChild<QWidget*>(QStringLiteral("moreTextLong"));
    auto* shortText = t.findChild<KitText*>(QStringLiteral("moreTextShort"));
    ASSERT_TRUE(toggle && box && shortText);
    EXPECT_FALSE(t.isOpen());
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(t.toggleGlyph(), glyph::kMoreClosed);
    // Closed, the control is the short text and the toggle alone.
    EXPECT_EQ(t.sizeHint().height(), shortText->sizeHint().height() + toggle->sizeHint().height());
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(t.isOpen());
    EXPECT_TRUE(box->isVisible());
    // QRect::bottom() is the last row inside the rectangle, hence the 1. A toggle at y 20 and 24
    // high has its bottom at 43, and the box starts at 46.
    EXPECT_EQ(box->mapTo(&t, QPoint()).y(), toggle->geometry().bottom() + 1 + 2);  // 2 below the toggle
    EXPECT_EQ(t.toggleGlyph(), glyph::kExpandLess);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(shortText->text(), "Short");
}

TEST(FadeIn, PlaysOnceOnFirstShow) {
    QApplication::setEffectEnabled(Qt::UI_General, true);
    FadeInOnce fade(new QWidget);
    fade.resize(100, 100);
    fade.show();
    ASSERT_NE(fade.animation(), nullptr);
    EXPECT_EQ(fade.animation()->duration(), 220);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(fade.graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_DOUBLE_EQ(effect->opacity(), 0.0);
    EXPECT_EQ(fade.animation()->state(), QAbstractAnimation::Running);
    // The guard turns null as soon as the effect is destroyed, while the plain pointer would be
    // left dangling.
    QPointer<QGraphicsOpacityEffect> guard(effect);
    // Time is moved by hand instead of waited for, so the test does not depend on the clock.
    // Reaching 220, the full duration, finishes the animation.
    fade.animation()->setCurrentTime(110);
    EXPECT_GT(effect->opacity(), 0.5);  // ease-out: past half way at half time
    EXPECT_LT(effect->opacity(), 1.0);
    fade.animation()->setCurrentTime(220);
    // At the end the effect is dropped: the content paints directly at full opacity.
    EXPECT_TRUE(guard.isNull());
    // No event loop runs here, so deletions put off with deleteLater are carried out explicitly
    // before the pointers are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fade.graphicsEffect(), nullptr);
    EXPECT_EQ(fade.animation(), nullptr);
    // Shown again, it does not fade again.
    fade.hide();
    fade.show();
    EXPECT_EQ(fade.animation(), nullptr);
    EXPECT_EQ(fade.graphicsEffect(), nullptr);
}

// With interface effects turned off, the first show creates neither animation nor effect, yet
// still counts as the one play.
TEST(FadeIn, NoAnimationsShowsTheContentAtOnce) {
    QApplication::setEffectEnabled(Qt::UI_General, false);
    FadeInOnce fade(new QWidget);
    fade.show();
    // The setting belongs to the whole application, so it is turned on again for the tests that
    // follow.
    QApplication::setEffectEnabled(Qt::UI_General, true);
    EXPECT_EQ(fade.animation(), nullptr);
    EXPECT_EQ(fade.graphicsEffect(), nullptr);
    EXPECT_TRUE(fade.played());
}
