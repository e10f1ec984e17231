#pragma once
// The one way names typed by people (allergies, drugs, searches) are made comparable.
#include <QString>

#include "app_export.h"

namespace name_fold {

// The text with letter case folded, accents and other combining marks removed after canonical
// decomposition (so "Pénicilline" reads "penicilline" and Arabic harakat go), the tatweel dropped,
// and the Arabic letters people write either way taken as one: the alef forms as the bare alef,
// taa marbuta as haa, alef maqsura as yaa. Only for comparing: never shown or stored. Any thread.
NUV_APP_EXPORT QString fold(const QString& text);

}  // namespace name_fold
