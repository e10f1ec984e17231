#include "ui/pages/patient/patient_visit_list_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <vector>

#include "ui/pages/patient/patient_visit_list.h"

namespace {

class PvlRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    PvlRowAccessible(PatientVisitList* list, QAccessibleInterface* parent, int row)
        : list_(list), parent_(parent), row_(row) {}

    bool isValid() const override { return list_ && row_ < list_->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return parent_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && list_ ? list_->rowLabel(row_) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!list_) return {};
        const QRect local = list_->rowRect(row_);
        return QRect(list_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.focusable = true;
        if (!list_ || !list_->isVisible()) s.invisible = true;
        if (list_ && list_->hasFocus() && list_->current() == row_) s.focused = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction() && list_) list_->tapRow(row_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    QPointer<PatientVisitList> list_;
    QAccessibleInterface* parent_;
    int row_;
};

class PvlListAccessible : public QAccessibleWidget {
  public:
    explicit PvlListAccessible(PatientVisitList* list) : QAccessibleWidget(list, QAccessible::List) {}
    ~PvlListAccessible() override { drop(); }

    int childCount() const override { return list() ? list()->count() : 0; }
    QAccessibleInterface* child(int index) const override {
        make();
        return index >= 0 && index < static_cast<int>(rows_.size())
                   ? QAccessible::accessibleInterface(rows_[index])
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        make();
        for (size_t i = 0; i < rows_.size(); ++i)
            if (QAccessible::accessibleInterface(rows_[i]) == child) return static_cast<int>(i);
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        PatientVisitList* l = list();
        if (!l) return nullptr;
        return child(l->rowAt(l->mapFromGlobal(QPoint(x, y))));
    }
    QAccessibleInterface* focusChild() const override {
        PatientVisitList* l = list();
        return l && l->hasFocus() ? child(l->current()) : nullptr;
    }

  private:
    PatientVisitList* list() const { return static_cast<PatientVisitList*>(widget()); }

    // A list keeps its rows for its life (the card makes a new list for new rows): the buttons are
    // made once, when assistive tools first ask.
    void make() const {
        PatientVisitList* l = list();
        if (!l || !rows_.empty()) return;
        auto* self = const_cast<PvlListAccessible*>(this);
        for (int i = 0; i < l->count(); ++i)
            rows_.push_back(QAccessible::registerAccessibleInterface(new PvlRowAccessible(l, self, i)));
    }
    // By id, not by pointer: as the application ends, the cache deletes every interface in its
    // own order, so a row may be gone before the list's interface; an unknown id is a no-op.
    void drop() const {
        for (QAccessible::Id id : rows_) QAccessible::deleteAccessibleInterface(id);
        rows_.clear();
    }

    mutable std::vector<QAccessible::Id> rows_;
};

QAccessibleInterface* pvlFactory(const QString& key, QObject* object) {
    if (key == QLatin1String("PatientVisitList") && object && object->isWidgetType())
        return new PvlListAccessible(static_cast<PatientVisitList*>(object));
    return nullptr;
}

}  // namespace

namespace patient_visit_list_accessible {
void install() {
    static const bool installed = [] {
        QAccessible::installFactory(pvlFactory);
        return true;
    }();
    (void)installed;
}
}  // namespace patient_visit_list_accessible
