/*
 * Offers the free cells that FreeLayer paints to assistive technology as separate buttons.
 * install() binds the layer class to FreeLayerAccessible, which takes its item keys from the
 * painter's cells and makes one FreeCellAccessible per row. A cell is known by its row and asks
 * the layer's painter for its name, place and existence at each call.
 */
#include "ui/pages/book/free_layer_accessible.h"

#include <QAccessible>

#include "core/l10n/l10n.h"
#include "ui/pages/book/free_layer.h"
#include "ui/parts/painted_items_accessible.h"

namespace {

class FreeCellAccessible : public PaintedItemAccessible {
  public:
    using PaintedItemAccessible::PaintedItemAccessible;

  protected:
    // A button can be asked about after its row was taken, so the row is looked up afresh.
    bool exists() const override { return layer()->painter().cells.contains(key()); }
    QString name() const override {
        // The label's reading direction follows the interface language.
        const QChar mark = L::isRtl() ? QChar(0x200F) : QChar(0x200E);
        // The invisible mark comes first because the first strong character sets the direction of
        // the whole name.
        return mark + layer()->painter().labelOf(key());
    }
    QRect localRect() const override {
        return FreePainter::cellRect(key(), layer()->width()).toAlignedRect();
    }
    void press() override { layer()->tapRow(key()); }

  private:
    FreeLayer* layer() const { return owner<FreeLayer>(); }
};

class FreeLayerAccessible : public PaintedItemsAccessible {
  public:
    explicit FreeLayerAccessible(FreeLayer* layer) : PaintedItemsAccessible(layer, QAccessible::Grouping) {}

  protected:
    QList<int> itemKeys() const override { return layer()->painter().cells.keys(); }
    // The buttons are made again only when the layer says its cells or label changed.
    int itemsEpoch() const override { return layer()->accessibilityEpoch(); }
    PaintedItemAccessible* makeItem(int row) override { return new FreeCellAccessible(layer(), this, row); }

  private:
    FreeLayer* layer() const { return static_cast<FreeLayer*>(widget()); }
};

}  // namespace

namespace free_layer_accessible {
void install() {
    installPaintedItemsFactory<FreeLayer, FreeLayerAccessible>();
}
}  // namespace free_layer_accessible
