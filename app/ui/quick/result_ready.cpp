#include "ui/quick/result_ready.h"

#include <QPointer>

#include "core/l10n/l10n.h"
#include "data/local/app_session.h"
#include "ui/nav/dialogs.h"
#include "ui/outside/whats_app.h"
#include "ui/quick/told_results.h"

namespace result_ready {

QCoro::Task<bool> tellResultReady(QWidget* context, MedAppt ticket) {
    QPointer<QWidget> from(context);
    const MedEssentials& med = AppSession::med();
    const QString message = L::fill(L::long_(QStringLiteral("wa.resultsMsg")),
                                    {ticket.PatientName, med.deptName(ticket.DeptId), med.clinic.name});
    QCoro::Task<bool> sending = WhatsApp::send(ticket.Phone, med.clinic.country, message);
    if (co_await sending) {
        QCoro::Task<> storing = ToldResults::add(ticket.Id);
        co_await storing;
        co_return true;
    }
    if (from) {
        QCoro::Task<> telling =
            dialogs::alert(from, L::t(QStringLiteral("wa.results")), L::t(QStringLiteral("wa.cantOpen")));
        co_await telling;
    }
    co_return false;
}

}  // namespace result_ready
