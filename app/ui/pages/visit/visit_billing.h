#pragma once
// VisitBilling: the bill and the payments of the visit a visit editor edits. Issuing queues the bill,
// taking a payment queues the payment, and online both wait for a sync so that the invoice number
// and the paid amount the server gives show (and print) at once. It lives as long as its editor, so
// an action goes on while the editor redraws. UI thread.
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include "app_export.h"

class VeilHold;
class VisitPage;

class NUV_APP_EXPORT VisitBilling : public QObject {
    Q_OBJECT
  public:
    explicit VisitBilling(VisitPage* page);

    // An action runs: the billing buttons take no taps.
    bool acting() const { return acting_; }
    // A sync is awaited for what the server makes of the bill or the payment.
    bool awaiting() const { return awaiting_; }
    // The approval number typed into the payer panel; sent with the bill.
    QString* approval() { return &approval_; }

    // Asks, stores the visit when its stored charges differ or it is a draft (a closed visit asks the
    // amendment reason), queues the bill, syncs when online, reads the bill back; prints it at once
    // when the clinic issues online only. Completes when all of that is done; store failures are
    // thrown on.
    QCoro::Task<> issue();
    // Asks the amount, queues the payment, syncs when online and reads the payment back. The window
    // repaints under the closing prompt once the payment and the sync have been set going.
    QCoro::Task<> takePayment();
    // The invoice's print screen, online only; completes when it closes.
    QCoro::Task<> printBill();
    // The claim form's print screen; completes when it closes.
    QCoro::Task<> printClaimForm();

  signals:
    // The state the billing block shows changed (busy, awaiting, the bill read back).
    void changed();

  private:
    // Holds the buttons from an action's first step to its last, failures included.
    class Hold {
      public:
        explicit Hold(VisitBilling* billing);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

      private:
        QPointer<VisitBilling> billing_;
    };

    // Stores the visit unless it is view-only, or its stored charges are those shown and it is not a
    // draft; false when the amendment reason is refused or the editor went.
    QCoro::Task<bool> saveFirst();
    // Syncs when online, then reads the bill back. A veil given is lifted together with the state
    // line's change once the sync's first request is out, or after VeilHold::kMaxMs.
    QCoro::Task<> syncThenReadBack(VeilHold* veil = nullptr);
    // Copies the stored bill and payment columns into the edited visit; the form is left alone.
    QCoro::Task<> readBack();
    QCoro::Task<> openInvoice();

    VisitPage* page_;
    QString approval_;
    bool acting_ = false;
    bool awaiting_ = false;
};
