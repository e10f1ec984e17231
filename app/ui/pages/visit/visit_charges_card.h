#pragma once
// VisitChargesCard: the body of the visit editor's charges card: the charge rows as fields, the
// buttons that add lines from the fee list, as free text or from the dental plan's done procedures,
// the running total and, under it, the billing block. The rows are the editor's; a bill issued or waiting to
// upload locks them.
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include "app_export.h"

class KitText;
class VisitBillingBlock;
class VisitPage;

class NUV_APP_EXPORT VisitChargesCard : public QWidget {
    Q_OBJECT
  public:
    explicit VisitChargesCard(VisitPage* page, QWidget* parent = nullptr);

  private:
    QWidget* chargeRow(int index, bool locked);
    // A field was typed in: only the total and the payer panel follow, the field keeps its focus.
    void typed();
    // Lines from the fee list, then the free-text line when asked for; the editor's rows get them
    // while it is still shown.
    static QCoro::Task<> addCharge(QPointer<VisitPage> page);
    // A line for each done procedure of the dental plan not charged under the same text yet.
    static void addPlanCharges(VisitPage* page);

    VisitPage* page_;
    KitText* total_;
    VisitBillingBlock* block_;
};
