/*
 * Gives assistive tools a list node whose buttons stand for the rows of a PaintedRowList. Both
 * classes hold no row data: each question goes to the live list by row index, and a press ends in
 * the same tapRow as a mouse tap.
 */
#include "ui/parts/painted_row_list_accessible.h"

#include <QAccessible>
#include <QPoint>

#include "ui/parts/painted_items_accessible.h"
#include "ui/parts/painted_row_list.h"

namespace {

class PrlRowAccessible : public PaintedItemAccessible {
  public:
    using PaintedItemAccessible::PaintedItemAccessible;

  protected:
    bool exists() const override { return key() < list()->count(); }
    QString name() const override { return list()->rowLabel(key()); }
    QRect localRect() const override { return list()->rowRect(key()); }
    bool current() const override { return list()->current() == key(); }
    void press() override { list()->tapRow(key()); }

  private:
    PaintedRowList* list() const { return owner<PaintedRowList>(); }
};

class PrlListAccessible : public PaintedItemsAccessible {
  public:
    explicit PrlListAccessible(PaintedRowList* list) : PaintedItemsAccessible(list, QAccessible::List) {}

    // Uses the list's own hit test, so a point in a gap or outside the row's shape asks for child
    // -1 instead of a neighbouring row.
    QAccessibleInterface* childAt(int x, int y) const override {
        PaintedRowList* l = list();
        if (!l) return nullptr;
        return child(l->rowAt(l->mapFromGlobal(QPoint(x, y))));
    }
    QAccessibleInterface* focusChild() const override {
        PaintedRowList* l = list();
        return l && l->hasFocus() ? child(l->current()) : nullptr;
    }

  protected:
    // Keys run from 0 in row order, so the child number in the list's focus event is the row's
    // index.
    QList<int> itemKeys() const override {
        QList<int> rows;
        for (int i = 0; i < list()->count(); ++i) rows.append(i);
        return rows;
    }
    // A list keeps its rows for its life (a card makes a new list for new rows): the buttons are
    // made once, when assistive tools first ask.
    int itemsEpoch() const override { return 0; }
    PaintedItemAccessible* makeItem(int row) override { return new PrlRowAccessible(list(), this, row); }

  private:
    PaintedRowList* list() const { return static_cast<PaintedRowList*>(widget()); }
};

}  // namespace

namespace painted_row_list_accessible {
// PaintedRowList is abstract; Qt also tries the names of a widget's superclasses, which is how its
// subclasses reach this factory.
void install() {
    installPaintedItemsFactory<PaintedRowList, PrlListAccessible>();
}
}  // namespace painted_row_list_accessible
