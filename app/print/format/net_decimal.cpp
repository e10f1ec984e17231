/*
 * Holds the magnitude of a double as a digit string and a decimal point position, so that rounding
 * looks at true decimal digits and not at binary approximations. Values enter through of or
 * fromDigits, are rounded or shifted into new objects, and leave as parts or as scientific text.
 * The sign is lost on entry, so callers must keep it themselves. Rounding must come before the
 * text helpers, because those only pad or cut digits.
 */
#include "print/format/net_decimal.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

// Zero and non-finite values all become zero, so a caller that must tell infinity or NaN apart has
// to check first.
NetDecimal NetDecimal::of(double value) {
    if (value == 0 || !std::isfinite(value)) return zero();
    const double mag = std::fabs(value);
    const auto bits = std::bit_cast<std::uint64_t>(mag);
    // The sign bit is already cleared by fabs, so the shift leaves just the exponent field.
    const int biased = int(bits >> 52);
    std::uint64_t m = bits & ((std::uint64_t(1) << 52) - 1);
    int e = biased == 0 ? -1074 : biased - 1075;
    if (biased != 0) m |= std::uint64_t(1) << 52;
    // Each halving of m drops one needless decimal. For 0.5 the loop ends at m = 1 and e = -1, so
    // one decimal is enough to write it exactly.
    while ((m & 1) == 0 && e < 0) {
        m >>= 1;
        ++e;
    }
    // With m odd, m × 2^e has exactly −e decimals, so fixed notation at that precision is exact.
    char buf[1500];
    // The longest text is the smallest subnormal with 1074 decimals, which fits the buffer, so the
    // error code is not examined.
    const auto end = std::to_chars(buf, buf + sizeof buf, mag, std::chars_format::fixed, e < 0 ? -e : 0).ptr;
    std::string digits;
    digits.reserve(end - buf);
    int point = 0;
    bool seenPoint = false;
    for (const char* p = buf; p != end; ++p) {
        if (*p == '.') {
            seenPoint = true;
            continue;
        }
        digits += *p;
        if (!seenPoint) ++point;
    }
    return fromDigits(std::move(digits), point);
}

// Keeps the class invariant: no zeros at either end, and a single "0" with point 1 for zero.
// Dropping a leading zero lowers point by one; trailing zeros do not affect it. "0050" with point
// 2 becomes "5" with point 0, which is 0.5.
NetDecimal NetDecimal::fromDigits(std::string digits, int point) {
    std::size_t lead = 0;
    while (lead < digits.size() && digits[lead] == '0') ++lead;
    if (lead == digits.size()) return NetDecimal("0", 1);
    std::size_t end = digits.size();
    while (end > lead + 1 && digits[end - 1] == '0') --end;
    return NetDecimal(digits.substr(lead, end - lead), point - int(lead));
}

bool NetDecimal::isZero() const {
    return digits_ == "0";
}

int NetDecimal::exponent() const {
    return isZero() ? 0 : point_ - 1;
}

NetDecimal NetDecimal::significant(int count) const {
    if (isZero()) return *this;
    return roundedAt(count, Half::ToEven);
}

NetDecimal NetDecimal::roundedAt(long k, Half half) const {
    const long len = long(digits_.size());
    if (k >= len) return *this;
    // The first dropped place lies above the leading digit, so the value is below a tenth of the
    // last kept unit and cannot round up.
    if (k < 0) return zero();
    const char c = digits_[k];
    bool up = c > '5';
    if (c == '5') {
        // A nonzero digit after the 5 puts the value above the half, whatever the rounding mode.
        // With an exact half to even, 2.5 stays 2 and 3.5 becomes 4.
        const bool tail = digits_.find_first_not_of('0', k + 1) != std::string::npos;
        const int before = k > 0 ? digits_[k - 1] - '0' : 0;
        up = tail || half == Half::AwayFromZero || before % 2 == 1;
    }
    // No digit is kept, so the result is either zero or one unit of the place just above: 0.6 at
    // no decimals becomes 1.
    if (k == 0) return up ? NetDecimal("1", point_ + 1) : zero();
    std::string kept = digits_.substr(0, k);
    int point = point_;
    if (up) {
        long i = k - 1;
        while (i >= 0 && kept[i] == '9') kept[i--] = '0';
        if (i >= 0) {
            ++kept[i];
        } else {
            // All kept digits were nines. 9.96 at one decimal keeps "99", turns it into "00" and
            // then "100" with point 2, which is 10.
            kept.insert(kept.begin(), '1');
            ++point;
        }
    }
    return fromDigits(std::move(kept), point);
}

NetDecimal::Parts NetDecimal::parts(std::optional<int> fractionLength) const {
    Parts out;
    const int len = int(digits_.size());
    if (point_ > 0) {
        if (point_ >= len) {
            out.integer = digits_ + std::string(point_ - len, '0');
        } else {
            out.integer = digits_.substr(0, point_);
            out.fraction = digits_.substr(point_);
        }
    } else {
        out.fraction = std::string(-point_, '0') + digits_;
    }
    const auto lead = out.integer.find_first_not_of('0');
    // For zero this removes the lone "0" too, so callers must supply their own "0" for an empty
    // integer part.
    out.integer.erase(0, lead == std::string::npos ? out.integer.size() : lead);
    if (fractionLength) out.fraction.resize(std::max(0, *fractionLength), '0');
    return out;
}

std::string groupThousands(const std::string& digits) {
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A comma goes in where the digits still to come are a multiple of three: "1234567"
        // becomes "1,234,567".
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string scientificText(const NetDecimal& value, char letter, int minExponentDigits,
                           std::optional<int> mantissaDecimals, bool trimZeros) {
    std::string mantissa = value.digits();
    // One digit stands before the point, hence the plus 1. Cutting does not round, so the value
    // should already be rounded to that many significant digits.
    if (mantissaDecimals) mantissa.resize(std::max(0, *mantissaDecimals) + 1, '0');
    if (trimZeros) {
        const auto last = mantissa.find_last_not_of('0');
        mantissa.erase(last == std::string::npos ? 0 : last + 1);
        if (mantissa.empty()) mantissa = "0";
    }
    std::string out(1, mantissa[0]);
    if (mantissa.size() > 1) out += '.' + mantissa.substr(1);
    const int exp = value.exponent();
    std::string expDigits = std::to_string(std::abs(exp));
    if (int(expDigits.size()) < minExponentDigits)
        expDigits.insert(0, minExponentDigits - expDigits.size(), '0');
    out += letter;
    out += exp < 0 ? '-' : '+';
    return out + expDigits;
}
