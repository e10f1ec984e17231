/*
 * Fills the result message from the session's clinic data, hands it to the chat service and, for a
 * ticket, stores that the patient was told. The storing runs only after a successful hand-over, so
 * a ticket whose message failed is not marked as told.
 */
#include "ui/quick/result_ready.h"

#include <QPointer>

#include "core/l10n/l10n.h"
#include "data/local/app_session.h"
#include "ui/nav/dialogs.h"
#include "ui/outside/whats_app.h"
#include "ui/quick/told_results.h"

namespace result_ready {

QCoro::Task<bool> sendResultReady(QWidget* context, QString name, QString phone, QString deptId) {
    // The context can be destroyed while the sending is awaited; the pointer then reads null and
    // the alert is skipped.
    QPointer<QWidget> from(context);
    const MedEssentials& med = AppSession::med();
    const QString message =
        L::fill(L::long_(QStringLiteral("wa.resultsMsg")), {name, med.deptName(deptId), med.clinic.name});
    QCoro::Task<bool> sending = WhatsApp::send(phone, med.clinic.country, message);
    if (co_await sending) co_return true;
    if (from) {
        QCoro::Task<> telling =
            dialogs::alert(from, L::t(QStringLiteral("wa.results")), L::t(QStringLiteral("wa.cantOpen")));
        co_await telling;
    }
    co_return false;
}

QCoro::Task<bool> tellResultReady(QWidget* context, MedAppt ticket) {
    QCoro::Task<bool> sending = sendResultReady(context, ticket.PatientName, ticket.Phone, ticket.DeptId);
    if (!co_await sending) co_return false;
    QCoro::Task<> storing = ToldResults::add(ticket.Id);
    co_await storing;
    co_return true;
}

}  // namespace result_ready
