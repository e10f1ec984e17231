#pragma once
// Accessibility for a widget that paints its items itself: one button per painted item under the
// widget's own node. A widget's pair of subclasses says what its items are; lookup, geometry, the
// press action and the buttons' life in the accessibility cache are shared here.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QLatin1String>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <vector>

#include "app_export.h"

class QWidget;
class QWindow;

// One painted item, known to its widget by `key`. The hooks are asked only while the widget lives.
class NUV_APP_EXPORT PaintedItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    PaintedItemAccessible(QWidget* owner, QAccessibleInterface* parent, int key);

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return parent_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType t) override;
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  protected:
    int key() const { return key_; }
    // The widget that paints the item, as its own type.
    template <class W>
    W* owner() const {
        return static_cast<W*>(owner_.data());
    }

    // The widget still paints this item.
    virtual bool exists() const = 0;
    virtual QString name() const = 0;
    // Where the item is painted, in the widget's coordinates.
    virtual QRect localRect() const = 0;
    // The item has the keyboard's focus within the focused widget.
    virtual bool current() const { return false; }
    virtual void press() = 0;

  private:
    QPointer<QWidget> owner_;
    QAccessibleInterface* parent_;
    int key_;
};

// The widget's node: its children are the buttons of the items it paints now.
class NUV_APP_EXPORT PaintedItemsAccessible : public QAccessibleWidget {
  public:
    PaintedItemsAccessible(QWidget* widget, QAccessible::Role role);
    ~PaintedItemsAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    // The button whose rectangle holds the point (global coordinates).
    QAccessibleInterface* childAt(int x, int y) const override;

  protected:
    // The keys of the items painted now, in reading order.
    virtual QList<int> itemKeys() const = 0;
    // Changes whenever the items or their labels change; the buttons are made again then.
    virtual int itemsEpoch() const = 0;
    virtual PaintedItemAccessible* makeItem(int key) = 0;

  private:
    void refresh() const;
    void drop() const;

    mutable std::vector<QAccessible::Id> items_;
    mutable int epoch_ = -1;
};

// Registers once per process the factory that gives each widget of class `W` its node `Node`.
template <class W, class Node>
void installPaintedItemsFactory() {
    static const bool installed = [] {
        QAccessible::installFactory([](const QString& key, QObject* object) -> QAccessibleInterface* {
            if (key == QLatin1String(W::staticMetaObject.className()) && object && object->isWidgetType())
                return new Node(static_cast<W*>(object));
            return nullptr;
        });
        return true;
    }();
    (void)installed;
}
