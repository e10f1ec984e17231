#pragma once
// The prompt for an amount: what is typed is read by the one money reader, and a text it cannot read
// is told and asked again instead of being taken as some other amount.
#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <optional>

#include "app_export.h"
#include "ui/nav/dialogs.h"

namespace amount_prompt {

// Asks `message` under `title` until the answer is blank or reads as an amount in the interface
// language; a text that does not read is refused in an alert naming `field`, then asked again with
// the text as typed. The amount rounded to cents, 0 for a blank answer; none when cancelled or when
// `context` closed meanwhile. UI thread.
NUV_APP_EXPORT QCoro::Task<std::optional<double>> ask(QWidget* context, QString title, QString message,
                                                      QString field, dialogs::PromptOptions options);

}  // namespace amount_prompt
