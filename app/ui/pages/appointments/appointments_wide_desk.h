#pragma once
// The book from 1000 px on: the reception desk. A band with the day's navigation, the day/week
// switch, booking and walk-in, one chip per booking target and the status legend; under it the day
// or week grid beside the side panel.
#include <QList>
#include <QWidget>

#include "app_export.h"
#include "data/records/med_appt.h"

class AppointmentsPage;

namespace appointments_wide_desk {

// The whole layout, from the page's state; rebuilt by the page on every change.
NUV_APP_EXPORT QWidget* build(AppointmentsPage& page);
// The band's legend over the day's live appointments: booked, waiting, with doctor, done, no-show.
NUV_APP_EXPORT QWidget* legendOnBand(const QList<MedAppt>& live);

}  // namespace appointments_wide_desk
