/*
 * Checks a lab test definition from its JSON form to the blank value it yields for a patient.
 * fromJs() reads loosely spelled input, toJson() and payload() write two forms with different
 * keys, and toValue() builds a LabValue whose limits depend on kind and sex. The tests start from
 * JSON text, so those for the later steps also rely on the reader.
 */
#include <gtest/gtest.h>

#include "data/records/json_text.h"
#include "data/records/lab_test.h"

namespace {

LabTest readLabTest(const char* json) {
    return LabTest::fromJs(Js(OJson::parse(json)));
}

TEST(LabTests, ReadingTakesKeysInAnyCaseAndLimitsAsNumbersOrNumericTexts) {
    const LabTest t =
        readLabTest(R"({"ID":"hb","Name":"هيموغلوبين","nameen":"Hemoglobin","grp":"CBC","unit":"g/dL",
        "kind":0,"low":12,"HIGH":"16","lowF":" 11.5 ","highF":null,"critLow":"x","critHigh":"",
        "normal":"","choices":null,"srv":[3,"4",5.9,true],"sort":7})");
    EXPECT_EQ(t.id, "hb");
    EXPECT_EQ(t.nameEn, "Hemoglobin");
    EXPECT_EQ(t.grp, "CBC");
    EXPECT_EQ(t.low, 12);
    EXPECT_EQ(t.high, 16);
    EXPECT_EQ(t.lowF, 11.5);
    EXPECT_FALSE(t.highF);
    // The text "x" is no number and is read as unset without an error, unlike a limit of a
    // LabValue, where such text throws.
    EXPECT_FALSE(t.critLow);
    EXPECT_FALSE(t.critHigh);
    EXPECT_TRUE(t.choices.isEmpty());
    // Only JSON numbers are kept, cut to their whole part: 5.9 becomes 5, while the text "4" and
    // true are dropped.
    EXPECT_EQ(t.srv, QList<long long>({3, 5}));
    EXPECT_EQ(t.sort, 7);
    EXPECT_EQ(t.title(), "Hemoglobin");

    struct Case {
        const char* json;
        int kind;
    };
    // 1 is accepted as a number or as text; the other numbers and a missing key fall back to 0.
    const Case kinds[] = {{R"({"kind":1})", 1},
                          {R"({"kind":2})", 0},
                          {R"({"kind":"1"})", 1},
                          {R"({})", 0},
                          {R"({"kind":-1})", 0}};
    for (const Case& c : kinds) EXPECT_EQ(readLabTest(c.json).kind, c.kind) << c.json;

    const LabTest text = readLabTest(R"({"name":"Culture","kind":1,"choices":["negative",2,null]})");
    // Unlike srv, this list keeps its length: 2 becomes a text and null an empty one.
    EXPECT_EQ(text.choices, QStringList({"negative", "2", ""}));
    EXPECT_EQ(text.title(), "Culture");
    EXPECT_EQ(text.sort, 0);
}

// Null choices read as an empty list, but a single text or number is refused instead of becoming a
// list of one.
TEST(LabTests, ChoicesOrServicesThatAreNoListFailTheRead) {
    EXPECT_THROW(readLabTest(R"({"choices":"a,b"})"), JsTypeError);
    EXPECT_THROW(readLabTest(R"({"srv":5})"), JsTypeError);
}

TEST(LabTests, CachedFormAndSaveFormKeepTheirKeyOrder) {
    const LabTest t = readLabTest(
        R"({"id":"k","name":"K","kind":0,"low":3.5,"high":5,"choices":["a"],"srv":[2],"sort":3})");
    // Unset limits are written as null, not left out as in a LabValue.
    EXPECT_EQ(jsontext::dump(t.toJson()),
              R"({"id":"k","name":"K","nameEn":"","grp":"","unit":"","kind":0,"low":3.5,"high":5.0,)"
              R"("lowF":null,"highF":null,"critLow":null,"critHigh":null,"normal":"","choices":["a"],)"
              R"("srv":[2],"sort":3})");
    // This form has capitalised keys and leaves out sort, so the round trip below uses the cached
    // form.
    EXPECT_EQ(jsontext::dump(t.payload()),
              R"({"Id":"k","Name":"K","NameEn":"","Grp":"","Unit":"","Kind":0,"Low":3.5,"High":5.0,)"
              R"("LowF":null,"HighF":null,"CritLow":null,"CritHigh":null,"Normal":"","Choices":["a"],)"
              R"("Srv":[2]})");
    EXPECT_EQ(LabTest::fromJs(Js(t.toJson())), t);
}

