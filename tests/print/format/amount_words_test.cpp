/*
 * Checks how money amounts and whole numbers are spelled out in English and Arabic. Each table row
 * is one test case: its fields go to Tafqit::amount or Tafqit::words, and the result is compared
 * as a whole, so spaces, colons and joining words count too. The two suites for plain numbers
 * share a row type and differ in the language flag they pass. Both functions fall back to digits
 * from 10^12 upwards, and the tables hold rows on that limit.
 */
#include <gtest/gtest.h>

#include "print/format/amount_words.h"

namespace {

// The first five fields stand in the argument order of Tafqit::amount. Strings are UTF-8 and must
// be decoded with fromUtf8, or the Arabic rows would not compare correctly.
struct AmountCase {
    const char* currency;
    const char* subunit;
    int decimals;
    bool arabic;
    double amount;
    const char* text;
};

class AmountInWords : public testing::TestWithParam<AmountCase> {};

TEST_P(AmountInWords, WritesInvoiceText) {
    const AmountCase& c = GetParam();
    EXPECT_EQ(Tafqit::amount(QString::fromUtf8(c.currency), QString::fromUtf8(c.subunit), c.decimals,
                             c.arabic, c.amount),
              QString::fromUtf8(c.text));
}

// Rounding comes before the split into whole and fraction: 0.999 at two decimals becomes 1.00 and
// reads ONE with no cents, while at three decimals it stays 999 fils. Halves go to the even digit,
// so 0.125 gives TWELVE. The colon appears only with a whole part, and the sign is dropped, so -15
// reads like 15. English leaves the currency at the front, Arabic puts it after the whole part. An
// empty subunit keeps the spaces on both sides. 1e20 does not fit in a qint64, so its digits
// cannot come from one.
INSTANTIATE_TEST_SUITE_P(
    Table, AmountInWords,
    testing::Values(
        // fraction only
        AmountCase{"دينار", "فلس", 2, true, 0.5, "فقط خمسون فلس"},
        AmountCase{"USD", "CENTS", 2, false, 0.5, "USD FIFTY CENTS ONLY"},
        AmountCase{"USD", "CENTS", 2, false, 0.125, "USD TWELVE CENTS ONLY"},
        AmountCase{"USD", "CENTS", 2, false, 0, "USD ZERO CENTS ONLY"},
        AmountCase{"دينار", "فلس", 2, true, 0, "فقط صفر فلس"},
        AmountCase{"USD", "", 2, false, 0.5, "USD FIFTY  ONLY"},
        // whole amounts with and without a fraction
        AmountCase{"دينار", "فلس", 2, true, 12.345, "فقط : اثنا عشر دينار و أربعة وثلاثون فلس"},
        AmountCase{"USD", "CENTS", 2, false, 12.345, "USD : TWELVE and THIRTY-FOUR CENTS ONLY"},
        AmountCase{"USD", "CENTS", 2, false, 0.999, "USD : ONE ONLY"},
        AmountCase{"دينار", "فلس", 2, true, 0.999, "فقط : واحد دينار"},
        AmountCase{"USD", "CENTS", 2, false, -15, "USD : FIFTEEN ONLY"},
        AmountCase{"USD", "CENTS", 2, false, 15, "USD : FIFTEEN ONLY"},
        AmountCase{"USD", "CENTS", 2, false, -0.0, "USD ZERO CENTS ONLY"},
        AmountCase{"دينار", "فلس", 2, true, 1250.75, "فقط : ألف ومائتان وخمسون دينار و خمسة وسبعون فلس"},
        AmountCase{"USD", "CENTS", 2, false, 1000005.01, "USD : ONE MILLION FIVE and ONE CENTS ONLY"},
        // decimals below 1 count as 2; three decimals give thousandths
        AmountCase{"USD", "CENTS", 0, false, 1.5, "USD : ONE and FIFTY CENTS ONLY"},
        AmountCase{"USD", "CENTS", -3, false, 1.5, "USD : ONE and FIFTY CENTS ONLY"},
        AmountCase{"KWD", "FILS", 3, false, 1.005, "KWD : ONE and FIVE FILS ONLY"},
        AmountCase{"KWD", "FILS", 3, false, 0.999, "KWD NINE HUNDRED NINETY-NINE FILS ONLY"},
        AmountCase{"دينار", "فلس", 3, true, 2.25, "فقط : اثنان دينار و مائتان وخمسون فلس"},
        // beyond the word tables the whole part is written in digits
        AmountCase{"USD", "CENTS", 2, false, 1e12, "USD : 1000000000000 ONLY"},
        AmountCase{"دينار", "فلس", 2, true, 1e12, "فقط : 1000000000000 دينار"},
        AmountCase{"USD", "CENTS", 2, false, 1234567890123.25,
                   "USD : 1234567890123 and TWENTY-FIVE CENTS ONLY"},
        AmountCase{"USD", "CENTS", 2, false, 1e20, "USD : 100000000000000000000 ONLY"},
        AmountCase{"USD", "CENTS", 2, false, 999999999999,
                   "USD : NINE HUNDRED NINETY-NINE BILLION NINE HUNDRED "
                   "NINETY-NINE MILLION NINE HUNDRED NINETY-NINE THOUSAND "
                   "NINE HUNDRED NINETY-NINE ONLY"}));

// A 64-bit number is needed because the rows go up to 10^12, far past the 32-bit range.
struct WordsCase {
    qint64 n;
    const char* text;
};

class EnglishWords : public testing::TestWithParam<WordsCase> {};

TEST_P(EnglishWords, CapitalWordsWithoutAnd) {
    EXPECT_EQ(Tafqit::words(GetParam().n, false), QString::fromUtf8(GetParam().text));
}

// Groups of three digits that are zero leave no word: 1000005 has an empty thousands group and
// reads ONE MILLION FIVE. Within a group, 342 splits into THREE HUNDRED and FORTY-TWO, with a
// hyphen only between tens and units. Numbers that have no words, here -1 and 10^12, come back as
// digits, the minus sign included.
INSTANTIATE_TEST_SUITE_P(Table, EnglishWords,
                         testing::Values(WordsCase{0, "ZERO"}, WordsCase{15, "FIFTEEN"},
                                         WordsCase{20, "TWENTY"}, WordsCase{342, "THREE HUNDRED FORTY-TWO"},
                                         WordsCase{100, "ONE HUNDRED"},
                                         WordsCase{1000005, "ONE MILLION FIVE"},
                                         WordsCase{2000000000, "TWO BILLION"},
                                         WordsCase{12019, "TWELVE THOUSAND NINETEEN"},
                                         WordsCase{1000000000000, "1000000000000"}, WordsCase{-1, "-1"}));

class ArabicWords : public testing::TestWithParam<WordsCase> {};

TEST_P(ArabicWords, UnitsBeforeTensJoinedWithWa) {
    EXPECT_EQ(Tafqit::words(GetParam().n, true), QString::fromUtf8(GetParam().text));
}

// The form of the scale word depends on its count. One and two thousand are single words without a
// number, three to ten take the plural (3000, 10000), and 11000 and 100000 go back to the
// singular; millions and billions have rows for the same pattern. Inside a group the hundreds come
// first, then units, then tens, so 125 reads as hundred, five, twenty.
INSTANTIATE_TEST_SUITE_P(Table, ArabicWords,
                         testing::Values(WordsCase{0, "صفر"}, WordsCase{12, "اثنا عشر"},
                                         WordsCase{21, "واحد وعشرون"}, WordsCase{125, "مائة وخمسة وعشرون"},
                                         WordsCase{250, "مائتان وخمسون"}, WordsCase{1000, "ألف"},
                                         WordsCase{2000, "ألفان"}, WordsCase{3000, "ثلاثة آلاف"},
                                         WordsCase{10000, "عشرة آلاف"}, WordsCase{11000, "أحد عشر ألف"},
                                         WordsCase{100000, "مائة ألف"}, WordsCase{1250, "ألف ومائتان وخمسون"},
                                         WordsCase{2000000, "مليونان"}, WordsCase{1000001, "مليون وواحد"},
                                         WordsCase{3000000000, "ثلاثة مليارات"},
                                         WordsCase{999000000000, "تسعمائة وتسعة وتسعون مليار"},
                                         WordsCase{1000000000000, "1000000000000"}));

}  // namespace
