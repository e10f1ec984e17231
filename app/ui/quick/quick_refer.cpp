#include "ui/quick/quick_refer.h"

#include <cmath>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "ui/quick/quick_targets.h"
#include "ui/quick/undo_appt.h"

namespace quick_refer {

void referDone(QWidget* context, const MedAppt& referral) {
    QStringList detail{referral.PatientName};
    if (!referral.Charges.isEmpty()) {
        double count = 0;
        for (const MedCharge& c : referral.Charges) count += c.Qty;
        detail << L::f(QStringLiteral("fee.lines"), {qRound64(count)}) << format::n0(referral.chargesTotal());
    }
    const QString id = referral.Id;
    quick_ui::showDone(context,
                       L::f(QStringLiteral("qk.sentTo"), {AppSession::med().deptName(referral.DeptId)}),
                       format::joinDot(detail), [id] { Uncaught::spawn(quick_flows::undoAppt(id)); });
}

}  // namespace quick_refer
