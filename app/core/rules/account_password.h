#pragma once
// The rule a new account password meets before it is sent: the same for registration and for an
// account the administrator adds.
#include <QString>

#include "app_export.h"

namespace account_password {

// At least 6 code units, with no white space at the start or the end.
NUV_APP_EXPORT bool valid(const QString& password);

}  // namespace account_password
