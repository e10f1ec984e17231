/*
 * Pins the rules for user names: tidying typed text, building the key that decides whether two
 * names are the same, judging a name as typed, and forming the scope and the wrapped display text.
 * Tidying repairs input, while validation refuses the same flaws.
 */
#include "core/rules/user_names.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

namespace {

TEST(UserNamesTest, CleanCollapsesWhiteSpaceAndDropsInvisibleMarks) {
    // Digits of other scripts come out as 0 to 9, and the look-alike letters U+0671, U+06A9 and
    // U+06CC as the Arabic U+0627, U+0643 and U+064A.
    const std::vector<std::pair<QString, QString>> cases = {
        {"  Dr.  Ahmad  ", "Dr. Ahmad"},
        {"\t a \n\r b \u3000", "a b"},
        {u8("a\u200Bb"), "ab"},
        {u8("a \u200B b"), "a b"},  // a dropped mark inside a run does not split it
        {u8("a\u00A0\u2007\u205Fb"), "a b"},
        {u8("\uFEFFabc\u00AD"), "abc"},
        {u8("a\u2068b\u2069\u202Ec\u200Fd"), "abcd"},
        {u8("أَحْمَد"), u8("أحمد")},     // vowel marks
        {u8("محـــمد"), u8("محمد")},  // tatweel
        {u8("\u0671\u06A9\u06CC"), u8("\u0627\u0643\u064A")},
        {u8("١٢٣ ۴۵"), "123 45"},
        {u8("Élise"), u8("Élise")},  // accents and case are kept
        {"   ", ""},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(UserNames::clean(in), out) << qPrintable(in);
}

TEST(UserNamesTest, KeyFoldsCaseAndArabicLetterForms) {
    // Hamza forms of alef match the bare alef, and a final teh marbuta or alef maqsura matches heh
    // or yeh.
    const std::vector<std::pair<QString, QString>> sameKey = {
        {"  Ahmad   Ali ", "ahmad ali"}, {u8("أحمر"), u8("احمر")},   {u8("إيمان"), u8("ايمان")},
        {u8("آمال"), u8("امال")},        {u8("مدرسة"), u8("مدرسه")}, {u8("مصطفى"), u8("مصطفي")},
        {u8("ٱحمد"), u8("احمد")},        {"DR.SAMI", "dr.sami"},
    };
    for (const auto& [a, b] : sameKey) {
        EXPECT_EQ(UserNames::key(a), UserNames::key(b)) << qPrintable(a);
        EXPECT_TRUE(UserNames::same(a, b)) << qPrintable(a);
    }
    EXPECT_EQ(UserNames::key("  Ahmad   Ali "), "ahmad ali");
    EXPECT_EQ(UserNames::key(u8("Élise")), u8("Élise"));  // only A to Z are folded
    EXPECT_FALSE(UserNames::same("ahmad", "ahmed"));
    EXPECT_FALSE(UserNames::same(u8("Élise"), u8("élise")));
}

TEST(UserNamesTest, ValidAcceptsLatinOrArabicNamesOfThreeToThirtyUnits) {
    // Nothing is trimmed first, so an outer space, a double space or a final line break refuses
    // the name. One name may not mix the two scripts, nor begin with a digit.
    const std::vector<std::pair<QString, bool>> cases = {
        {"ab", false},
        {"abc", true},
        {QString(30, u'a'), true},
        {QString(31, u'a'), false},
        {"dr.abc_2", true},
        {"ab-c", true},
        {"2abc", false},
        {"abc xyz", true},
        {"abc  xyz", false},
        {" abc", false},
        {"abc ", false},
        {"abc\n", false},
        {"ab@c", false},
        {u8("مدير"), true},
        {u8("مدير2"), true},
        {u8("أحمد علي"), true},
        {u8("مدير abc"), false},
        {u8("abc مدير"), false},
        {u8("مدير٢"), false},  // Arabic-Indic digits are not allowed as typed
        {u8("ـمدير"), false},
        {u8("Élise"), false},
    };
    for (const auto& [name, ok] : cases) EXPECT_EQ(UserNames::valid(name), ok) << qPrintable(name);
}

TEST(UserNamesTest, ScopeIsTheLowerCasedSlugAndKey) {
    // Lower-casing here reaches past A to Z: É becomes é, which the key alone leaves as it is.
    EXPECT_EQ(UserNames::scope("Clinic-A", "  Dr.  ÉLISE "), u8("clinic-a:dr. élise"));
    EXPECT_EQ(UserNames::scope("x", u8("أحمد")), u8("x:احمد"));
    EXPECT_EQ(UserNames::scope("demo", "Ahmad"), UserNames::scope("DEMO", " ahmad"));
}

TEST(UserNamesTest, IsolateWrapsEvenEmptyText) {
    // Empty text still gives the two marks, U+2068 and U+2069, so the result has two units.
    EXPECT_EQ(UserNames::isolate(""), QString(QChar(0x2068)) + QChar(0x2069));
    EXPECT_EQ(UserNames::isolate("sami"), QChar(0x2068) + QStringLiteral("sami") + QChar(0x2069));
}

}  // namespace
