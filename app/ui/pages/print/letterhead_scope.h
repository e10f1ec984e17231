#pragma once
// Builds one document with a given letterhead in place of the session's, for exactly as long as the
// synchronous build takes: nothing can run in between, so no other print carries it and a reload of
// the session's essentials is never overwritten.
#include <QString>
#include <functional>

#include "app_export.h"
#include "data/records/med_clinic_parts.h"

namespace print_letterhead {

NUV_APP_EXPORT QString buildWith(const MedLetterhead& letterhead, const std::function<QString()>& build);

}  // namespace print_letterhead
