/*
 * Pins how numbers typed in Latin, Arabic-Indic or Persian digits are cleaned and read.
 * Normalising drops what is not a digit, separator or minus, and parsing then gives 0 for a result
 * that is no number. The check for a number field judges the text before such dropping, so it
 * refuses input that parsing would still read.
 */
#include "core/text/num_text.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

namespace {

TEST(NumTextTest, NormalizeKeepsDigitsSeparatorsAndMinus) {
    // A comma and the Arabic decimal sign both become a point, while the Arabic thousands sign is
    // dropped, so "1,234.5" ends with two points.
    const std::vector<std::pair<QString, QString>> cases = {
        {QString(), ""},        {"   ", ""},       {" 12 ", "12"}, {u8("١٢٫٥"), "12.5"}, {"1,5", "1.5"},
        {"1,234.5", "1.234.5"}, {"+12", "12"},     {"-3", "-3"},   {u8("۱۲"), "12"},     {"12 abc", "12"},
        {u8("1٬234"), "1234"},  {u8("٣ ٤"), "34"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(NumText::normalize(in), out) << qPrintable(in);
}

TEST(NumTextTest, ParseReadsTheNormalisedNumberOrZero) {
    const std::vector<std::pair<QString, double>> cases = {
        {u8("١٢٫٥"), 12.5},
        {"1,5", 1.5},
        {"1,234.5", 0},  // two decimal points after normalising
        {"", 0},
        {QString(), 0},
        {"abc", 0},
        {"-3.25", -3.25},
        {"5-", 0},
        {"--5", 0},
        {"-", 0},
        {".", 0},
        {".5", 0.5},
        {"5.", 5},
        {u8("1٬234"), 1234},
        {" 0.1 ", 0.1},
        {"1e5", 15},  // letters are dropped before reading
    };
    for (const auto& [in, value] : cases) EXPECT_EQ(NumText::parse(in), value) << qPrintable(in);
}

TEST(NumTextTest, DigitsKeepsOnlyDigitsOfEveryScript) {
    // The result stays text, so a leading zero survives, as in the next case.
    EXPECT_EQ(NumTextLite::digits("+963 (11) 234-56"), "9631123456");
    EXPECT_EQ(NumTextLite::digits(u8("٠٩٣٣ ۱۲")), "093312");
    EXPECT_EQ(NumTextLite::digits("no digits"), "");
    EXPECT_EQ(NumTextLite::digits(""), "");
}

}  // namespace

TEST(NumTextTest, OnlyAWholeNumberOrBlankIsANumberFieldsText) {
    // "7x2" is refused though dropping the letter would leave 72; a lone "-" or "." passes though
    // it parses as 0.
    const std::vector<std::pair<QString, bool>> cases = {
        {"", true},         {"   ", true},       {"72", true},
        {u8(" ٧٢ "), true}, {u8("٣٧٫٥"), true},  {"37,5", true},
        {"-3", true},       {"+12", true},       {".5", true},
        {u8("۱۲"), true},   {u8("1٬234"), true}, {"7x2", false},
        {"72 bpm", false},  {"abc", false},      {"1.2.3", false},
        {"-", true},        {".", true},         {"5-", false},
        {u8("٣ ٤"), false}, {"1,234.5", false},  {u8("١٢٠/٨٠"), false},
    };
    for (const auto& [in, number] : cases) EXPECT_EQ(NumText::isNumberOrBlank(in), number) << qPrintable(in);
}
