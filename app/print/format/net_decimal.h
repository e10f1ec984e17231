#pragma once
// Exact decimal value of a double, so that .NET-style formats round the same on every machine.
#include <optional>
#include <string>

// A non-negative decimal 0.d1d2…dn × 10^point; zero is the digit "0" with point 1.
class NetDecimal {
  public:
    enum class Half { AwayFromZero, ToEven };

    struct Parts {
        std::string integer;   // without leading zeros; empty for a value below 1
        std::string fraction;  // digits after the point
    };

    // The exact value of |value| (every finite double is a finite decimal fraction).
    static NetDecimal of(double value);
    static NetDecimal fromDigits(std::string digits, int point);
    static NetDecimal zero() { return fromDigits("0", 1); }

    const std::string& digits() const { return digits_; }
    bool isZero() const;
    // Power of ten of the leading non-zero digit; 0 for zero.
    int exponent() const;

    NetDecimal shifted(int n) const { return fromDigits(digits_, point_ + n); }
    NetDecimal fixed(int decimals, Half half) const { return roundedAt(point_ + decimals, half); }
    NetDecimal significant(int count) const;  // half to even
    // With a fraction length the fraction is padded with zeros or cut to exactly that many digits.
    Parts parts(std::optional<int> fractionLength = std::nullopt) const;

  private:
    NetDecimal(std::string digits, int point) : digits_(std::move(digits)), point_(point) {}
    // Keeps the first k digits of the string.
    NetDecimal roundedAt(long k, Half half) const;

    std::string digits_;
    int point_;
};

// Inserts "," every three digits from the right.
std::string groupThousands(const std::string& digits);

// Scientific text of a decimal: the mantissa from the first non-zero digit, with mantissaDecimals
// padded or cut to that many decimals, or with trailing zeros removed when trimZeros is set.
std::string scientificText(const NetDecimal& value, char letter, int minExponentDigits,
                           std::optional<int> mantissaDecimals, bool trimZeros);
