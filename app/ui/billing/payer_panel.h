#pragma once
// The payer panel under a bill's charges: insurance or cash before the bill is issued, with the split
// and the approval number; what the company owes and its claim state once issued against a company.
#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <variant>

#include "app_export.h"
#include "data/records/med_appt.h"
#include "data/records/med_charge.h"
#include "data/records/med_patient.h"
#include "data/records/med_visit.h"

class Field;
class QVBoxLayout;

// What the host gives the panel; the pointed-to values belong to the host, outlive the panel and
// are read at every redraw.
struct NUV_APP_EXPORT PayerPanelArgs {
    std::variant<MedVisit*, MedAppt*> bill;
    const MedPatient* patient = nullptr;        // none for a ticket without a file
    const QList<MedCharge>* charges = nullptr;  // as the screen holds them now
    QString* approval = nullptr;                // the approval number the host sends with the bill
    QDate billDate;
    bool billed = false;
    bool queued = false;
    bool readOnly = false;
    // False while the bill has no stored row (a new visit): a payer choice is then held on the bill in
    // memory, for the host's save to store.
    bool stored = true;
    std::function<void()> onChange;     // after every change the panel makes and every approval edit
    std::function<void()> onClaimForm;  // none: no claim-form button
};

class NUV_APP_EXPORT PayerPanel : public QWidget {
    Q_OBJECT
  public:
    explicit PayerPanel(PayerPanelArgs args, QWidget* parent = nullptr);

    // Whether a host shows the panel at all for this bill and patient.
    static bool shows(const InsBill& bill, const MedPatient* patient);
    // The policies that can pay a bill of `on`, in stored order.
    static QList<InsCover> usable(const MedPatient* patient, const QDate& on);

    // The host's flags changed (billed, queued, read-only, the date): draws again.
    void setArgs(PayerPanelArgs args);
    void redraw();

  private:
    const InsBill& bill() const;
    QString billId() const;
    QWidget* choiceView();
    QWidget* queuedView();
    QWidget* billedView();
    QWidget* approvalBox(const QStringList& needing);
    QCoro::Task<> pick(QString coverId);
    QCoro::Task<> choosePolicy(QList<InsCover> usable);
    QCoro::Task<> editApproval();
    void changed();

    PayerPanelArgs a_;
    QVBoxLayout* box_;
    QPointer<QWidget> body_;
    Field* approvalField_ = nullptr;
};
