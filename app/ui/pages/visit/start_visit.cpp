/*
 * Reads the arguments and takes one of two routes: through the appointment's call-in, or straight
 * to the patient's visit. Each route first reads its record from the store, then checks both the
 * record and the context before any screen is opened.
 */
#include "ui/pages/visit/start_visit.h"

#include <QPointer>
#include <optional>

#include "data/store/med_store.h"
#include "ui/pages/appointments/call_in.h"
#include "ui/pages/visit/open_visit.h"

namespace visit_start {

QCoro::Task<bool> startVisit(QWidget* context, QVariantMap args) {
    QPointer<QWidget> self(context);
    const QString apptId = args.value(QStringLiteral("apptId")).toString();
    // A call-in without an appointment id takes the patient route below.
    if (args.value(QStringLiteral("callIn")).toBool() && !apptId.isEmpty()) {
        QCoro::Task<std::optional<MedAppt>> reading = MedStore::getAppt(apptId);
        const std::optional<MedAppt> appt = co_await reading;
        if (!appt || !self) co_return false;
        // The call-in comes back here without "callIn" once the appointment is saved.
        QCoro::Task<> calling = appointments_page::callInAndVisit(self, *appt);
        co_await calling;
        co_return true;
    }
    QCoro::Task<std::optional<MedPatient>> getting =
        MedStore::get(args.value(QStringLiteral("patientId")).toString());
    const std::optional<MedPatient> patient = co_await getting;
    if (!patient || !self) co_return false;
    const QString visitId = args.value(QStringLiteral("visitId")).toString();
    // An empty id must become nullopt: openVisit tests only whether an id is present, so an empty
    // string would count as one.
    QCoro::Task<> opening = open_visit::openVisit(
        self, *patient, visitId.isEmpty() ? std::nullopt : std::optional<QString>(visitId));
    co_await opening;
    co_return true;
}

}  // namespace visit_start
