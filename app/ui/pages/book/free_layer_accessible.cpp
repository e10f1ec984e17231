#include "ui/pages/book/free_layer_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <vector>

#include "core/l10n/l10n.h"
#include "ui/pages/book/free_layer.h"

namespace {

class FreeCellAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    FreeCellAccessible(FreeLayer* layer, QAccessibleInterface* parent, int row)
        : layer_(layer), parent_(parent), row_(row) {}

    bool isValid() const override { return layer_ && layer_->painter().cells.contains(row_); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return layer_ ? layer_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return parent_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !layer_) return {};
        // The label's reading direction follows the interface language.
        const QChar mark = L::isRtl() ? QChar(0x200F) : QChar(0x200E);
        return mark + layer_->painter().labelOf(row_);
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!layer_) return {};
        const QRect local = FreePainter::cellRect(row_, layer_->width()).toAlignedRect();
        return QRect(layer_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.focusable = true;
        if (!layer_ || !layer_->isVisible()) s.invisible = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction() && layer_) layer_->tapRow(row_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    QPointer<FreeLayer> layer_;
    QAccessibleInterface* parent_;
    int row_;
};

class FreeLayerAccessible : public QAccessibleWidget {
  public:
    explicit FreeLayerAccessible(FreeLayer* layer) : QAccessibleWidget(layer, QAccessible::Grouping) {}
    ~FreeLayerAccessible() override { drop(); }

    int childCount() const override {
        refresh();
        return static_cast<int>(cells_.size());
    }
    QAccessibleInterface* child(int index) const override {
        refresh();
        return index >= 0 && index < static_cast<int>(cells_.size())
                   ? QAccessible::accessibleInterface(cells_[index])
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        refresh();
        for (size_t i = 0; i < cells_.size(); ++i)
            if (QAccessible::accessibleInterface(cells_[i]) == child) return static_cast<int>(i);
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        refresh();
        for (QAccessible::Id id : cells_)
            if (QAccessibleInterface* c = QAccessible::accessibleInterface(id); c && c->rect().contains(x, y))
                return c;
        return nullptr;
    }

  private:
    FreeLayer* layer() const { return static_cast<FreeLayer*>(widget()); }

    // The buttons are made again only when the layer says its cells or label changed.
    void refresh() const {
        FreeLayer* l = layer();
        if (!l || epoch_ == l->accessibilityEpoch()) return;
        drop();
        epoch_ = l->accessibilityEpoch();
        auto* self = const_cast<FreeLayerAccessible*>(this);
        for (auto it = l->painter().cells.begin(); it != l->painter().cells.end(); ++it) {
            cells_.push_back(
                QAccessible::registerAccessibleInterface(new FreeCellAccessible(l, self, it.key())));
        }
    }
    // By id, not by pointer: as the application ends, the cache deletes every interface in its
    // own order, so a cell may be gone before the layer's interface; an unknown id is a no-op.
    void drop() const {
        for (QAccessible::Id id : cells_) QAccessible::deleteAccessibleInterface(id);
        cells_.clear();
        epoch_ = -1;
    }

    mutable std::vector<QAccessible::Id> cells_;
    mutable int epoch_ = -1;
};

QAccessibleInterface* freeLayerFactory(const QString& key, QObject* object) {
    if (key == QLatin1String("FreeLayer") && object && object->isWidgetType())
        return new FreeLayerAccessible(static_cast<FreeLayer*>(object));
    return nullptr;
}

}  // namespace

namespace free_layer_accessible {
void install() {
    static const bool installed = [] {
        QAccessible::installFactory(freeLayerFactory);
        return true;
    }();
    (void)installed;
}
}  // namespace free_layer_accessible
