/*
 * Checks the rules for identity numbers and phone numbers. A country and a type lead to a format,
 * and validate returns the code of the fault found or no value for a good number; a pair without a
 * format gets looser limits. Separate tests cover the clean-up of typed numbers, which the
 * validate cases do not rely on, and the calling codes that turn a local phone number into the
 * international form.
 */
#include "core/rules/med_id_rules.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

namespace {

TEST(MedIdRulesTest, TableHoldsTheNineFormatsInOrder) {
    const auto& table = MedIdRules::formats();
    // Stops the test on a wrong size, since table[4] is read further down.
    ASSERT_EQ(table.size(), 9);
    QStringList keys;
    // Joins country and type, so the fifth entry reads "AE1", the one checked by index below.
    for (const MedIdFormat& f : table) keys << f.country + QString::number(f.type);
    EXPECT_EQ(keys, QStringList({"SY1", "SY4", "SA1", "SA3", "AE1", "KW1", "QA1", "BH1", "OM1"}));
    EXPECT_EQ(table[4].arName, u8("الهوية الإماراتية"));
    EXPECT_EQ(table[4].enName, "Emirates ID");
}

TEST(MedIdRulesTest, FindMatchesCountryWithoutCase) {
    // find returns a pointer into the formats, null when the pair has none. The ASSERT has to come
    // before the fields are read.
    const MedIdFormat* sy = MedIdRules::find("sy", 1);
    ASSERT_NE(sy, nullptr);
    EXPECT_EQ(sy->enName, "National number");
    EXPECT_EQ(sy->minLength, 11);
    EXPECT_TRUE(sy->digitsOnly);
    const MedIdFormat* om = MedIdRules::find("OM", 1);
    ASSERT_NE(om, nullptr);
    EXPECT_EQ(om->minLength, 6);
    EXPECT_EQ(om->maxLength, 10);
    EXPECT_EQ(MedIdRules::find("SY", 2), nullptr);
    EXPECT_EQ(MedIdRules::find("EG", 1), nullptr);
}

TEST(MedIdRulesTest, ValidateAppliesTheChecksInOrder) {
    struct Case {
        const char* country;
        int type;
        QString number;
        // No value means that the number is accepted.
        std::optional<QString> code;
    };
    // Lengths are tried on both sides of their limits: SY type 4 takes 1 to 20 characters and
    // refuses 21. Pairs without a format, such as EG 1 or SY 2, accept letters and 4 to 30
    // characters, so "A1B" fails with "id.len" and "AB12" passes. An empty number gives "id.empty"
    // and not "id.len", whether or not the country is known.
    const std::vector<Case> cases = {
        {"sy", 1, "12345678901", std::nullopt},
        {"SY", 1, "1234567890", "id.len"},
        {"SY", 1, "1234567890A", "id.digits"},
        {"SY", 1, "123456789012", "id.len"},
        {"SY", 4, "AB12", std::nullopt},
        {"SY", 4, "1", std::nullopt},
        {"SY", 4, QString(20, u'X'), std::nullopt},
        {"SY", 4, QString(21, u'X'), "id.len"},
        {"SA", 1, "2123456789", "id.prefix"},
        {"SA", 1, "1123456789", std::nullopt},
        {"SA", 3, "2123456789", std::nullopt},
        {"SA", 3, "1123456789", "id.prefix"},
        {"AE", 1, "78412345678901", "id.len"},
        {"AE", 1, "784123456789012", std::nullopt},
        {"AE", 1, "123456789012345", "id.prefix"},
        {"AE", 1, "78412345678901X", "id.digits"},
        {"KW", 1, "123456789012", std::nullopt},
        {"QA", 1, "12345678901", std::nullopt},
        {"BH", 1, "12345678A", "id.digits"},
        {"BH", 1, "123456789", std::nullopt},
        {"OM", 1, "123456", std::nullopt},
        {"OM", 1, "12345", "id.len"},
        {"OM", 1, "12345678901", "id.len"},
        {"EG", 1, "A1B", "id.len"},
        {"EG", 1, "AB12", std::nullopt},
        {"EG", 1, QString(30, u'Z'), std::nullopt},
        {"EG", 1, QString(31, u'Z'), "id.len"},
        {"SY", 2, "P123", std::nullopt},
        {"SY", 1, "", "id.empty"},
        {"EG", 1, "", "id.empty"},
        {"SA", 3, QString(), "id.empty"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MedIdRules::validate(c.country, c.type, c.number), c.code)
            << c.country << c.type << " " << qPrintable(c.number);
}

TEST(MedIdRulesTest, NormalizeDropsSeparatorsAndUpperCases) {
    // Arabic and Persian digits become ASCII digits, and direction marks and unusual blanks go
    // along with the separators. Upper-casing can lengthen a text: "straße" has 6 letters and
    // "STRASSE" 7. Accented letters are kept, not reduced to plain ones.
    const std::vector<std::pair<QString, QString>> cases = {
        {u8("١٢٣-٤٥٦"), "123456"},
        {" ab.c/d ", "ABCD"},
        {u8("\u200E12\u200F"), "12"},
        {u8("x\u00A0y\u3000z\u2028w"), "XYZW"},
        {u8("۱۲"), "12"},
        {u8("straße"), "STRASSE"},
        {u8("é"), u8("É")},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(MedIdRules::normalize(in), out) << qPrintable(in);
}

TEST(MedIdRulesTest, NormalizePhoneGivesTheInternationalForm) {
    struct Case {
        QString phone;
        const char* country;
        QString out;
    };
    // A leading + or 00 is dropped, then a single leading 0 gives way to the country's calling
    // code: "000933" becomes "0933" and then "963933". Without a known code the 0 stays, as for
    // EG, and a number with no prefix at all is returned unchanged, since nothing tells whether it
    // is local.
    const std::vector<Case> cases = {
        {"+963 933-123-456", "SY", "963933123456"},
        {"0933123456", "SY", "963933123456"},
        {"0933123456", "sy", "963933123456"},
        {"0933123456", "EG", "0933123456"},
        {"00963933123456", "SY", "963933123456"},
        {"00447911123456", "EG", "447911123456"},
        {"000933", "SY", "963933"},
        {u8("٠٩٣٣١٢٣٤٥٦"), "SY", "963933123456"},
        {"0", "SY", "963"},
        {"+", "SY", ""},
        {"00", "SY", ""},
        {"", "SY", ""},
        {"0533", "TR", "90533"},
        {"933123456", "SY", "933123456"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MedIdRules::normalizePhone(c.phone, c.country), c.out)
            << qPrintable(c.phone) << " " << c.country;
}

TEST(MedIdRulesTest, APhoneIsDigitsWithTheMarksPeopleTypeBetweenThem) {
    // An empty phone passes, so this check does not make the field required. One letter or a "#"
    // is enough to refuse the text, even after a complete number.
    const std::vector<std::pair<QString, bool>> cases = {
        {"", true},
        {"0944 123 456", true},
        {"+963 (11) 222-3344", true},
        {u8("٠٩٤٤١٢٣٤٥٦"), true},
        {u8("\u200f٠٩٤٤ ١٢٣\u200f"), true},
        {"011/2223344", true},
        {"abc", false},
        {"0944 abc", false},
        {"0944123456 ext 2", false},
        {u8("٠٩٤٤ هاتف"), false},
        {"0944#12", false},
    };
    for (const auto& [phone, ok] : cases) EXPECT_EQ(MedIdRules::isPhoneText(phone), ok) << qPrintable(phone);
}

TEST(MedIdRulesTest, CallingCodes) {
    EXPECT_EQ(MedIdRules::callingCode("sy"), "963");
    EXPECT_EQ(MedIdRules::callingCode("TR"), "90");
    EXPECT_EQ(MedIdRules::callingCode("OM"), "968");
    // An unknown country gives an empty text, which is why normalizePhone leaves the 0 of an EG
    // number in place.
    EXPECT_EQ(MedIdRules::callingCode("EG"), "");
    EXPECT_EQ(MedIdRules::callingCode(""), "");
}

}  // namespace
