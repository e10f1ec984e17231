#pragma once
// A booking target of the book and the quick flows: a doctor, or a service department.
#include <QString>

#include "app_export.h"

struct NUV_APP_EXPORT QuickTarget {
    QString userName;  // empty for a department
    QString displayName;
    QString deptId;  // a doctor's single clinic department, or empty
    bool isDept = false;

    // The display name, or for a department target the department's name in the session's essentials.
    QString label() const;
};
