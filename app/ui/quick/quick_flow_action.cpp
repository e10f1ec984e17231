/*
 * Starts a quick flow by its name in a map of arguments. run looks the name up in the table, reads
 * the patient from the store if an id is given, and awaits the flow.
 */
#include "ui/quick/quick_flow_action.h"

#include <QPointer>

#include "data/store/med_store.h"
#include "ui/quick/quick_flows.h"

namespace quick_flow_action {

// The table is built on first use and never changes, so run may hold an iterator into it across
// its waits. Both entries drop their flow's own result to fit one Flow type.
const QHash<QString, Flow>& flows() {
    static const QHash<QString, Flow> table{
        {QStringLiteral("book"),
         [](QWidget* context, std::optional<MedPatient> patient) -> QCoro::Task<> {
             QCoro::Task<std::optional<MedAppt>> booking =
                 quick_flows::quickBook(context, std::move(patient));
             co_await booking;
         }},
        {QStringLiteral("walkIn"),
         [](QWidget* context, std::optional<MedPatient> patient) -> QCoro::Task<> {
             QCoro::Task<std::optional<quick_flows::WalkInDone>> admitting =
                 quick_flows::quickWalkIn(context, std::move(patient));
             co_await admitting;
         }},
    };
    return table;
}

QCoro::Task<bool> run(QWidget* context, QVariantMap args) {
    QPointer<QWidget> from(context);
    const auto flow = flows().constFind(args.value(QStringLiteral("flow")).toString());
    if (flow == flows().constEnd()) co_return false;
    std::optional<MedPatient> patient;
    const QString patientId = args.value(QStringLiteral("patientId")).toString();
    if (!patientId.isEmpty()) {
        QCoro::Task<std::optional<MedPatient>> reading = MedStore::get(patientId);
        patient = co_await reading;
        // The widget may have been destroyed during the read.
        if (!patient || !from) co_return false;
    }
    QCoro::Task<> running = (*flow)(from, std::move(patient));
    co_await running;
    // True means the flow ran to its end, even if nothing was booked.
    co_return true;
}

}  // namespace quick_flow_action
