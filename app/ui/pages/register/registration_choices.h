#pragma once
// The fixed lists behind the registration form's two pickers, and how a stored registration finds
// its place in them again.
#include <QString>
#include <QStringList>

#include "app_export.h"

struct OnboardState;

namespace registration_choices {
// The specialties' localisation keys, in the picker's order.
NUV_APP_EXPORT const QStringList& specialtyKeys();
// The country codes, in the picker's order.
NUV_APP_EXPORT const QStringList& countryCodes();
// The specialties and countries as the pickers show them in the current language.
NUV_APP_EXPORT QStringList specialtyTexts();
NUV_APP_EXPORT QStringList countryTexts();
// "cty." + code in the current language, then " (", the code and ")"; the code alone without text.
NUV_APP_EXPORT QString countryName(const QString& code);
// The record's specialty: by the key it was chosen by; for a record without one, the first
// specialty whose text in any of the three languages is the record's text; else the first.
NUV_APP_EXPORT int specialtyOf(const OnboardState& record);
// The record's country position; 0 when its code is not listed.
NUV_APP_EXPORT int countryOf(const OnboardState& record);
}  // namespace registration_choices
