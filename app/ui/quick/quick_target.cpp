/*
 * Reads a department's name afresh from the session at each call.
 */
#include "ui/quick/quick_target.h"

#include "data/local/app_session.h"

QString QuickTarget::label() const {
    return isDept ? AppSession::med().deptName(deptId) : displayName;
}
