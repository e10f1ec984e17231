/*
 * Writes doubles with standard or custom format strings and reads number texts back.
 * netFormatDouble sends one-letter formats to standardNum, which rounds an exact NetDecimal and
 * adds sign, percent or currency marks around it; other formats go to netCustomNumber.
 * netParseDouble strips the sign marks and currency sign first, checks the shape of what is left,
 * and converts it without regard to the locale. NetDecimal carries no sign, so both the writing
 * and the reading side track it separately.
 */
#include "print/format/net_number_format.h"

#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "print/format/net_custom_number.h"
#include "print/format/net_decimal.h"

namespace {

using Half = NetDecimal::Half;

// Fixed decimals, half to even, optionally grouped: the body of "N", "F", "P" and "C".
std::string fixedText(const NetDecimal& value, int precision, bool grouping) {
    // Rounding comes first and parts then pads: 1234.5 at two decimals has the fraction "5", which
    // becomes "50".
    const auto parts = value.fixed(precision, Half::ToEven).parts(precision);
    std::string out = parts.integer.empty() ? "0" : parts.integer;
    if (grouping) out = groupThousands(out);
    if (precision > 0) out += '.' + parts.fraction;
    return out;
}

std::string generalText(const NetDecimal& value, char letter, int precision) {
    const NetDecimal rounded = value.significant(precision);
    const int exp = rounded.exponent();
    // The exponent is taken after rounding because a carry can raise it: 999.6 at three digits
    // becomes 1000, whose exponent 3 is no longer below the precision, so the text is "1E+03".
    if (exp < -4 || exp >= precision)
        return scientificText(rounded, letter == 'G' ? 'E' : 'e', 2, std::nullopt, true);
    auto parts = rounded.parts();
    std::string out = parts.integer.empty() ? "0" : parts.integer;
    const auto last = parts.fraction.find_last_not_of('0');
    if (last != std::string::npos) out += '.' + parts.fraction.substr(0, last + 1);
    return out;
}

QString standardNum(const QString& format, QChar letter, std::optional<int> precision, double value) {
    // signbit catches negative zero. The sign comes from the value before rounding, so -0.001 with
    // "F2" gives "-0.00".
    const bool negative = value < 0 || std::signbit(value);
    const NetDecimal dec = NetDecimal::of(value);
    const std::string minus = negative ? "-" : "";
    switch (letter.toLatin1()) {
        case 'N':
        case 'n':
            return QString::fromLatin1(minus + fixedText(dec, precision.value_or(2), true));
        case 'F':
        case 'f':
            return QString::fromLatin1(minus + fixedText(dec, precision.value_or(2), false));
        case 'P':
        case 'p':
            // Moving the decimal point by two multiplies by 100 exactly, without the rounding that
            // a double product could bring.
            return QString::fromLatin1(minus + fixedText(dec.shifted(2), precision.value_or(2), true) + " %");
        case 'C':
        case 'c': {
            const QString body = u'¤' + QString::fromLatin1(fixedText(dec, precision.value_or(2), true));
            // Parentheses stand in for the minus sign in the currency form: -5 gives "(¤5.00)".
            return negative ? u'(' + body + u')' : body;
        }
        case 'E':
        case 'e': {
            const int p = precision.value_or(6);
            // p decimals need p + 1 significant digits, and they are rounded here because
            // scientificText would merely cut. 1500 with "E2" gives "1.50E+003".
            return QString::fromLatin1(
                minus + scientificText(dec.significant(p + 1), letter.toLatin1(), 3, p, false));
        }
        case 'G':
        case 'g':
            // "G" and "G0" both mean the shortest text; netNum writes the sign itself, so minus is
            // not added.
            if (precision.value_or(0) == 0) return netNum(value);
            return QString::fromLatin1(minus +
                                       generalText(dec, letter.toLatin1() == 'G' ? 'G' : 'g', *precision));
        case 'R':
        case 'r':
            return netNum(value);
        default:
            throw NetFormatException(format);
    }
}

// A number text beyond the range of doubles reads as infinity when large and as 0 when tiny.
double beyondRange(const std::string& plain) {
    const auto e = plain.find_first_of("eE");
    const std::string mantissa = plain.substr(0, e);
    long order = 0;  // the power of ten just above the leading digit
    const auto point = mantissa.find('.');
    const std::string integer = mantissa.substr(0, point);
    const auto lead = integer.find_first_not_of('0');
    if (lead != std::string::npos) {
        order = long(integer.size() - lead);
    } else if (point != std::string::npos) {
        const auto first = mantissa.find_first_not_of('0', point + 1);
        order = first == std::string::npos ? 0 : -long(first - point - 1);
    }
    // strtol saturates on a huge exponent, and the clamp keeps the addition to order from
    // overflowing a long.
    if (e != std::string::npos)
        order += std::clamp(std::strtol(plain.c_str() + e + 1, nullptr, 10), -100000L, 100000L);
    return order > 0 ? HUGE_VAL : 0.0;
}

}  // namespace

