/*
 * Checks the number helpers behind the .NET-style formatting: shortest text for a double, rounding
 * to a number of decimals or to a whole number, and the exception for a bad format. Rounded
 * results are compared exactly, without a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "print/format/net_format.h"

namespace {

TEST(NetNum, ShortestRoundTripText) {
    // Plain digits are used from 0.00001 up to just below 1E+15, and an exponent outside that
    // range. The exponent has a sign and at least two digits, as in 1E-06, and negative zero keeps
    // its minus.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {210, "210"},
        {279.4, "279.4"},
        {0.00001, "0.00001"},
        {0.000001, "1E-06"},
        {1e15, "1E+15"},
        {1e14, "100000000000000"},
        {123456789012345, "123456789012345"},
        {0.1 + 0.2, "0.30000000000000004"},
        {-1.5, "-1.5"},
        {0, "0"},
        {-0.0, "-0"},
        {1.2345e-7, "1.2345E-07"},
        {-2.5e20, "-2.5E+20"},
        {5e-324, "5E-324"},
        {1.7976931348623157e308, "1.7976931348623157E+308"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const auto& c : cases) EXPECT_EQ(netNum(c.value), c.text) << c.text;
}

TEST(NetRound, HalvesGoToTheEvenNeighbour) {
    // The first argument is the number of decimals. 0.125 scales to 12.5, whose even neighbour is
    // 12, and 0.375 to 37.5, which goes up to 38.
    EXPECT_EQ(netRound(2, 0.125), 0.12);
    EXPECT_EQ(netRound(2, 0.375), 0.38);
    EXPECT_EQ(netRound(2, 12.345), 12.34);  // stored just under the half
    EXPECT_EQ(netRound(0, 2.5), 2);
    EXPECT_EQ(netRound(1, 0.25), 0.2);
    EXPECT_EQ(netRound(-1, 2.5), 2);  // no factor below one decimal
    EXPECT_EQ(netRound(3, 1.0005), 1.0);
}

TEST(NetRoundEven, WholeNumbers) {
    // 0.49999999999999994 is the largest double below one half; adding 0.5 and taking the floor
    // would wrongly give 1. 1e300 fits no integer type, so a cast cannot do the rounding.
    const struct {
        double value, rounded;
    } cases[] = {{2.5, 2}, {3.5, 4},      {-2.5, -2}, {-3.5, -4}, {0.5, 0},
                 {1.2, 1}, {-1.2, -1},    {1.7, 2},   {-1.7, -2}, {0.49999999999999994, 0},
                 {4, 4},   {1e300, 1e300}};
    for (const auto& c : cases) EXPECT_EQ(netRoundEven(c.value), c.rounded) << c.value;
    // NaN is unequal even to itself, so EXPECT_EQ could not confirm it.
    EXPECT_TRUE(std::isnan(netRoundEven(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(netRoundEven(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
}

TEST(NetFormatException, NamesTheFormat) {
    const NetFormatException e(QStringLiteral("D2"));
    EXPECT_EQ(e.format(), "D2");
    EXPECT_STREQ(e.what(), "Input string was not in a correct format: \"D2\"");
}

}  // namespace
