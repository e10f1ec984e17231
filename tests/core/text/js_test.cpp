/*
 * Reads small JSON texts through a wrapper whose key lookup ignores case, and pins what comes back
 * for values that are missing, null, of another type or out of range. The scalar getters answer
 * with a default and their optional forms with an empty optional, so the two together tell a real
 * 0 from an unreadable value. Nested objects and lists are stricter: a missing one reads as empty,
 * but one of the wrong type throws.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/text/js.h"

namespace {

Js parse(const char* text) {
    return Js(OJson::parse(text));
}

TEST(Js, KeysIgnoreCaseAndRawKeepsSpelling) {
    const Js j = parse(R"({"OK": true, "Message": "hi", "a": 1, "A": 2})");
    EXPECT_TRUE(j.b("ok"));
    EXPECT_EQ(j.message().value(), "hi");
    EXPECT_TRUE(j.raw().contains("OK"));
    EXPECT_EQ(j.i("a"), 2);  // the later key wins
    // Lowering keeps the order of the text; sorted keys would put "a" first.
    EXPECT_EQ(j.lower().begin().key(), "ok");
}

TEST(Js, LenientGetters) {
    const Js j = parse(R"({"t": "true", "n": 1, "s42": "42", "s4x": "4x", "f": 7.9, "d": "3.5", "z": null,
                          "hex": "0x1F", "neg": "-12", "whole": 5, "real": 5.0, "e": "1e3", "dot": "4.0"})");
    // The text "true" and the number 1 do not count as true; the value has to be a JSON boolean.
    EXPECT_FALSE(j.b("t"));
    EXPECT_FALSE(j.b("n"));
    EXPECT_EQ(j.i("s42"), 42);
    EXPECT_EQ(j.iN("s42").value(), 42);
    // Text must be an integer from end to end, so the 4 of "4x" is not used. The same rule makes
    // "4.0" below read as 0.
    EXPECT_EQ(j.i("s4x"), 0);
    EXPECT_FALSE(j.iN("s4x").has_value());
    EXPECT_EQ(j.i("f"), 7);
    EXPECT_EQ(j.i("hex"), 31);
    EXPECT_EQ(j.i("neg"), -12);
    EXPECT_EQ(j.i("dot"), 0);
    EXPECT_DOUBLE_EQ(j.d("d"), 3.5);
    EXPECT_DOUBLE_EQ(j.d("e"), 1000);
    EXPECT_DOUBLE_EQ(j.d("z"), 0);
    EXPECT_EQ(j.s("whole"), "5");
    EXPECT_EQ(j.s("real"), "5.0");
    EXPECT_EQ(j.s("n"), "1");
    EXPECT_EQ(parse(R"({"b": true})").s("b"), "true");
    EXPECT_EQ(j.s("missing"), "");
    EXPECT_FALSE(j.sn("missing").has_value());
    // A null counts as present for has() but is empty for sn(), so has() tells of the key, not of
    // a usable value.
    EXPECT_FALSE(j.sn("z").has_value());
    EXPECT_TRUE(j.has("z"));
    EXPECT_FALSE(j.has("missing"));
}

// Numbers past the range of the integer they are read into give the lenient default, never a value
// of a cast past the range (kept from the fuzzing of the reader).
TEST(Js, NumbersPastTheIntegerRangeReadAsNothing) {
    // The range applies to the number without its fraction: -2147483648.9 counts as -2147483648,
    // the lowest int, and is accepted, while 2147483648 is one past the highest int and fits the
    // wide read alone.
    const struct {
        const char* reply;
        std::optional<long long> wide;
        std::optional<int> narrow;
    } cases[] = {
        {R"({"n": 1e300})", std::nullopt, std::nullopt},
        {R"({"n": -1e300})", std::nullopt, std::nullopt},
        {R"({"n": 1e19})", std::nullopt, std::nullopt},
        {R"({"n": 9223372036854775808})", std::nullopt, std::nullopt},
        {R"({"n": 18446744073709551615})", std::nullopt, std::nullopt},
        {R"({"n": 9.3e18})", std::nullopt, std::nullopt},
        {R"({"n": "9223372036854775808"})", std::nullopt, std::nullopt},
        {R"({"n": "0x8000000000000000"})", std::nullopt, std::nullopt},
        {R"({"n": 9223372036854775807})", 9223372036854775807LL, std::nullopt},
        {R"({"n": -9223372036854775808})", std::numeric_limits<long long>::min(), std::nullopt},
        {R"({"n": 2147483648})", 2147483648LL, std::nullopt},
        {R"({"n": -2147483648.9})", -2147483648LL, std::numeric_limits<int>::min()},
        {R"({"n": 2147483647})", 2147483647LL, 2147483647},
        {R"({"n": -7.9})", -7, -7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        const Js j = parse(c.reply);
        EXPECT_EQ(j.iN("n"), c.wide);
        EXPECT_EQ(j.i("n"), c.wide.value_or(0));
        EXPECT_EQ(j.iN<int>("n"), c.narrow);
        EXPECT_EQ(j.i<int>("n"), c.narrow.value_or(0));
    }
    // JSON text cannot spell them, but a value built in code can hold them.
    for (const double d : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        // NaN compares false with both bounds, so a range check written as two rejections would
        // let it through to the cast.
        const Js j(OJson{{"n", d}});
        EXPECT_FALSE(j.iN("n").has_value());
        EXPECT_EQ(j.i<int>("n"), 0);
    }
}

// Inputs with which fuzzing of the reader found a cast past the range, kept as they were found.
TEST(Js, InputsThatFuzzingFoundFaultsWith) {
    const struct {
        const char* input;
        const char* key;
    } found[] = {
        {R"([{")SvDPreci":1184467440737095516150,"Discrunt":2},{"SrvId":0,"Tezt":"x"}])", ")SvDPreci"},
        {R"([{"Kind":1e192,"Texu":"#####################A*sthma","Cod%":"J45"}])", "Kind"},
    };
    for (const auto& f : found) {
        SCOPED_TRACE(f.input);
        // The first number is about 1.2e21 and the second 1e192, while a long long ends near
        // 9.2e18.
        const Js j(OJson::parse(f.input).at(0));
        EXPECT_FALSE(j.iN(f.key).has_value());
        EXPECT_EQ(j.i(f.key), 0);
        EXPECT_EQ(j.i<int>(f.key), 0);
    }
}

TEST(Js, ObjectsAndLists) {
    const Js j = parse(R"({"o": {"X": 1}, "l": [{"a": 1}, {"a": 2}], "bad": [1], "arr": [], "num": 3})");
    EXPECT_EQ(j.o("O").i("x"), 1);
    // A missing object reads as one without keys, so chained getters need no check in between.
    EXPECT_FALSE(j.o("missing").b("ok"));
    EXPECT_EQ(j.list("L").size(), 2);
    EXPECT_EQ(j.list("l")[1].i("a"), 2);
    EXPECT_TRUE(j.list("missing").isEmpty());
    // The elements of a list must be objects; a bare number among them throws.
    EXPECT_THROW(j.list("bad"), JsTypeError);
    EXPECT_THROW(j.o("l"), JsTypeError);
    EXPECT_THROW(j.list("num"), JsTypeError);
    EXPECT_FALSE(Js(OJson()).b("ok"));
}

TEST(Js, StrMapOfScalars) {
    const auto m = parse(R"({"Scalars": {"a": 1, "b": null, "c": "x", "d": 2.5}})").strMap();
    EXPECT_EQ(m.value("a"), "1");
    EXPECT_EQ(m.value("b"), "");
    EXPECT_EQ(m.value("c"), "x");
    EXPECT_EQ(m.value("d"), "2.5");
    EXPECT_TRUE(parse("{}").strMap().isEmpty());
}

}  // namespace