TEST(LabTests, TheBlankValueTakesTheRangeForThePatientsSex) {
    struct Case {
        const char* json;
        int sex;
        std::optional<double> lo;
        std::optional<double> hi;
    };
    const char* womenHigh = R"({"low":4,"high":10,"highF":8})";
    const char* both = R"({"low":4,"high":10,"lowF":3,"highF":12})";
    const char* womenHighOnly = R"({"high":10,"lowF":3,"highF":8})";
    const char* general = R"({"low":4,"high":10})";
    // Sex 1 takes the general pair. Sex 2 takes the women's pair as a whole once either end is
    // set, so womenHigh has no low limit and does not borrow 4. Other codes take the wider range:
    // for both, min(4, 3) = 3 and max(10, 12) = 12. An end missing from one pair counts as open,
    // so womenHigh with sex 0 has no low limit. Without women's limits the general pair holds.
    const Case cases[] = {
        {womenHigh, 2, std::nullopt, 8},
        {womenHigh, 0, std::nullopt, 10},
        {womenHigh, 1, 4, 10},
        {both, 2, 3, 12},
        {both, 1, 4, 10},
        {both, 0, 3, 12},
        {both, 7, 3, 12},
        {womenHighOnly, 0, std::nullopt, 10},
        {general, 2, 4, 10},
        {general, 0, 4, 10},
    };
    for (const Case& c : cases) {
        const LabValue v = readLabTest(c.json).toValue(c.sex);
        EXPECT_EQ(v.lo, c.lo) << c.json << " sex " << c.sex;
        EXPECT_EQ(v.hi, c.hi) << c.json << " sex " << c.sex;
    }
}

TEST(LabTests, TheBlankValueCopiesNamesAndLimitsOfANumberAndTheNormalTextOfAText) {
    const LabValue n =
        readLabTest(R"({"id":"k","name":"بوتاسيوم","nameEn":"Potassium","grp":"Elec","unit":"mmol/L",
        "low":3.5,"high":5,"critLow":2.5,"critHigh":6.5,"normal":"ignored"})")
            .toValue(1);
    EXPECT_EQ(n.id, "k");
    EXPECT_EQ(n.ne, "Potassium");
    EXPECT_EQ(n.g, "Elec");
    EXPECT_EQ(n.u, "mmol/L");
    EXPECT_EQ(n.k, 0);
    EXPECT_EQ(n.cl, 2.5);
    EXPECT_EQ(n.ch, 6.5);
    // A number value does not take over the normal text, given as "ignored" above; v and f stay
    // blank until there is a result.
    EXPECT_TRUE(n.nt.isEmpty());
    EXPECT_TRUE(n.v.isEmpty());
    EXPECT_TRUE(n.f.isEmpty());

    const LabValue t = readLabTest(R"({"id":"c","name":"Culture","kind":1,"low":1,"high":2,"critLow":0,
        "critHigh":3,"normal":"Negative"})")
                           .toValue(2);
    EXPECT_EQ(t.k, 1);
    EXPECT_EQ(t.nt, "Negative");
    EXPECT_FALSE(t.lo);
    EXPECT_FALSE(t.hi);
    EXPECT_FALSE(t.cl);
    EXPECT_FALSE(t.ch);
    // The limits of the definition are not copied to a text value, so their four keys are missing
    // here altogether.
    EXPECT_EQ(jsontext::dump(t.toJson()),
              R"({"id":"c","n":"Culture","ne":"","g":"","u":"","k":1,"v":"","nt":"Negative","f":""})");
}

}  // namespace