QString netFormatDouble(const QString& format, double value) {
    // Non-finite values must leave here, since netCustomNumber requires a finite value and
    // NetDecimal would turn them into zero.
    if (format.isEmpty() || !std::isfinite(value)) return netNum(value);
    // One ASCII letter and at most two digits is a standard format; anything else is custom.
    const auto isAsciiDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    const QChar letter = format[0];
    // The length limit makes "N2" standard, while "N123" with three digits is treated as a custom
    // format.
    const bool standard = format.size() <= 3 &&
                          ((letter >= u'A' && letter <= u'Z') || (letter >= u'a' && letter <= u'z')) &&
                          std::all_of(format.begin() + 1, format.end(), isAsciiDigit);
    if (!standard) return netCustomNumber(format, value);
    const std::optional<int> precision =
        format.size() == 1 ? std::nullopt : std::optional<int>(format.mid(1).toInt());
    return standardNum(format, letter, precision, value);
}

std::optional<double> netParseDouble(const QString& text) {
    QString s = text.trimmed();
    if (s.isEmpty()) return std::nullopt;
    bool negative = false;
    if (s.size() >= 2 && s.startsWith(u'(') && s.endsWith(u')')) {
        negative = true;
        s = s.mid(1, s.size() - 2).trimmed();
    }
    s = s.remove(u'¤').trimmed();
    // A trailing sign is removed before the leading one is looked for, and each trim allows spaces
    // between sign and digits, as in "5 -".
    if (s.endsWith(u'-') || s.endsWith(u'+')) {
        negative ^= s.endsWith(u'-');
        s = s.left(s.size() - 1).trimmed();
    }
    if (s.startsWith(u'-') || s.startsWith(u'+')) {
        negative ^= s.startsWith(u'-');
        s = s.mid(1).trimmed();
    }
    // Every group is optional so that "5", "5." and ".5" all match, which also lets through "."
    // and "e5"; the checks around it refuse those. Commas may stand anywhere after the first
    // integer digit, whatever the group size.
    static const QRegularExpression number(QStringLiteral("^(\\d[\\d,]*)?(\\.\\d*)?([eE][+-]?\\d+)?$"));
    if (s.isEmpty() || s == u"." || !number.match(s).hasMatch()) return std::nullopt;
    const qsizetype e = s.indexOf(u'e', 0, Qt::CaseInsensitive);
    const QString mantissa = e < 0 ? s : s.left(e);
    if (!std::any_of(mantissa.begin(), mantissa.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    // The commas must go before from_chars, which would stop at the first one and fail the
    // full-length check below.
    const std::string plain = s.remove(u',').toStdString();
    double value = 0;
    const auto r = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (r.ec == std::errc::result_out_of_range) {
        value = beyondRange(plain);
    } else if (r.ec != std::errc() || r.ptr != plain.data() + plain.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}
