#pragma once
// The full screen on which a result's writer picks more tests from the clinic's catalogue, by
// group and by search. It pops with the picked tests in catalogue order (see `pickedOf`), or with
// nothing when it is left by the back button.
#include <QPointer>
#include <QSet>
#include <QVariant>

#include "app_export.h"
#include "ui/pages/lab/lab_pick.h"
#include "ui/parts/page_frame.h"

class Btn;
class Field;
class QVBoxLayout;

class NUV_APP_EXPORT LabPickPage : public PageFrame {
    Q_OBJECT
  public:
    LabPickPage(QList<LabTest> tests, QSet<QString> present, QWidget* parent = nullptr);

    const LabPick& pick() const { return pick_; }
    // The tests a popped page handed back; empty for none.
    static QList<LabTest> pickedOf(const QVariant& result);

  protected:
    void changeEvent(QEvent* e) override;

  private:
    void redraw();
    void redrawLater();
    void refreshList();
    QWidget* row(const LabTest& test);

    LabPick pick_;
    Field* search_;
    QPointer<QWidget> list_;
    QPointer<Btn> add_;
};
