#pragma once
// The words of prescriptions that the drug catalogue and the sample clinic write, in every language.
#include <QString>
#include <QStringList>

#include "app_export.h"

namespace rx_phrases {

// The text in the language ("ar", "en" or "fr") when it is one of the known phrases of a form, dose,
// frequency or duration written in any of the three (compared folded, blanks around ignored); any
// other text, or one already in that language, as given: what a doctor typed is printed as typed.
// Any thread.
NUV_APP_EXPORT QString in(const QString& lang, const QString& text);

// The number of known phrases and one of them as its Arabic, English and French forms (tests).
NUV_APP_EXPORT int _count();
NUV_APP_EXPORT QStringList _all(int at);

}  // namespace rx_phrases
