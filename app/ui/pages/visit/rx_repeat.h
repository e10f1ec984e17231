#pragma once
// Repeating an earlier prescription on a visit screen: which of its lines join the prescription.
#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>

#include "app_export.h"
#include "data/records/med_visit.h"

class QWidget;

namespace rx_repeat {

enum class Present { kept, skipped };

// The lines of `earlier` to append, in order, each one past the allergy question (with the class
// tags of the catalogue drug of its exact name). With `Present::skipped` a line whose drug and
// strength are already in `present`, or were taken before it, is left out without a question.
// Stops with what it has once `over` is gone. UI thread.
NUV_APP_EXPORT QCoro::Task<QList<MedRxLine>> linesToAdd(QWidget* over, QList<MedRxLine> earlier,
                                                        QStringList allergies, QList<MedRxLine> present,
                                                        Present presentLines);

}  // namespace rx_repeat
