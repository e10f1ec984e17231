#pragma once
// The parts the book's day lists share (the embedded desk queue and the narrow day list): the
// department filter chips, the status legend over the shown appointments, the rows and the queue's
// card.
#include <QList>
#include <QWidget>
#include <functional>

#include "app_export.h"
#include "data/records/med_appt.h"

class AppointmentsPage;
class QVBoxLayout;

namespace book_lists {

// The "All" chip and one chip per clinic department that holds an appointment of the day (its own
// department, else its doctor's; cancelled ones count) or is the filter; null when none qualifies.
NUV_APP_EXPORT QWidget* deptChips(AppointmentsPage& page);
// Done, with doctor, waiting and booked with their counts; read aloud as the queue summary.
NUV_APP_EXPORT QWidget* statusLegend(const QList<MedAppt>& shown);
// The page's row for the appointment: its action sheet on a tap, the arrival chip when the user may
// book and move it and it is a booking that is not a referral.
NUV_APP_EXPORT QWidget* row(AppointmentsPage& page, const MedAppt& appt, bool last);
// The "queue now" card ("apQueueCard") over rows that `fillRows` lays in a tight column, its line
// counting who in `queue` is with the doctor and who waits.
NUV_APP_EXPORT QWidget* queueCard(const QList<MedAppt>& queue,
                                  const std::function<void(QVBoxLayout*)>& fillRows);

}  // namespace book_lists
