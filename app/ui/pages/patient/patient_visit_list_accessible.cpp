/*
 * Presents the painted rows, which are not widgets, to assistive tools as children of a list node.
 * A child's key is its row index, and each child holds no data of its own: it asks the list for
 * its name, place and state on every call. install() registers the factory that ties the list
 * class to this interface.
 */
#include "ui/pages/patient/patient_visit_list_accessible.h"

#include <QAccessible>
#include <QPoint>

#include "ui/pages/patient/patient_visit_list.h"
#include "ui/parts/painted_items_accessible.h"

namespace {

// One visit row as an accessible item, identified by key().
class PvlRowAccessible : public PaintedItemAccessible {
  public:
    using PaintedItemAccessible::PaintedItemAccessible;

  protected:
    // Only the upper bound is tested, since itemKeys() hands out keys from 0.
    bool exists() const override { return key() < list()->count(); }
    QString name() const override { return list()->rowLabel(key()); }
    QRect localRect() const override { return list()->rowRect(key()); }
    bool current() const override { return list()->current() == key(); }
    // Goes through the list's tapRow(), so the press ends in the same `onTap` as a tap.
    void press() override { list()->tapRow(key()); }

  private:
    PatientVisitList* list() const { return owner<PatientVisitList>(); }
};

class PvlListAccessible : public PaintedItemsAccessible {
  public:
    explicit PvlListAccessible(PatientVisitList* list) : PaintedItemsAccessible(list, QAccessible::List) {}

    // Qt passes screen coordinates, while rowAt() works in the list's own, hence the mapping.
    QAccessibleInterface* childAt(int x, int y) const override {
        PatientVisitList* l = list();
        if (!l) return nullptr;
        return child(l->rowAt(l->mapFromGlobal(QPoint(x, y))));
    }
    QAccessibleInterface* focusChild() const override {
        PatientVisitList* l = list();
        // The list can have a current row without keyboard focus; a focused child is reported only
        // while it has both.
        return l && l->hasFocus() ? child(l->current()) : nullptr;
    }

  protected:
    QList<int> itemKeys() const override {
        QList<int> rows;
        for (int i = 0; i < list()->count(); ++i) rows.append(i);
        return rows;
    }
    // A list keeps its rows for its life (the card makes a new list for new rows): the buttons are
    // made once, when assistive tools first ask.
    int itemsEpoch() const override { return 0; }
    PaintedItemAccessible* makeItem(int row) override { return new PvlRowAccessible(list(), this, row); }

  private:
    // Can be null once the widget is gone, so childAt() and focusChild() test it before use.
    PatientVisitList* list() const { return static_cast<PatientVisitList*>(widget()); }
};

}  // namespace

namespace patient_visit_list_accessible {
void install() {
    installPaintedItemsFactory<PatientVisitList, PvlListAccessible>();
}
}  // namespace patient_visit_list_accessible
