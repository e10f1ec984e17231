/*
 * Pins how typed amounts are read under English, Arabic and French writing, how they are rounded
 * to cents, and how a refusal is worded. The first test passes the language to the reader
 * directly. The fixture tests switch the interface language instead and rely on the tear-down to
 * put Arabic back.
 */
#include "core/text/amount_text.h"

#include <gtest/gtest.h>

#include "core/l10n/l10n.h"
#include "support/async.h"
#include "support/utf8.h"

namespace {

using Amount = std::optional<double>;
// Stands for text that must be refused, which differs from an amount of zero.
constexpr std::nullopt_t kNo = std::nullopt;

struct AmountCase {
    QString typed;
    Amount en, ar, fr;  // English and Arabic write alike; listed apart so a language slip shows
};

TEST(AmountTextTest, ReadsAmountsTheWayEachInterfaceLanguageWritesThem) {
    const QString nbsp = QString(QChar(0x00A0)), narrow = QString(QChar(0x202F));
    // A comma groups thousands in English and Arabic but marks decimals in French. So "1,5000" is
    // 1.5 in French and nothing elsewhere, while "1,500" is refused in French because it could be
    // either. "0,125" stays readable there, since no group of thousands starts with a lone zero.
    const std::vector<AmountCase> cases = {
        {"150", 150, 150, 150},
        {" 12.5 ", 12.5, 12.5, 12.5},
        {"50000", 50000, 50000, 50000},
        // The screens' own writing in English and Arabic; a French reader could take it as fifty.
        {"50,000", 50000, 50000, kNo},
        {"1,500", 1500, 1500, kNo},
        {"136,500", 136500, 136500, kNo},
        {"1,234,567.25", 1234567.25, 1234567.25, kNo},
        {"1,500.25", 1500.25, 1500.25, kNo},
        // French writing: groups of spaces of any kind, "," for the decimals.
        {"50 000", kNo, kNo, 50000},
        {"50" + nbsp + "000", kNo, kNo, 50000},
        {"1" + narrow + "234" + narrow + "567,5", kNo, kNo, 1234567.5},
        {"12,5", kNo, kNo, 12.5},
        {"12,50", kNo, kNo, 12.5},
        {"0,125", kNo, kNo, 0.125},
        {"1 500,25", kNo, kNo, 1500.25},
        {"1.500", 1.5, 1.5, kNo},
        {"12.345", 12.345, 12.345, kNo},
        // Arabic digits and separators everywhere.
        {u8("١٢٫٥"), 12.5, 12.5, 12.5},
        {u8("٥٠٬٠٠٠"), 50000, 50000, 50000},
        {u8("1٬500"), 1500, 1500, 1500},
        {u8("۱۲۳"), 123, 123, 123},
        {u8("٥٠,٠٠٠"), 50000, 50000, kNo},
        // A grouping must be one mark with three digits to each group after the first.
        {"1,50,0", kNo, kNo, kNo},
        {"1,5000", kNo, kNo, 1.5},
        {"1234,567", kNo, kNo, 1234.567},
        {",500", kNo, kNo, 0.5},
        {"0,125,000", kNo, kNo, kNo},
        {"1,500,", kNo, kNo, kNo},
        {"1,,500", kNo, kNo, kNo},
        {"12 345 6", kNo, kNo, kNo},
        {u8("1,500٬000"), kNo, kNo, kNo},
        {"1,500.2.5", kNo, kNo, kNo},
        {"1.500,25", kNo, kNo, kNo},
        // No amount at all.
        {"12 kg", kNo, kNo, kNo},
        {"kg", kNo, kNo, kNo},
        {"abc", kNo, kNo, kNo},
        {"7x2", kNo, kNo, kNo},
        {"1e5", kNo, kNo, kNo},
        {"+12", kNo, kNo, kNo},
        {"1.2.3", kNo, kNo, kNo},
        {"12,5,0", kNo, kNo, kNo},
        {"5-", kNo, kNo, kNo},
        {"-", kNo, kNo, kNo},
        {".", kNo, kNo, kNo},
        {"", kNo, kNo, kNo},
        {"   ", kNo, kNo, kNo},
        {QString(), kNo, kNo, kNo},
        // Kept for the caller's checks of range.
        {"0.0", 0.0, 0.0, 0.0},
        {"00", 0.0, 0.0, 0.0},
        {"-3", -3, -3, -3},
        {"-1,500", -1500, -1500, kNo},
        {".5", 0.5, 0.5, 0.5},
    };
    for (const AmountCase& c : cases) {
        EXPECT_EQ(AmountText::read(c.typed, "en"), c.en) << "en: " << qPrintable(c.typed);
        EXPECT_EQ(AmountText::read(c.typed, "ar"), c.ar) << "ar: " << qPrintable(c.typed);
        EXPECT_EQ(AmountText::read(c.typed, "fr"), c.fr) << "fr: " << qPrintable(c.typed);
    }
}

// Each test ends in Arabic, the language the others start in.
class AmountTextInLanguageTest : public ::testing::Test {
  protected:
    // Runs the language switch to its end before the next test starts; it also runs when a check
    // in the test has failed.
    void TearDown() override { testing_support::run(L::setLang(QStringLiteral("ar"))); }
    static void use(const char* lang) { testing_support::run(L::setLang(QString::fromLatin1(lang))); }
};

TEST_F(AmountTextInLanguageTest, FollowsTheInterfaceLanguageAndRoundsToCentsAsItReads) {
    struct Case {
        const char* lang;
        QString typed;
        Amount cents;
    };
    // In French "10,005" could be ten thousand and five, so it is refused, while "0,005" can only
    // be decimals and rounds up to 0.01. The -0.0 case compares equal to 0.0, so the sign of a
    // zero is not pinned.
    const Case cases[] = {
        {"en", "10.004", 10.0},          {"en", "10.005", 10.01}, {"en", "1,500", 1500},
        {"fr", "10,005", kNo},           {"fr", "0,005", 0.01},   {"fr", "1,500", kNo},
        {"ar", u8("١٬٥٠٠٫٢٥"), 1500.25}, {"en", "-0.004", -0.0},  {"fr", "abc", kNo},
    };
    for (const Case& c : cases) {
        use(c.lang);
        EXPECT_EQ(AmountText::cents(c.typed), c.cents) << c.lang << ": " << qPrintable(c.typed);
        // Rounding must not change what is accepted: the reader without a language argument has to
        // refuse exactly the texts that give no cents.
        EXPECT_EQ(AmountText::read(c.typed).has_value(), c.cents.has_value()) << c.lang;
    }
}

TEST_F(AmountTextInLanguageTest, TheRefusalNamesTheFieldAndShowsTheLanguagesOwnWriting) {
    const struct {
        const char* lang;
        // The French text needs the narrow no-break space U+202F inside 50 000; an ordinary space
        // there would fail the comparison.
        QString want;
    } cases[] = {
        {"en", "Price: type an amount such as 50,000 or 12.5."},
        {"fr", u8("Price : saisissez un montant comme 50\u202f000 ou 12,5.")},
        {"ar", u8("Price: اكتب مبلغًا مثل 50,000 أو 12.5.")},
    };
    for (const auto& c : cases) {
        use(c.lang);
        EXPECT_EQ(AmountText::refusal("Price"), c.want) << c.lang;
    }
}

}  // namespace
