#pragma once
// The dialogs of the users screen that the shared dialogs do not cover: the sheet of one user's
// actions, with each row under its own element key, and the new password typed twice, hidden.
#include <QCoro/QCoroTask>
#include <QWidget>
#include <optional>

#include "app_export.h"
#include "ui/pages/admin/users/user_record.h"

namespace user_sheets {

// The row the user tapped; none when the sheet was dismissed.
NUV_APP_EXPORT QCoro::Task<std::optional<user_record::Action>> actions(QWidget* context, Js user,
                                                                      QList<user_record::ActionRow> rows);
// The password typed in both hidden fields ("userNewPass", "userNewPass2"); none when cancelled or
// left empty. Two different texts are refused with "reg.passMismatch" and nothing is returned.
NUV_APP_EXPORT QCoro::Task<std::optional<QString>> newPassword(QWidget* context, QString shownName);

}  // namespace user_sheets
