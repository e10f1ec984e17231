#pragma once
// Shared pieces of the .NET-style formats of print designs: the error of an unsupported format,
// the shortest round-trip number text and rounding half to even. Invariant culture only.
#include <QString>
#include <stdexcept>

#include "app_export.h"

class NUV_APP_EXPORT NetFormatException : public std::runtime_error {
  public:
    explicit NetFormatException(const QString& format);
    const QString& format() const { return format_; }

  private:
    QString format_;
};

// Shortest text that reads back as the same double: "210", "0.30000000000000004", "1E-06", "1E+15".
NUV_APP_EXPORT QString netNum(double value);

// value rounded half to even at that many decimals.
NUV_APP_EXPORT double netRound(int decimals, double value);

// value rounded to a whole number, half to even.
NUV_APP_EXPORT double netRoundEven(double value);
