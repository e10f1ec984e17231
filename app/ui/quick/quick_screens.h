#pragma once
// The screens the quick flows open, made by the screens' own folder (ui/pages/quick), so that the
// flows here reach them without seeing their widgets. Each returns a new page for the flow to push;
// UI thread.
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

#include "app_export.h"
#include "data/records/med_appt.h"
#include "data/records/med_patient.h"
#include "ui/quick/quick_pay.h"
#include "ui/quick/quick_pick.h"

namespace quick_screens {

// The flow's next step for a pick: a valid value closes the pick page with it; an invalid one (its
// screen was left unfinished) keeps the page open for another choice.
using OnPicked = std::function<QCoro::Task<QVariant>(QWidget* context, QuickPick pick)>;

// Finding or adding a patient, titled `title`.
NUV_APP_EXPORT QWidget* pick(QString title, OnPicked onPicked);
// The booking grid for the picked patient; its result reads with `bookedOf`.
NUV_APP_EXPORT QWidget* book(QuickPick pick);
// The appointment a booking page closed with, or none when it was left.
NUV_APP_EXPORT std::optional<MedAppt> bookedOf(const QVariant& result);
// The clinic's debtors; it closes with a QuickPaid when money was taken.
NUV_APP_EXPORT QWidget* debtors();
// Sending the patient to a department.
NUV_APP_EXPORT QWidget* refer(MedPatient patient);
// The pay sheet's body for the patient's open debts; `onDone` receives what was taken, or none.
NUV_APP_EXPORT QWidget* paySheet(MedPatient patient, QList<quick_pay::Owe> owed,
                                 std::function<void(std::optional<QuickPayTaken>)> onDone);
// The print screen of the bill of the visit or ticket `id`.
NUV_APP_EXPORT QWidget* invoicePrint(const QString& id);

}  // namespace quick_screens
