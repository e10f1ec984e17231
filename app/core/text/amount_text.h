#pragma once
// Strict reading of a typed amount: what is refused here is never guessed at.
#include <QString>
#include <optional>

#include "app_export.h"

class NUV_APP_EXPORT AmountText {
  public:
    // The typed number, or none when the text is blank or is not a plain decimal: letters ("12 kg"),
    // inner blanks, a second separator or a comma before exactly three digits ("1,500", which reads
    // as a thousands grouping) are refused. Digits of every script and ".", "," or U+066B as the
    // separator are accepted; a leading "-" is kept for the caller's range check.
    static std::optional<double> read(const QString& text);
};
