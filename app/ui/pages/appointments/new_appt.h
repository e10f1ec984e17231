#pragma once
// The new-appointment and walk-in dialog: who, the department, the doctor and, for a booking, the
// time and the kind, asked one small dialog after another. UI thread.
#include <QCoro/QCoroTask>
#include <QDate>
#include <QString>
#include <QWidget>
#include <optional>

#include "app_export.h"
#include "data/records/med_appt.h"
#include "ui/quick/quick_pick.h"

namespace new_appt {

// A registered patient found by the typed text, or the typed name with a phone asked for it; nothing
// when the user backs out or `context` is gone.
NUV_APP_EXPORT QCoro::Task<std::optional<QuickPick>> pickWho(QWidget* context, QString title);

// Asks the chain and saves the appointment with its outbox entry, then counts and starts a sync: a
// walk-in waits from now, a booking is on `day` at the typed time. Nothing when a question was
// dismissed or `context` went away. A time that does not read is refused with a message and asked
// again. Store failures reach the caller.
NUV_APP_EXPORT QCoro::Task<std::optional<MedAppt>> ask(QWidget* context, bool walkIn, QDate day);

}  // namespace new_appt
