#pragma once
// What the materials screens say of one material: its detail line on the list, and the object the
// server stores.
#include <QString>

#include "app_export.h"
#include "data/records/med_clinic_parts.h"

namespace material_text {

// A compound's components and base joined by " + "; an item's strength, form and usual course
// (dose, frequency, duration joined by " — ") joined by " · ", blanks left out.
NUV_APP_EXPORT QString detail(const MedMaterial& m);

// The saved form: every text trimmed; a compound keeps its named components and its base and no
// strength, an item no components and no base.
NUV_APP_EXPORT OJson payload(const MedMaterial& m);

}  // namespace material_text
