/*
 * Pins down how a lab sheet turns into JSON text and back. One group fixes the written form, down
 * to key order and number spelling; another feeds hand-written JSON to the readers and separates
 * what is tolerated, what throws LabValueError and what makes LabSheet::parse return no sheet.
 * Round-trip tests join both sides, and the rest cover copying, naming and isEmpty().
 */
#include <gtest/gtest.h>

#include "data/records/lab_sheet.h"

namespace {

OJson json(const char* text) {
    return OJson::parse(text);
}

// Leaves cl unset and k, nt and f at their defaults. The written-form test relies on this: it
// expects no cl key, but "k":0 and empty nt and f.
LabValue glucose() {
    LabValue v;
    v.id = QStringLiteral("t1");
    v.n = QStringLiteral("سكر صائم");
    v.ne = QStringLiteral("Glucose");
    v.g = QStringLiteral("Chemistry");
    v.u = QStringLiteral("mg/dL");
    v.v = QStringLiteral("95");
    v.lo = 70;
    v.hi = 110;
    v.ch = 400;
    return v;
}

TEST(LabSheetJson, WritesKeysInOrderAndOnlyThePresentLimits) {
    LabValue urine;
    urine.n = QStringLiteral("Protein");
    urine.k = 1;
    urine.v = QStringLiteral("Positive");
    urine.nt = QStringLiteral("Negative");
    urine.f = QStringLiteral("A");
    LabSheet sheet{{glucose(), urine}, QStringLiteral("fasting")};
    // Only limits may be missing from the output. The first value lacks just cl; the second has no
    // limits and goes straight from v to nt. Empty texts are still written, and 70 becomes 70.0.
    EXPECT_EQ(
        sheet.encode(),
        QStringLiteral("{\"v\":[{\"id\":\"t1\",\"n\":\"سكر صائم\",\"ne\":\"Glucose\",\"g\":\"Chemistry\","
                       "\"u\":\"mg/dL\",\"k\":0,\"v\":\"95\",\"lo\":70.0,\"hi\":110.0,\"ch\":400.0,"
                       "\"nt\":\"\",\"f\":\"\"},"
                       "{\"id\":\"\",\"n\":\"Protein\",\"ne\":\"\",\"g\":\"\",\"u\":\"\",\"k\":1,"
                       "\"v\":\"Positive\",\"nt\":\"Negative\",\"f\":\"A\"}],\"note\":\"fasting\"}"));
}

TEST(LabSheetJson, WritesLimitsInTheirShortestRoundTripForm) {
    struct Case {
        double limit;
        const char* text;
    };
    // A whole number still gets a decimal part, so -2 is written -2.0. The switch to exponent form
    // lies between 0.00001, written out in full, and 1e-7.
    const Case cases[] = {{3.5, "3.5"}, {0.00001, "0.00001"}, {-2, "-2.0"}, {0.1, "0.1"}, {1e-7, "1e-7"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LabValue v;
        v.cl = c.limit;
        const QString text = LabSheet{{v}, {}}.encode();
        // The trailing comma marks the end of the number: without it, 3.5 would also match 3.55.
        // It is there because nt follows the limits.
        EXPECT_TRUE(text.contains(QStringLiteral("\"cl\":") + QLatin1String(c.text) + u','));
        ASSERT_TRUE(LabSheet::parse(text));
        EXPECT_EQ(LabSheet::parse(text)->values.at(0).cl, c.limit);
    }
}

TEST(LabSheetJson, JsonWriterTakesSheetsAndValuesAsTheyAre) {
    const LabSheet sheet{{glucose()}, QStringLiteral("n")};
    const OJson fromSheet = sheet;
    const OJson fromValue = glucose();
    EXPECT_EQ(fromSheet, sheet.toJson());
    EXPECT_EQ(fromValue, glucose().toJson());
    EXPECT_EQ(fromSheet["v"][0], fromValue);
}

TEST(LabValueJson, ReadsTextKeysInTheirTextForm) {
    const LabValue v =
        LabValue::fromJson(json(R"({"id":7,"n":"Hb","ne":null,"u":"g/dL","v":12.5,"nt":true,"f":"L"})"));
    EXPECT_EQ(v.id, QStringLiteral("7"));
    EXPECT_EQ(v.n, QStringLiteral("Hb"));
    EXPECT_EQ(v.ne, QString());
    EXPECT_EQ(v.g, QString());  // missing
    EXPECT_EQ(v.u, QStringLiteral("g/dL"));
    EXPECT_EQ(v.v, QStringLiteral("12.5"));
    EXPECT_EQ(v.nt, QStringLiteral("true"));
    EXPECT_EQ(v.f, QStringLiteral("L"));
    EXPECT_EQ(v.k, 0);
    EXPECT_FALSE(v.lo || v.hi || v.cl || v.ch);
}

// The number is cut to its whole part first, so 1.9 counts as 1 and 0.99 as 0. Other numbers, null
// and a missing key give 0 instead of an error.
TEST(LabValueJson, KindIsTextOnlyWhenItsWholePartIsOne) {
    struct Case {
        const char* json;
        int kind;
    };
    const Case cases[] = {{R"({"k":1})", 1},  {R"({"k":1.0})", 1},  {R"({"k":1.9})", 1},
                          {R"({"k":0})", 0},  {R"({"k":2})", 0},    {R"({"k":0.99})", 0},
                          {R"({"k":-1})", 0}, {R"({"k":null})", 0}, {R"({})", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(LabValue::fromJson(json(c.json)).k, c.kind);
    }
}

TEST(LabValueJson, ReadsLimitsFromNumbersAndNumericTexts) {
    struct Case {
        const char* json;
        std::optional<double> lo;
    };
    // Numeric texts are trimmed before reading. Blank text, null, a boolean and a list all mean no
    // limit and raise nothing, and the last row shows that key case does not matter.
    const Case cases[] = {{R"({"lo":3})", 3.0},     {R"({"lo":3.5})", 3.5}, {R"({"lo":" 4.25 "})", 4.25},
                          {R"({"lo":"-1"})", -1.0}, {R"({"lo":""})", {}},   {R"({"lo":"   "})", {}},
                          {R"({"lo":null})", {}},   {R"({"lo":true})", {}}, {R"({"lo":[1]})", {}},
                          {R"({"LO":2})", 2.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(LabValue::fromJson(json(c.json)).lo, c.lo);
    }
    const LabValue all = LabValue::fromJson(json(R"({"lo":1,"hi":"2","cl":0.5,"ch":"9"})"));
    EXPECT_EQ(all.hi, 2.0);
    EXPECT_EQ(all.cl, 0.5);
    EXPECT_EQ(all.ch, 9.0);
}

// Marks where leniency ends. A limit text that is not blank must be a finite number in full, so "5
// mg" and "inf" throw. k is stricter: even the text "1" throws, although a limit accepts numeric
// text.
TEST(LabValueJson, RefusesAKindThatIsNotANumberOrALimitTextThatIsNotOne) {
    const char* cases[] = {R"({"k":"1"})",     R"({"k":true})",   R"({"k":[1]})",     R"({"lo":"abc"})",
                           R"({"hi":"5 mg"})", R"({"cl":"inf"})", R"({"ch":"1.2.3"})"};
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        EXPECT_THROW(LabValue::fromJson(json(c)), LabValueError);
    }
}

TEST(LabValueJson, CopyIsEqualAndIndependent) {
    const LabValue original = glucose();
    LabValue copy = original.copy();
    EXPECT_EQ(copy, original);
    copy.v = QStringLiteral("120");
    copy.lo.reset();
    EXPECT_EQ(original.v, QStringLiteral("95"));
    EXPECT_EQ(original.lo, 70.0);
}

TEST(LabValueNames, DisplayNameKeyAndSubtitle) {
    struct Case {
        const char* id;
        const char* n;
        const char* ne;
        const char* display;
        const char* key;
        const char* subtitle;
    };
    // A filled id is the key as it stands; otherwise the key is "n:" plus the display name in
    // lower case. The display name is ne, or n when ne is empty. The subtitle is n only if ne is
    // filled and differs, so the Ferritin row has none.
    const Case cases[] = {
        {"t9", "سكر", "Glucose", "Glucose", "t9", "سكر"},
        {"", "سكر", "Glucose", "Glucose", "n:glucose", "سكر"},
        {"", "HbA1c", "", "HbA1c", "n:hba1c", ""},
        {"", "", "TSH", "TSH", "n:tsh", ""},
        {"", "Ferritin", "Ferritin", "Ferritin", "n:ferritin", ""},
        {"x", "", "", "", "x", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        LabValue v;
        v.id = QString::fromUtf8(c.id);
        v.n = QString::fromUtf8(c.n);
        v.ne = QString::fromUtf8(c.ne);
        EXPECT_EQ(v.displayName(), QString::fromUtf8(c.display));
        EXPECT_EQ(v.key(), QString::fromUtf8(c.key));
        EXPECT_EQ(v.subtitle(), QString::fromUtf8(c.subtitle));
    }
}

TEST(LabSheetParse, GivesNoSheetForUnreadableText) {
    // The last two rows show that one refused value costs the whole sheet: no exception leaves
    // parse(), and the good first value is not returned alone.
    const char* cases[] = {"",
                           "   \n",
                           "[]",
                           "[{\"v\":[]}]",
                           "{\"v\":[",
                           "not json",
                           "5",
                           "\"text\"",
                           "{\"v\":5}",
                           "{\"v\":\"x\"}",
                           "{\"v\":{}}",
                           "{\"v\":[{\"k\":\"1\"}]}",
                           "{\"v\":[{\"n\":\"A\",\"v\":\"1\"},{\"lo\":\"low\"}]}"};
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        EXPECT_FALSE(LabSheet::parse(QString::fromUtf8(c)).has_value());
    }
}

TEST(LabSheetParse, ReadsValuesAndNoteLeniently) {
    struct Case {
        const char* text;
        qsizetype values;
        const char* note;
    };
    // Items that are not objects are skipped, so the fourth row keeps one value of five. An object
    // with a bad field is different: it fails the whole parse.
    const Case cases[] = {
        {R"({"note":"see report"})", 0, "see report"},
        {R"({"v":null,"note":null})", 0, ""},
        {R"({})", 0, ""},
        {R"({"v":[1,"a",null,[],{"n":"A","v":"1"}],"note":5})", 1, "5"},
        {R"({"V":[{"n":"A"},{"n":"B"}],"Note":"x"})", 2, "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto sheet = LabSheet::parse(QString::fromUtf8(c.text));
        ASSERT_TRUE(sheet.has_value());
        EXPECT_EQ(sheet->values.size(), c.values);
        EXPECT_EQ(sheet->note, QString::fromUtf8(c.note));
    }
}

TEST(LabSheetParse, KeepsStoredFlagsAndRoundTripsTheEncodedForm) {
    LabValue stale = glucose();
    stale.f = QStringLiteral("HH");  // 95 is normal, but parsing does not flag again
    // The blanks around the note must survive the round trip; trimming is left to Lab::clean.
    const LabSheet sheet{{stale, glucose()}, QStringLiteral("  note  ")};
    const auto back = LabSheet::parse(sheet.encode());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, sheet);
    EXPECT_EQ(back->values.at(0).f, QStringLiteral("HH"));
    EXPECT_EQ(back->encode(), sheet.encode());
}

TEST(LabSheetEmpty, NeedsNoValuesAndABlankNote) {
    // The inner parentheses keep the commas in the braces from splitting the macro argument. As
    // the last line shows, even a default LabValue counts as content.
    EXPECT_TRUE((LabSheet{{}, {}}).isEmpty());
    EXPECT_TRUE((LabSheet{{}, QStringLiteral(" \n\t")}).isEmpty());
    EXPECT_FALSE((LabSheet{{}, QStringLiteral(" x ")}).isEmpty());
    EXPECT_FALSE((LabSheet{{LabValue{}}, {}}).isEmpty());
}

}  // namespace
