#pragma once
// The pay sheet's body: the patient, one row per open debt with the total, the amount field, the rule
// and the take button. Taking queues each reached debt's bill (when it has none) and its part of the
// amount, oldest first, then syncs.
#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "app_export.h"
#include "data/records/med_patient.h"
#include "ui/quick/quick_pay.h"

class Btn;
class Field;
class QVBoxLayout;

class NUV_APP_EXPORT QuickPaySheet : public QWidget {
    Q_OBJECT
  public:
    // `onDone` receives what was taken, or none for the close button; the sheet never closes itself.
    QuickPaySheet(MedPatient patient, QList<quick_pay::Owe> owed,
                  std::function<void(std::optional<QuickPayTaken>)> onDone, QWidget* parent = nullptr);

    const QList<quick_pay::Owe>& owed() const { return owed_; }
    double total() const { return total_; }
    bool busy() const { return busy_; }
    // The typed amount in cents as the interface language writes it, 0 when it does not read.
    double typed() const;
    QCoro::Task<> _take();

  protected:
    void changeEvent(QEvent* e) override;

  private:
    void redraw();
    void relabel();
    // What a message about the typed amount opens from, so that it leaves the amount in view.
    QWidget* amountOrSheet();
    QWidget* head();
    QWidget* lines();
    QWidget* line(const quick_pay::Owe& item);
    // Reads the debts again after a failed take, so that parts already queued are not asked twice.
    QCoro::Task<> reload();

    MedPatient patient_;
    QList<quick_pay::Owe> owed_;
    double total_ = 0;
    QString amountText_;
    QString amountLang_;  // the interface language `amountText_` is written in
    bool busy_ = false;
    std::function<void(std::optional<QuickPayTaken>)> onDone_;
    QVBoxLayout* box_ = nullptr;
    QPointer<QWidget> body_;
    QPointer<Field> amount_;
    QPointer<Btn> take_;
};
