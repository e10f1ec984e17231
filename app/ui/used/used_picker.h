#pragma once
// The editor of the materials used for a department's work: tiles for the department's usual
// materials, one row per chosen material with less, more and a tappable amount, and a search over the
// drug reference with a free entry. It keeps no list of its own: each edit hands a new list (at most
// `UsedItem::maxItems`) to the change action, and the caller gives the stored list back by `setItems`.
#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <functional>

#include "app_export.h"
#include "data/records/drug_item.h"
#include "data/records/used_item.h"
#include "nuv_ui/controls/kit_widget.h"

class Field;
class QVBoxLayout;

class NUV_APP_EXPORT UsedPicker : public KitWidget {
    Q_OBJECT
  public:
    using OnChanged = std::function<void(QList<UsedItem>)>;
    // The reference hits for a trimmed, non-blank text.
    using Search = std::function<QCoro::Task<QList<DrugItem>>(QString)>;

    static constexpr int kMaterialsGlyph = 61491;
    static constexpr int kMaxHits = 6;

    UsedPicker(QList<UsedItem> items, QList<UsedItem> known, OnChanged onChanged, QWidget* parent = nullptr);

    const QList<UsedItem>& items() const { return items_; }
    void setItems(QList<UsedItem> items);
    const QList<DrugItem>& hits() const { return hits_; }
    int columns() const { return columns_; }

    void _toggle(const UsedItem& known);
    void _add(const QString& name);
    void _step(qsizetype index, int step);
    QCoro::Task<> _typeAmount(qsizetype index);
    QCoro::Task<> _search(QString text);
    void _set(const QList<UsedItem>& items);
    // Replaces the drug reference search (tests).
    void _setSearch(Search search) { search_ = std::move(search); }

  protected:
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void redraw();
    void redrawHits();
    void place(QPointer<QWidget>& slot, QWidget* next, int index);
    int windowColumns() const;
    QWidget* tiles();
    QWidget* tile(const UsedItem& known, int position);
    QWidget* chosen();
    QWidget* chosenRow(qsizetype index);
    QWidget* hitList();

    QList<UsedItem> items_;
    QList<UsedItem> known_;
    OnChanged onChanged_;
    Search search_;
    QList<DrugItem> hits_;
    int counter_ = 0;
    int columns_ = 0;
    Field* field_ = nullptr;
    QVBoxLayout* box_ = nullptr;
    QPointer<QWidget> tiles_, chosen_, hitList_;
    QPointer<QObject> watched_;
};
