#pragma once
// The one rule for reading typed numbers: Arabic-Indic or Persian digits and either decimal
// separator are accepted wherever a number is typed.
#include <QString>

#include "app_export.h"

class NUV_APP_EXPORT NumText {
  public:
    // Trimmed; digits of every script as ASCII; ",", "." and U+066B as "."; "-" kept; all else
    // dropped. Null or blank gives the empty text.
    static QString normalize(const QString& text);
    // The normalised text as a decimal number; 0 when it does not read as one. Never throws.
    static double parse(const QString& text);
};

class NUV_APP_EXPORT NumTextLite {
  public:
    // Only the digits, Arabic-Indic and Persian ones as ASCII (for digit-only searches).
    static QString digits(const QString& text);
};
