/*
 * Checks the accessibility nodes that stand for items a widget paints itself, which have no child
 * widgets of their own. The strip holds plain data, its node turns the keys into one button each,
 * and the buttons read the strip again whenever they are asked something. The node keeps its
 * buttons until the epoch changes and deletes them with itself. Since a deleted button cannot be
 * asked anything, the tests keep its id and look that up in Qt's accessibility cache.
 */
#include "ui/parts/painted_items_accessible.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QTest>
#include <QWidget>
#include <memory>

namespace {

// A widget painting a row of squares 30 wide, one per key, at x = 40 * key.
struct PiaStrip : QWidget {
    // Changing the keys alone does not make new buttons; the epoch has to change too.
    QList<int> keys{0, 1, 2};
    int epoch = 0;
    // No square has the key -1, so at the start none is current.
    int current = -1;
    // The keys pressed, in order, which is how a test sees that press() reached the widget.
    QList<int> taps;

    // Squares are 30 wide and start 40 apart, which leaves gaps of 10: key 0 covers x 0 to 29 and
    // key 1 starts at 40, so x 35 hits nothing.
    static QRect squareRect(int key) { return QRect(40 * key, 5, 30, 20); }
};

class PiaSquare : public PaintedItemAccessible {
  public:
    using PaintedItemAccessible::PaintedItemAccessible;

  protected:
    // Looks at the strip's present keys, so a button the node still holds becomes invalid as soon
    // as its key is gone.
    bool exists() const override { return strip()->keys.contains(key()); }
    QString name() const override { return QStringLiteral("square %1").arg(key()); }
    QRect localRect() const override { return PiaStrip::squareRect(key()); }
    bool current() const override { return strip()->current == key(); }
    void press() override { strip()->taps.append(key()); }

  private:
    // The overrides above use this without a null check: they count on the base class not calling
    // them once the widget is gone.
    PiaStrip* strip() const { return owner<PiaStrip>(); }
};

class PiaStripAccessible : public PaintedItemsAccessible {
  public:
    explicit PiaStripAccessible(PiaStrip* strip) : PaintedItemsAccessible(strip, QAccessible::Grouping) {}

  protected:
    QList<int> itemKeys() const override { return strip()->keys; }
    int itemsEpoch() const override { return strip()->epoch; }
    // Makes one button for a key; the base class calls it again for the new keys after the epoch
    // has changed.
    PaintedItemAccessible* makeItem(int key) override { return new PiaSquare(strip(), this, key); }

  private:
    // The cast holds because the constructor takes nothing but a PiaStrip.
    PiaStrip* strip() const { return static_cast<PiaStrip*>(widget()); }
};

// Asking for the children makes the buttons, and uniqueId() enters each in Qt's cache if it is not
// there yet. Unlike a pointer, an id can still be looked up after its button is deleted.
QList<QAccessible::Id> piaIds(QAccessibleInterface* node) {
    QList<QAccessible::Id> ids;
    for (int i = 0; i < node->childCount(); ++i) ids.append(QAccessible::uniqueId(node->child(i)));
    return ids;
}

TEST(PaintedItemsAccessible, EachPaintedItemIsAButtonWhereItIsPainted) {
    PiaStrip strip;
    strip.resize(200, 30);
    strip.show();
    PiaStripAccessible node(&strip);

    ASSERT_EQ(node.childCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        QAccessibleInterface* button = node.child(i);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isValid());
        EXPECT_EQ(button->role(), QAccessible::Button);
        EXPECT_EQ(button->text(QAccessible::Name), QStringLiteral("square %1").arg(i));
        EXPECT_TRUE(button->text(QAccessible::Description).isEmpty());
        EXPECT_EQ(button->parent(), &node);
        EXPECT_EQ(node.indexOfChild(button), i);
        // Both rect() and childAt() work in screen coordinates, so the painted square is moved
        // from the strip to the screen first.
        const QRect global(strip.mapToGlobal(PiaStrip::squareRect(i).topLeft()),
                           PiaStrip::squareRect(i).size());
        EXPECT_EQ(button->rect(), global);
        EXPECT_EQ(node.childAt(global.center().x(), global.center().y()), button);
    }
    EXPECT_EQ(node.child(-1), nullptr);
    EXPECT_EQ(node.child(3), nullptr);
    // Between two squares, nothing is painted.
    const QPoint gap = strip.mapToGlobal(QPoint(35, 15));
    EXPECT_EQ(node.childAt(gap.x(), gap.y()), nullptr);
}

