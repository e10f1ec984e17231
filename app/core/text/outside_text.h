#pragma once
// Texts that come from outside (a server's reply, a parser's complaint about one), cut to a short
// length before they are shown, described, logged or kept: a hostile reply must not make every
// later step work through megabytes.
#include <QString>
#include <string>

#include "app_export.h"

namespace outside_text {

inline constexpr qsizetype maxChars = 300;

// The first maxChars UTF-16 units of the text (a surrogate pair is never split).
NUV_APP_EXPORT QString cut(const QString& text);
// The first maxChars bytes of UTF-8 text, ending on a whole character.
NUV_APP_EXPORT std::string cut(const std::string& text);
// cut(QString) of UTF-8 text; only its first characters are converted.
NUV_APP_EXPORT QString cutUtf8(const std::string& text);

}  // namespace outside_text
