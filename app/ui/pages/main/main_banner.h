#pragma once
// The banner at the top of both homes: why the account does not work in full yet, and the next step.
#include <QString>
#include <QStringList>
#include <optional>

#include "app_export.h"
#include "data/records/med_clinic_parts.h"

struct NUV_APP_EXPORT Banner {
    QString text;
    QStringList actions;   // "register", "exitDemo", "checkReg", "editReg", "apply"
    bool demo = false;     // tinted with the accent
    bool refused = false;  // tinted crimson; otherwise amber
};

namespace main_banner {
// Computed from the session flags and the essentials on every build; none for a working account.
NUV_APP_EXPORT std::optional<Banner> now();
NUV_APP_EXPORT QString doctorLine(const MedDoctor& doctor);
// The label key of an action's button and whether it is filled.
NUV_APP_EXPORT QString buttonKey(const QString& action);
NUV_APP_EXPORT bool buttonFilled(const QString& action);
}  // namespace main_banner
