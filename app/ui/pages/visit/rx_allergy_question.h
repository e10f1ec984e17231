#pragma once
// The allergy question asked before a drug joins a prescription, on both visit screens.
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include "app_export.h"
#include "ui/pages/visit/visit_rx.h"

class QWidget;

namespace rx_allergy_question {

// True when the drug (its checked name and class tags) hits none of the allergy texts, or the
// doctor adds it anyway; "cancel" or a dismissal refuses. `shownName` is the drug the question
// names. UI thread; `over` is the screen the question sits on.
NUV_APP_EXPORT QCoro::Task<bool> allows(QWidget* over, visit_rx::Addition adding, QStringList allergies,
                                        QString shownName);

}  // namespace rx_allergy_question
