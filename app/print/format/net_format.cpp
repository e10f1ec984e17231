/*
 * Supplies the number text and rounding that the formats fall back on. netNum takes the shortest
 * digits from to_chars and lays them out through NetDecimal, while the rounding helpers work on
 * doubles directly.
 */
#include "print/format/net_format.h"

#include <charconv>
#include <cmath>
#include <string>

#include "print/format/net_decimal.h"

NetFormatException::NetFormatException(const QString& format)
    : std::runtime_error(("Input string was not in a correct format: \"" + format + "\"").toStdString()),
      format_(format) {}

QString netNum(double value) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Handled apart because a comparison with zero does not see the sign of negative zero.
    if (value == 0) return std::signbit(value) ? QStringLiteral("-0") : QStringLiteral("0");
    char buf[64];
    const auto end =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific).ptr;
    // "d.ddde±xx": the shortest digits and the power of ten of the first one.
    const std::string text(buf, end);
    const auto e = text.find('e');
    std::string digits = text.substr(0, e);
    // Removes the point after the first digit; a one-digit mantissa such as in "3e-01" has none.
    if (digits.size() > 1) digits.erase(1, 1);
    const int exp = std::stoi(text.substr(e + 1));
    const NetDecimal dec = NetDecimal::fromDigits(digits, exp + 1);
    std::string out = value < 0 ? "-" : "";
    // Powers from -5 to 14 are written out, so 0.00001 stays plain while 0.000001 becomes "1E-06".
    if (exp < -5 || exp > 14) {
        out += scientificText(dec, 'E', 2, std::nullopt, true);
    } else {
        const auto parts = dec.parts();
        out += parts.integer.empty() ? "0" : parts.integer;
        if (!parts.fraction.empty()) out += '.' + parts.fraction;
    }
    return QString::fromLatin1(out);
}

double netRoundEven(double value) {
    const double f = std::floor(value);
    const double rest = value - f;
    // floor also works below zero: for -2.5 it gives -3, which is odd, so the half goes up to -2.
    if (rest > 0.5 || (rest == 0.5 && std::fmod(f, 2) != 0)) return f + 1;
    return f;
}

// The half is judged after scaling: 0.125 at two decimals becomes 12.5, then 12, and returns 0.12.
// A negative count leaves the factor at 1.
double netRound(int decimals, double value) {
    double factor = 1;
    for (int i = 0; i < decimals; ++i) factor *= 10;
    return netRoundEven(value * factor) / factor;
}