TEST(PaintedItemsAccessible, PressActsOnTheWidgetOnlyWhileItLives) {
    // Both are held by pointer so that the strip can be destroyed while its node and button live
    // on.
    auto strip = std::make_unique<PiaStrip>();
    auto node = std::make_unique<PiaStripAccessible>(strip.get());
    QAccessibleInterface* button = node->child(2);
    ASSERT_NE(button, nullptr);
    QAccessibleActionInterface* action = button->actionInterface();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    // An action the button does not offer must leave the strip untouched.
    action->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_TRUE(strip->taps.isEmpty());
    action->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(strip->taps, QList<int>{2});

    // An item the widget no longer paints is no longer valid.
    strip->keys = {0, 1};
    EXPECT_FALSE(button->isValid());

    // The widget gone, the button answers empty and its press does nothing.
    strip.reset();
    EXPECT_FALSE(button->isValid());
    EXPECT_TRUE(button->text(QAccessible::Name).isEmpty());
    EXPECT_EQ(button->rect(), QRect());
    EXPECT_EQ(button->window(), nullptr);
    EXPECT_TRUE(button->state().invisible);
    // No strip is left to record a tap; the step passes by not touching the deleted widget.
    action->doAction(QAccessibleActionInterface::pressAction());
}

TEST(PaintedItemsAccessible, ButtonsAreMadeAgainOnlyWhenTheItemsChange) {
    PiaStrip strip;
    PiaStripAccessible node(&strip);
    const QList<QAccessible::Id> first = piaIds(&node);
    ASSERT_EQ(first.size(), 3);
    // Asking again gives the same ids, so the buttons are kept and not made for each call.
    EXPECT_EQ(piaIds(&node), first);

    // New keys under the same epoch keep the buttons the widget last announced.
    strip.keys = {4, 5, 6, 7};
    EXPECT_EQ(node.childCount(), 3);

    strip.epoch = 1;
    // The epoch is a plain number that notifies nobody, so the node sees the change when it is
    // next asked, here. Only after this call are the old buttons gone.
    ASSERT_EQ(node.childCount(), 4);
    EXPECT_EQ(node.child(0)->text(QAccessible::Name), QStringLiteral("square 4"));
    for (QAccessible::Id id : first) EXPECT_EQ(QAccessible::accessibleInterface(id), nullptr);
}

TEST(PaintedItemsAccessible, TheWidgetsNodeTakesItsButtonsWithIt) {
    PiaStrip strip;
    QList<QAccessible::Id> ids;
    {
        // The inner scope ends the node while the strip is still alive, so the buttons must go
        // with the node and not with the widget.
        PiaStripAccessible node(&strip);
        ids = piaIds(&node);
        ASSERT_EQ(ids.size(), 3);
        for (QAccessible::Id id : ids) EXPECT_NE(QAccessible::accessibleInterface(id), nullptr);
    }
    for (QAccessible::Id id : ids) EXPECT_EQ(QAccessible::accessibleInterface(id), nullptr);

    // A button the cache already deleted leaves nothing for the node to trip on.
    auto node = std::make_unique<PiaStripAccessible>(&strip);
    const QList<QAccessible::Id> again = piaIds(node.get());
    // Deletes one button behind the node's back; the node must then not delete it a second time
    // when it goes.
    QAccessible::deleteAccessibleInterface(again.first());
    node.reset();
    for (QAccessible::Id id : again) EXPECT_EQ(QAccessible::accessibleInterface(id), nullptr);
}

TEST(PaintedItemsAccessible, StateFollowsTheWidgetsVisibilityAndFocus) {
    PiaStrip strip;
    strip.setFocusPolicy(Qt::StrongFocus);
    strip.resize(200, 30);
    PiaStripAccessible node(&strip);
    QAccessibleInterface* button = node.child(1);
    ASSERT_NE(button, nullptr);
    // Focusable depends on the focus policy alone, so it holds before the strip is shown.
    EXPECT_TRUE(button->state().focusable);
    EXPECT_TRUE(button->state().invisible);

    strip.show();
    strip.activateWindow();
    // A widget gets keyboard focus only in an active window, so the test waits for that before
    // setting focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&strip));
    strip.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip.hasFocus(); }));
    EXPECT_FALSE(button->state().invisible);
    // The strip has focus but no current square, and focus of the strip alone is not enough.
    EXPECT_FALSE(button->state().focused);
    strip.current = 1;
    EXPECT_TRUE(button->state().focused);
    EXPECT_FALSE(node.child(0)->state().focused);

    strip.clearFocus();
    // Square 1 is still current, but without focus on the strip it no longer counts as focused.
    EXPECT_FALSE(button->state().focused);
}

}  // namespace
