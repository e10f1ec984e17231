/*
 * Refuses white space at the edges instead of trimming it silently.
 */
#include "core/rules/account_password.h"

namespace account_password {

bool valid(const QString& password) {
    const QString trimmed = password.trimmed();
    return trimmed.size() >= 6 && trimmed == password;
}

}  // namespace account_password
