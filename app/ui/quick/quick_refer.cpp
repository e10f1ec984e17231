/*
 * A known patient goes straight to the referral page; otherwise the pick page runs _referPicked as
 * its next step. Either way the saved ticket comes back as a MedAppt inside a QVariant, and
 * referDone turns it into the confirmation with its Undo.
 */
#include "ui/quick/quick_refer.h"

#include <QPointer>
#include <cmath>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "ui/nav/dialogs.h"
#include "ui/parts/toast_bar.h"
#include "ui/quick/quick_screens.h"
#include "ui/quick/quick_targets.h"
#include "ui/quick/undo_appt.h"

namespace quick_refer {

QCoro::Task<> quickRefer(QWidget* context, std::optional<MedPatient> patient) {
    QPointer<QWidget> from(context);
    if (context && context->window()) ToastBar::dismiss(context->window());
    QVariant result;
    if (patient) {
        QCoro::Task<QVariant> referring = dialogs::push(context, quick_screens::refer(*patient));
        result = co_await referring;
    } else {
        QCoro::Task<QVariant> picking =
            dialogs::push(context, quick_screens::pick(L::t(QStringLiteral("qk.refer")), _referPicked));
        result = co_await picking;
    }
    // A page that was left gives nothing convertible. If only the context is gone, the referral
    // stands and just its confirmation is skipped.
    if (!result.canConvert<MedAppt>() || !from) co_return;
    referDone(from, result.value<MedAppt>());
}

QCoro::Task<QVariant> _referPicked(QWidget* context, QuickPick pick) {
    if (!pick.patient) {
        QCoro::Task<> telling =
            dialogs::alert(context, L::t(QStringLiteral("qk.refer")), L::t(QStringLiteral("tk.needCard")));
        co_await telling;
        co_return QVariant();
    }
    QCoro::Task<QVariant> referring = dialogs::push(context, quick_screens::refer(*pick.patient));
    co_return co_await referring;
}

void referDone(QWidget* context, const MedAppt& referral) {
    QStringList detail{referral.PatientName};
    if (!referral.Charges.isEmpty()) {
        // Adds up quantities, not charge lines, and rounds only the total: 1.5 and 2 make 3.5,
        // shown as 4.
        double count = 0;
        for (const MedCharge& c : referral.Charges) count += c.Qty;
        detail << L::f(QStringLiteral("fee.lines"), {qRound64(count)}) << format::n0(referral.chargesTotal());
    }
    // Copied because `referral` is only borrowed for this call, while the Undo may run much later.
    const QString id = referral.Id;
    quick_ui::showDone(context,
                       L::f(QStringLiteral("qk.sentTo"), {AppSession::med().deptName(referral.DeptId)}),
                       format::joinDot(detail), [id] { Uncaught::spawn(quick_flows::undoAppt(id)); });
}

}  // namespace quick_refer
