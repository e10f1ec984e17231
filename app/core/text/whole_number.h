#pragma once
// Whole numbers read from values that may lie past the range of the type they go into. A server may
// send 1e300, 2^64 or a number that overflows to infinity; converting such a value with a cast is
// undefined behaviour, so these give none instead and the reader takes the field's default.
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <type_traits>
#include <utility>

namespace whole_number {

// The integer as Int, or none when it lies outside Int's range.
template <class Int, class From>
std::optional<Int> fit(From value) {
    static_assert(std::is_integral_v<Int> && std::is_integral_v<From>);
    if (!std::in_range<Int>(value)) return std::nullopt;
    return static_cast<Int>(value);
}

// The real truncated toward zero, or none for NaN, the infinities and values past Int's range.
template <class Int = long long>
std::optional<Int> ofReal(double value) {
    static_assert(std::is_integral_v<Int> && std::is_signed_v<Int>);
    if (!std::isfinite(value)) return std::nullopt;
    const double t = std::trunc(value);
    // The range of a signed type is [-2^(n-1), 2^(n-1)), and both bounds are exact doubles.
    constexpr double low = static_cast<double>(std::numeric_limits<Int>::min());
    if (t < low || t >= -low) return std::nullopt;
    return static_cast<Int>(t);
}

// A JSON number truncated toward zero, or none for another kind or a value past Int's range.
template <class Int = long long>
std::optional<Int> ofJson(const nlohmann::ordered_json& value) {
    if (value.is_number_unsigned()) return fit<Int>(value.get<unsigned long long>());
    if (value.is_number_integer()) return fit<Int>(value.get<long long>());
    if (value.is_number_float()) return ofReal<Int>(value.get<double>());
    return std::nullopt;
}

}  // namespace whole_number
