#pragma once
// VisitBillingBlock: the lower part of the visit editor's charges card: the payer panel, the invoice
// state line and the buttons that issue the invoice, take a payment and print the invoice, over the
// editor's VisitBilling. While a sync is awaited it shows it works and its buttons take no taps.
#include <QList>
#include <QPointer>
#include <QWidget>

#include "app_export.h"
#include "data/records/med_charge.h"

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
    QWidget* buttons();

    VisitPage* page_;
    QList<MedCharge> screen_;  // the rows as charge lines, as the payer panel splits them
    PayerPanel* panel_;
    KitText* state_;
    QWidget* busy_;
    QVBoxLayout* box_;
    QPointer<QWidget> buttons_;
};
