#include <gtest/gtest.h>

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
    EXPECT_EQ(j.lower().begin().key(), "ok");
}

TEST(Js, LenientGetters) {
    const Js j = parse(R"({"t": "true", "n": 1, "s42": "42", "s4x": "4x", "f": 7.9, "d": "3.5", "z": null,
                          "hex": "0x1F", "neg": "-12", "whole": 5, "real": 5.0, "e": "1e3", "dot": "4.0"})");
    EXPECT_FALSE(j.b("t"));
    EXPECT_FALSE(j.b("n"));
    EXPECT_EQ(j.i("s42"), 42);
    EXPECT_EQ(j.iN("s42").value(), 42);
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
    EXPECT_FALSE(j.sn("z").has_value());
    EXPECT_TRUE(j.has("z"));
    EXPECT_FALSE(j.has("missing"));
}

TEST(Js, ObjectsAndLists) {
    const Js j = parse(R"({"o": {"X": 1}, "l": [{"a": 1}, {"a": 2}], "bad": [1], "arr": [], "num": 3})");
    EXPECT_EQ(j.o("O").i("x"), 1);
    EXPECT_FALSE(j.o("missing").b("ok"));
    EXPECT_EQ(j.list("L").size(), 2);
    EXPECT_EQ(j.list("l")[1].i("a"), 2);
    EXPECT_TRUE(j.list("missing").isEmpty());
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
