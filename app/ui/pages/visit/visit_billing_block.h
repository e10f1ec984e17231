#pragma once
// VisitBillingBlock: the lower part of the visit editor's charges card: the payer panel, the invoice
// state line and the buttons that issue the invoice, take a payment and print the invoice, over the
// editor's VisitBilling. While a sync is awaited it shows it works and its buttons take no taps.
#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>
#include <optional>
#include <tuple>
#include <utility>

#include "app_export.h"
#include "data/records/med_charge.h"
#include "nuv_ui/controls/btn.h"
#include "ui/pages/visit/visit_bill_rules.h"

class KitText;
class PayerPanel;
class QVBoxLayout;
class VisitBilling;
class VisitPage;
struct PayerPanelArgs;

class NUV_APP_EXPORT VisitBillingBlock : public QWidget {
    Q_OBJECT
  public:
    explicit VisitBillingBlock(VisitPage* page, QWidget* parent = nullptr);

    // The rows were typed in: the payer panel's split follows them.
    void chargesTyped();

  private:
    // What the payer panel draws from besides the rows and its own fields: its flags, the visit day
    // and the visit's bill and payer columns.
    using PanelInputs = std::tuple<bool, bool, bool, bool, bool, QDate, QVariantMap>;

    PayerPanelArgs panelArgs();
    PanelInputs panelInputs(const PayerPanelArgs& a) const;
    // The payer panel drawn again when what it draws from changed.
    void followPanel();
    // The state line, the working bar and the buttons as the visit and its billing stand now.
    void refreshState();
    using BillAction = QCoro::Task<> (VisitBilling::*)();
    // The row of the shown buttons, taking no taps until holdButtons(false).
    QWidget* buttons(const QList<visit_bill_rules::BillButton>& shown);
    // The buttons take no taps (and look so) while an action runs.
    void holdButtons(bool held);

    VisitPage* page_;
    QList<MedCharge> screen_;  // the rows as charge lines, as the payer panel splits them
    PayerPanel* panel_;
    PanelInputs panelDrawn_;
    KitText* state_;
    bool settledShown_ = false;  // the line is in the colour of a settled bill
    QWidget* busy_;
    QVBoxLayout* box_;
    QPointer<QWidget> buttons_;
    QList<std::pair<QPointer<Btn>, BillAction>> actions_;
    // What the buttons were made for: they are made again only when that changes, as each new row
    // lays the whole column out again.
    std::optional<std::pair<QList<visit_bill_rules::BillButton>, bool>> drawn_;
};
