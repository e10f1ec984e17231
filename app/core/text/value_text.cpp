/*
 * Turns numbers and variants into one fixed text form; valueText() sends both float types through
 * shortestDouble() so that they read alike everywhere.
 */
#include "core/text/value_text.h"

#include <charconv>
#include <cmath>
#include <string>

QString shortestDouble(double value) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // -0.0 compares equal to 0, so only the sign bit tells the two apart.
    if (value == 0) return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");
    const double mag = std::fabs(value);
    char buf[64];
    if (mag >= 1e-6 && mag < 1e21) {
        auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
        std::string s(buf, r.ptr);
        // to_chars writes 5.0 as "5"; the suffix keeps it recognisable as a real number.
        if (s.find('.') == std::string::npos) s += ".0";
        return QString::fromStdString(s);
    }
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string s(buf, r.ptr);
    // "1.5e-07" -> "1.5e-7", "1e+21" stays.
    const auto e = s.find('e');
    std::string mant = s.substr(0, e), exp = s.substr(e + 1);
    // to_chars writes a sign and at least two digits in the exponent, so exp[0] is always the
    // sign.
    const char sign = exp[0];
    std::string digits = exp.substr(1);
    while (digits.size() > 1 && digits[0] == '0') digits.erase(0, 1);
    return QString::fromStdString(mant + "e" + sign + digits);
}

QString valueText(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return {};
    switch (value.typeId()) {
        case QMetaType::QString:
            return value.toString();
        // A float is widened first, so 0.1f reads "0.10000000149011612".
        case QMetaType::Double:
        case QMetaType::Float:
            return shortestDouble(value.toDouble());
        case QMetaType::Bool:
            return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        default:
            return value.toString();
    }
}
