/*
 * Pins down the exact text netFormatDouble writes and the values netParseDouble reads back, with
 * tables of cases. Standard formats (a letter and at most two digits) and custom patterns have
 * separate suites, because they round differently: 0.125 gives 0.12 under N2 but 0.13 under 0.00.
 * Single tests cover what a table of format, value and text can't hold: values that are not
 * finite, refused formats and a foreign default locale. The last test chains the two functions, so
 * a change to either one's syntax has to suit the other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QLocale>

#include "print/format/net_number_format.h"

namespace {

// The strings are UTF-8 bytes, since some cases hold ¤ or ‰, so they have to be decoded with
// fromUtf8 before they are compared.
struct FormatCase {
    const char* format;
    double value;
    const char* text;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FormatCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << '"' << c.format << "\" " << netNum(c.value).toStdString();
}

class StandardNumberFormat : public testing::TestWithParam<FormatCase> {};

// Compares the whole text, so the sign of a rounded zero, trailing zeros and the case of the
// exponent letter all count.
TEST_P(StandardNumberFormat, WritesInvariantText) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(netFormatDouble(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Table, StandardNumberFormat,
    testing::Values(
        // N: grouped, half to even on the exact value
        FormatCase{"N", 1234.5, "1,234.50"}, FormatCase{"N0", 2.5, "2"}, FormatCase{"N0", 3.5, "4"},
        FormatCase{"N2", 0.125, "0.12"}, FormatCase{"N2", 2.675, "2.67"}, FormatCase{"N", -0.001, "-0.00"},
        FormatCase{"N0", 1234567.5, "1,234,568"}, FormatCase{"n3", 999.9995, "1,000.000"},
        FormatCase{"N1", 0.25, "0.2"}, FormatCase{"N1", 0.75, "0.8"}, FormatCase{"N1", 999.96, "1,000.0"},
        FormatCase{"N0", 0.4, "0"},
        // F: no grouping
        FormatCase{"F1", -0.04, "-0.0"}, FormatCase{"F", 1234.5, "1234.50"}, FormatCase{"F0", 0.5, "0"},
        FormatCase{"f0", 1.5, "2"}, FormatCase{"F3", 1e21, "1000000000000000000000.000"},
        FormatCase{"F2", 5e-324, "0.00"}, FormatCase{"F", -0.0, "-0.00"},
        // P: times 100, then a blank and "%"
        FormatCase{"P1", 0.1234, "12.3 %"}, FormatCase{"P0", 0.125, "12 %"},
        FormatCase{"p", -0.5, "-50.00 %"}, FormatCase{"P", 12.3456, "1,234.56 %"},
        // C: currency sign, parentheses for negatives
        FormatCase{"C", -1234.5, "(¤1,234.50)"}, FormatCase{"C", 1234.5, "¤1,234.50"},
        FormatCase{"c0", 1234.5, "¤1,234"}, FormatCase{"C3", 0, "¤0.000"},
        // E: precision + 1 significant digits, three exponent digits
        FormatCase{"E", 1234.5678, "1.234568E+003"}, FormatCase{"e2", 0.000123, "1.23e-004"},
        FormatCase{"E", 0, "0.000000E+000"}, FormatCase{"E0", 15, "2E+001"},
        FormatCase{"E2", -9.999, "-1.00E+001"}, FormatCase{"E1", 1e300, "1.0E+300"},
        // G: significant digits, scientific outside [1e-5, 10^precision)
        FormatCase{"G3", 12345, "1.23E+04"}, FormatCase{"g3", 12345, "1.23e+04"},
        FormatCase{"G3", 0.5, "0.5"}, FormatCase{"G2", -0.000012345, "-1.2E-05"}, FormatCase{"G", 0.1, "0.1"},
        FormatCase{"G5", 123.456, "123.46"}, FormatCase{"G4", 0.0001234, "0.0001234"},
        FormatCase{"G2", 100, "1E+02"}, FormatCase{"G1", 2.5, "2"}, FormatCase{"G0", 0.1, "0.1"},
        FormatCase{"G3", 100, "100"},
        // R: shortest round trip
        FormatCase{"R", 1e21, "1E+21"}, FormatCase{"r", 0.1 + 0.2, "0.30000000000000004"},
        FormatCase{"R5", 279.4, "279.4"}, FormatCase{"", 210, "210"}));

class CustomNumberFormat : public testing::TestWithParam<FormatCase> {};

// Makes the same call as the standard suite; the shape of the format string alone decides which
// rules apply.
TEST_P(CustomNumberFormat, WritesInvariantText) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(netFormatDouble(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.text));
}

// 2.675 is first cut to 15 digits, which makes it an exact tie, and then goes away from zero to
// 2.68. Digits beyond the placeholders go in front at the first one, so 12345 in 00-00 gives
// 123-45. The section for zero is chosen after rounding: 0.001 and -0.001 both end as zero. With
// no third section, -0.2 stays in the negative one and gives (0). An empty section falls back to
// the first, so -5 under 0;;'z' is written with its own minus.
INSTANTIATE_TEST_SUITE_P(
    Table, CustomNumberFormat,
    testing::Values(
        // rounding: 15 significant digits half to even, then half away from zero
        FormatCase{"0.00", 0.125, "0.13"}, FormatCase{"0.00", 2.675, "2.68"},
        FormatCase{"0.##", 5.555, "5.56"}, FormatCase{"0,,", 2500000, "3"}, FormatCase{"0", -0.4, "-0"},
        FormatCase{"#", -0.3, ""}, FormatCase{"0.00", -1e-20, "-0.00"}, FormatCase{"0", 0.5, "1"},
        // placeholders, grouping and scaling
        FormatCase{"#,##0.00", 0.5, "0.50"}, FormatCase{"#,##0.00", 1234567.891, "1,234,567.89"},
        FormatCase{"0.##", 5, "5"}, FormatCase{"#,##0,", 1234567, "1,235"},
        FormatCase{"#,##0,,", 1234567890, "1,235"}, FormatCase{"#,#", 1234567, "1,234,567"},
        FormatCase{"[#,##0]", 1234, "[1,234]"}, FormatCase{"#,#x#0", 12345, "12,345"},
        FormatCase{"00-00", 12345, "123-45"}, FormatCase{"00-00", 5, "00-05"},
        FormatCase{"(###) ###-####", 5551234567, "(555) 123-4567"}, FormatCase{"$0", -5, "-$5"},
        FormatCase{"#,##0.00", -1234.5, "-1,234.50"}, FormatCase{"0,.0", 1500, "1.5"},
        FormatCase{"0.0.0", 1.25, "1.25"}, FormatCase{"000.0#", 1.5, "001.5"},
        FormatCase{"0.0#0", 1.5, "1.500"},
        // percent and per mille
        FormatCase{"0%", 0.256, "26%"}, FormatCase{"0.0‰", 0.0125, "12.5‰"}, FormatCase{"0.0%", 0.5, "50.0%"},
        // literals, quotes and escapes; no exponent notation
        FormatCase{"0 \"kg\"", 3.5, "4 kg"}, FormatCase{"0 \\% 'x;y'", 5, "5 % x;y"},
        FormatCase{"0\\;0", 12, "1;2"}, FormatCase{"0 'abc", 5, "5 abc"}, FormatCase{"0\\", 5, "5\\"},
        FormatCase{"0E+0", 1234, "123E+4"}, FormatCase{"0.00' due'", 7, "7.00 due"},
        // without any placeholder only the literals are written
        FormatCase{"'abc'", 123, "abc"}, FormatCase{"abc", -5, "abc"},
        // a point without integer placeholders still shows a whole part that is not zero
        FormatCase{".00", 12.5, "12.50"}, FormatCase{".00", 0.5, ".50"}, FormatCase{".##", 0.5, ".5"},
        FormatCase{"x.00", 1234.5, "x1234.50"}, FormatCase{".00", -3.25, "-3.25"},
        // sections
        FormatCase{"#,##0.00;(#,##0.00);'zero'", -1234.5, "(1,234.50)"},
        FormatCase{"#,##0.00;(#,##0.00);'zero'", 0, "zero"},
        FormatCase{"#,##0.00;(#,##0.00);'zero'", 0.001, "zero"},
        FormatCase{"#,##0.00;(#,##0.00);'zero'", -0.001, "zero"},
        FormatCase{"#,##0.00;(#,##0.00);'zero'", 1234.5, "1,234.50"},
        FormatCase{"0.0;minus 0.0", -2.25, "minus 2.3"}, FormatCase{"0;;'z'", -5, "-5"},
        FormatCase{"0;;'z'", 0, "z"}, FormatCase{"0;(0)", -0.2, "(0)"}, FormatCase{"0;(0);", 0, "0"}));

// The value is looked at before the format. X shows this, because it throws for a finite number
// but gives the plain word here.
TEST(NetFormatDouble, NonFiniteValuesIgnoreTheFormat) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The list mixes an empty format, standard ones, a custom one with sections and a letter that
    // is refused for finite values.
    for (const char* format : {"", "N2", "#,##0.00;(0)", "E", "X"}) {
        EXPECT_EQ(netFormatDouble(format, nan), "NaN") << format;
        EXPECT_EQ(netFormatDouble(format, inf), "Infinity") << format;
        EXPECT_EQ(netFormatDouble(format, -inf), "-Infinity") << format;
    }
}

// A letter with at most two digits counts as a standard format, and an unknown letter there is an
// error. Anything longer is a custom pattern: in X100 the X and the 1 are literals and 00 takes
// the value 12, which gives X112.
TEST(NetFormatDouble, UnsupportedStandardLettersThrow) {
    for (const char* format : {"D2", "X", "x4", "D", "Z99"}) {
        // A try block takes the place of EXPECT_THROW because the exception's format and message
        // are checked too.
        try {
            netFormatDouble(format, 12);
            // Reached when nothing was thrown. It records the failure and lets the loop go on to
            // the other formats.
            ADD_FAILURE() << format << " did not throw";
        } catch (const NetFormatException& e) {
            // The exception carries the format exactly as it was given, so a caller can show it.
            EXPECT_EQ(e.format(), format);
            EXPECT_EQ(std::string(e.what()),
                      "Input string was not in a correct format: \"" + std::string(format) + "\"");
        }
    }
    // Three digits make it a custom format: literals only.
    EXPECT_EQ(netFormatDouble("X100", 12), "X112");
    // Only ASCII letters and digits make a standard format.
    EXPECT_EQ(netFormatDouble(QStringLiteral("É2"), 12), QStringLiteral("É2"));
    // The second character is an Arabic-Indic two, which Unicode classes as a digit. A
    // Unicode-wide digit test would take this for N2 and write 12.00.
    EXPECT_EQ(netFormatDouble(QStringLiteral("N٢"), 12), QStringLiteral("N٢"));
}

// French writes a decimal comma and groups with a space, so any use of the default locale in
// formatting or parsing would change these texts.
TEST(NetFormatDouble, IgnoresTheApplicationLocale) {
    // A default-constructed QLocale copies the current default, so this has to come before
    // setDefault.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    EXPECT_EQ(netFormatDouble("N2", 1234.5), "1,234.50");
    EXPECT_EQ(netFormatDouble("#,##0.0", -1234.5), "-1,234.5");
    EXPECT_EQ(netParseDouble("1,234.5"), 1234.5);
    // The default locale belongs to the whole process. The checks above are EXPECT, not ASSERT, so
    // a failed one still reaches this line and later tests keep their locale.
    QLocale::setDefault(before);
}

// An empty value means that the text has to be refused, which is different from being read as
// zero.
struct ParseCase {
    const char* text;
    std::optional<double> value;
};

class ParseDouble : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseDouble, ReadsInvariantNumbers) {
    const ParseCase& c = GetParam();
    const auto got = netParseDouble(QString::fromUtf8(c.text));
    // Stops the case when only one side has a value, so the dereference of got below is valid
    // whenever c.value is set.
    ASSERT_EQ(got.has_value(), c.value.has_value()) << c.text;
    // Exact equality is intended: the parser has to give the same double as the compiler does for
    // the literal. Infinity equals itself, so the overflow case works here too.
    if (c.value) EXPECT_EQ(*got, *c.value) << c.text;
}

// Parentheses negate and so does a minus inside them or on either side of the digits, so (-5) and
// -5- both give 5. A minus before the parenthesis or two leading ones are refused. Too large an
// exponent gives infinity and too small a one gives zero, neither being an error. A group comma
// needs a digit before it, and a point needs a digit on at least one side.
INSTANTIATE_TEST_SUITE_P(Table, ParseDouble,
                         testing::Values(ParseCase{"(1,234.50)", -1234.5}, ParseCase{"5-", -5.0},
                                         ParseCase{"¤ 12", 12.0}, ParseCase{"1e3", 1000.0},
                                         ParseCase{"(-5)", 5.0}, ParseCase{"-5-", 5.0},
                                         ParseCase{" +7 ", 7.0}, ParseCase{"-¤3.5", -3.5},
                                         ParseCase{"¤-3.5", -3.5}, ParseCase{"1,234,567.25", 1234567.25},
                                         ParseCase{".5", 0.5}, ParseCase{"5.", 5.0}, ParseCase{"1E-2", 0.01},
                                         ParseCase{"12+", 12.0},
                                         ParseCase{"1e999", std::numeric_limits<double>::infinity()},
                                         ParseCase{"1e-999", 0.0}, ParseCase{".", std::nullopt},
                                         ParseCase{"1 000", std::nullopt}, ParseCase{",5", std::nullopt},
                                         ParseCase{"", std::nullopt}, ParseCase{"   ", std::nullopt},
                                         ParseCase{"-(5)", std::nullopt}, ParseCase{"1e", std::nullopt},
                                         ParseCase{"e5", std::nullopt}, ParseCase{".e5", std::nullopt},
                                         ParseCase{"--5", std::nullopt}, ParseCase{"abc", std::nullopt},
                                         ParseCase{"0x1F", std::nullopt}, ParseCase{"()", std::nullopt}));

// Texts are compared, not values, because most of these formats drop digits: 12345.678 under N
// becomes 12,345.68, reads back as 12345.68 and is written the same again. The negative value also
// sends the parentheses of C and of the custom format through the parser.
TEST(NetParseDouble, ReadsBackWhatTheFormatsWrite) {
    for (double value : {-1234.5, 0.125, 1e21, 5e-324, 12345.678}) {
        for (const char* format : {"N", "C", "F3", "E", "G17", "R", "#,##0.00;(#,##0.00)"}) {
            const auto back = netParseDouble(netFormatDouble(format, value));
            // The value is dereferenced below, so a text the parser refuses has to end the test
            // here.
            ASSERT_TRUE(back.has_value()) << format << " " << value;
            const QString again = netFormatDouble(format, *back);
            EXPECT_EQ(again, netFormatDouble(format, value)) << format << " " << value;
        }
    }
}

}  // namespace
