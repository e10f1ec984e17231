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
    // Whether the text is blank or reads whole as one number: blanks around, an optional leading
    // sign, digits of every script with at most one decimal separator ("," "." U+066B) and Arabic
    // thousands marks; a lone sign or separator counts as blank. "7x2", "12 abc", "abc" or "1.2.3"
    // are not numbers: a field refuses them rather than keep the digits they hold.
    static bool isNumberOrBlank(const QString& text);
};

class NUV_APP_EXPORT NumTextLite {
  public:
    // Only the digits, Arabic-Indic and Persian ones as ASCII (for digit-only searches).
    static QString digits(const QString& text);
};
