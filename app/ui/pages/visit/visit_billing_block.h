#pragma once
// VisitBillingBlock: the lower part of the visit editor's charges card: the payer panel, the invoice
// state line and the buttons that issue the invoice, take a payment and print the invoice, over the
// editor's VisitBilling. While a sync is awaited it shows it works and its buttons take no taps.
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <utility>

#include "app_export.h"
#include "data/records/med_charge.h"
#include "ui/pages/visit/visit_bill_rules.h"

class KitText;
class PayerPanel;
class QVBoxLayout;
class VisitPage;
struct PayerPanelArgs;

class NUV_APP_EXPORT VisitBillingBlock : public QWidget {
    Q_OBJECT
  public:
    explicit VisitBillingBlock(VisitPage* page, QWidget* parent = nullptr);

    // The rows were typed in: the payer panel's split follows them.
    void chargesTyped();

  private:
    PayerPanelArgs panelArgs();
    // The state line, the working bar and the buttons as the visit and its billing stand now.
    void refreshState();
    QWidget* buttons(const QList<visit_bill_rules::BillButton>& shown, bool held);

    VisitPage* page_;
    QList<MedCharge> screen_;  // the rows as charge lines, as the payer panel splits them
    PayerPanel* panel_;
    KitText* state_;
    QWidget* busy_;
    QVBoxLayout* box_;
    QPointer<QWidget> buttons_;
    // What the buttons were made for: they are made again only when that changes, as each new row
    // lays the whole column out again.
    std::optional<std::pair<QList<visit_bill_rules::BillButton>, bool>> drawn_;
};
