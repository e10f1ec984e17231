/*
 * Both routes reduce to a name and an optional sum, and one confirmation at the end serves them
 * both. The debtors page reports the two together as a QuickPaid, while the pay sheet returns only
 * the sum, so the name then comes from the given patient.
 */
#include "ui/quick/quick_pay_flow.h"

#include <QPointer>

#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "ui/nav/dialogs.h"
#include "ui/parts/toast_bar.h"
#include "ui/quick/quick_pay.h"
#include "ui/quick/quick_screens.h"
#include "ui/quick/quick_targets.h"

namespace quick_flows {

QCoro::Task<> quickPay(QWidget* context, std::optional<MedPatient> patient) {
    QPointer<QWidget> from(context);
    if (context && context->window()) ToastBar::dismiss(context->window());
    QString name;
    std::optional<double> taken;
    if (!patient) {
        QCoro::Task<QVariant> paying = dialogs::push(context, quick_screens::debtors());
        const QVariant result = co_await paying;
        // Leaving the page without a payment gives a result that does not convert, so `taken`
        // stays empty.
        if (result.canConvert<QuickPaid>()) {
            const QuickPaid paid = result.value<QuickPaid>();
            name = paid.name;
            taken = paid.amount;
        }
    } else {
        name = patient->Name;
        QCoro::Task<std::optional<double>> paying = quick_pay::quickPaySheet(context, *patient);
        taken = co_await paying;
    }
    // The payment is over by now; a closed context skips only the confirmation.
    if (!taken || !from) co_return;
    quick_ui::showDone(from, L::f(QStringLiteral("qk.paidDone"), {format::n0(*taken), name}), QString());
}

}  // namespace quick_flows
