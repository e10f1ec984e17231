#pragma once
// The sheet that picks the departments a patient is sent to, the note for them and, for service
// departments, who gets the result. UI thread.
#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <QWidget>
#include <optional>

#include "app_export.h"

struct NUV_APP_EXPORT SendChoice {
    QSet<QString> depts;  // department ids
    QString note;         // as typed
    int receiver = 0;     // 0 nobody, i the i-th clinic doctor
};

namespace send_sheet {

// The choice when the sheet closes through its send button with at least one department ticked;
// nothing for cancel or a dismissal. `askReceiver`: the result receiver may be picked (no sender).
NUV_APP_EXPORT QCoro::Task<std::optional<SendChoice>> ask(QWidget* context, QString patientName,
                                                          bool askReceiver);

}  // namespace send_sheet
