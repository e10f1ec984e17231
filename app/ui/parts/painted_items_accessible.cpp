/*
 * Presents items that a widget paints itself as accessible children, although no widget stands
 * behind them. The container registers one interface for each key and keeps only the ids; every
 * child query first calls refresh, which rebuilds the list when the epoch has moved on. Each item
 * answers through its owner and gives empty results once that pointer is null.
 */
#include "ui/parts/painted_items_accessible.h"

#include <QWidget>
#include <QWindow>

PaintedItemAccessible::PaintedItemAccessible(QWidget* owner, QAccessibleInterface* parent, int key)
    : owner_(owner), parent_(parent), key_(key) {}

bool PaintedItemAccessible::isValid() const {
    return owner_ && exists();
}

QWindow* PaintedItemAccessible::window() const {
    // The native window belongs to the top-level widget, so it is looked up there; it is null
    // until that window has been created.
    return owner_ ? owner_->window()->windowHandle() : nullptr;
}

QString PaintedItemAccessible::text(QAccessible::Text t) const {
    return t == QAccessible::Name && owner_ ? name() : QString();
}

QRect PaintedItemAccessible::rect() const {
    if (!owner_) return {};
    const QRect local = localRect();
    // Accessibility clients expect screen coordinates, so the corner is mapped from the owner's
    // and the size is kept.
    return QRect(owner_->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::State PaintedItemAccessible::state() const {
    QAccessible::State s;
    s.focusable = true;
    if (!owner_ || !owner_->isVisible()) s.invisible = true;
    // The keyboard focus sits on the owner, so an item counts as focused only while it is also the
    // current one.
    if (owner_ && owner_->hasFocus() && current()) s.focused = true;
    return s;
}

void* PaintedItemAccessible::interface_cast(QAccessible::InterfaceType t) {
    // The cast matters: the caller gets a bare void pointer, which has to point at the action
    // interface's part of this object.
    return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

void PaintedItemAccessible::doAction(const QString& name) {
    if (name == pressAction() && owner_) press();
}

PaintedItemsAccessible::PaintedItemsAccessible(QWidget* widget, QAccessible::Role role)
    : QAccessibleWidget(widget, role) {}

PaintedItemsAccessible::~PaintedItemsAccessible() {
    drop();
}

int PaintedItemsAccessible::childCount() const {
    refresh();
    return static_cast<int>(items_.size());
}

QAccessibleInterface* PaintedItemsAccessible::child(int index) const {
    refresh();
    return index >= 0 && index < static_cast<int>(items_.size())
               ? QAccessible::accessibleInterface(items_[index])
               : nullptr;
}

int PaintedItemsAccessible::indexOfChild(const QAccessibleInterface* child) const {
    refresh();
    for (size_t i = 0; i < items_.size(); ++i)
        if (QAccessible::accessibleInterface(items_[i]) == child) return static_cast<int>(i);
    return -1;
}

QAccessibleInterface* PaintedItemsAccessible::childAt(int x, int y) const {
    refresh();
    // The point is in screen coordinates, as rect returns them. Where items overlap, the first in
    // key order wins.
    for (QAccessible::Id id : items_)
        if (QAccessibleInterface* c = QAccessible::accessibleInterface(id); c && c->rect().contains(x, y))
            return c;
    return nullptr;
}

void PaintedItemsAccessible::refresh() const {
    if (!widget() || epoch_ == itemsEpoch()) return;
    drop();
    // Stored after drop, which resets the epoch to -1, and before the items are made, so that a
    // query arriving meanwhile does not start another rebuild.
    epoch_ = itemsEpoch();
    auto* self = const_cast<PaintedItemsAccessible*>(this);
    // Registering hands each interface to Qt's cache, which owns it from then on; the list here
    // holds ids only.
    for (int key : itemKeys())
        items_.push_back(QAccessible::registerAccessibleInterface(self->makeItem(key)));
}

// By id, not by pointer: as the application ends, the cache deletes every interface in its own
// order, so an item may be gone before the widget's interface; an unknown id is a no-op.
void PaintedItemsAccessible::drop() const {
    for (QAccessible::Id id : items_) QAccessible::deleteAccessibleInterface(id);
    items_.clear();
    epoch_ = -1;
}
