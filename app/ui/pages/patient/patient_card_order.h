#pragma once
// Which fold cards the patient editor shows, and in which order, for the signed-in user and the file.
#include <QStringList>

#include "app_export.h"

struct NUV_APP_EXPORT PatientCardFacts {
    bool medical = true;  // the access is not "personal"
    bool staff = false;
    bool stored = false;
    bool insuranceOn = false;
    bool hasRoles = false;
    bool hasDepts = false;
    bool hasTickets = false;
    bool hasLabs = false;
};

namespace patient_card_order {

// The card keys, top to bottom.
NUV_APP_EXPORT QStringList keys(const PatientCardFacts& facts);

}  // namespace patient_card_order
