// Decoding outside JSON: nesting refused past the bound before anything deep is built, and the
// parser's complaint never carries a long piece of the text.
#include <gtest/gtest.h>

#include <string>

#include "core/text/bounded_json.h"
#include "core/text/outside_text.h"

namespace {

// Repeats the opening text, puts the inner text in the middle and repeats the closing text. An
// empty closing text leaves the nest unclosed.
std::string nested(int depth, const std::string& open, const std::string& close, const std::string& inner) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += inner;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

// One step of nesting; the opening text may open more than one level.
struct DepthCase {
    const char* name;
    std::string open;
    std::string close;
};

TEST(BoundedJson, NestingUpToTheBoundDecodesAndOneLevelMoreIsRefused) {
    const std::vector<DepthCase> cases{
        {"lists", "[", "]"},
        {"objects", R"({"a":)", "}"},
        {"lists in objects", R"({"a":[)", "]}"},
    };
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A pair of object and list counts as two levels.
        const int perStep = c.open.size() > 5 ? 2 : 1;
        // The opening text of an object has 5 characters and that of the pair has 6, so only the
        // pair counts double. Halving the bound for it reaches the exact depth below only while
        // the bound is even.
        const int steps = bounded_json::maxDepth / perStep;
        const OJson ok = bounded_json::parse(nested(steps, c.open, c.close, "1"));
        const OJson* at = &ok;
        int depth = 0;
        // Walks down the first child of each level until it meets the number 1, so the count is
        // the depth really decoded, not the depth asked for.
        while (at->is_structured()) {
            at = at->is_array() ? &(*at)[0] : &(*at)["a"];
            ++depth;
        }
        EXPECT_EQ(depth, bounded_json::maxDepth);
        EXPECT_THROW(bounded_json::parse(nested(steps + 1, c.open, c.close, "1")), OJson::parse_error);
        // Far past the bound, unclosed as a hostile reply would be: refused without building it.
        try {
            bounded_json::parse(nested(200000, c.open, "", ""));
            ADD_FAILURE() << "a nest of 200,000 levels decoded";
        } catch (const OJson::parse_error& e) {
            // An unclosed nest is a parse error anyway; matching these words shows that the depth
            // stopped it and not the missing end.
            EXPECT_NE(std::string(e.what()).find("nested deeper than"), std::string::npos) << e.what();
        }
    }
}

TEST(BoundedJson, TheComplaintAboutALongTokenIsShort) {
    // Two million digits are far beyond the largest double, so this is a well-formed number that
    // still cannot be read.
    const std::string big(2'000'000, '7');
    const std::vector<std::pair<const char*, std::string>> cases{
        {"an unclosed string", R"({"ok":")" + std::string(2'000'000, 'a')},
        {"a number out of range", "[" + big + "]"},
        {"a long bad literal", "[" + std::string(2'000'000, 't') + "]"},
        {"text after the value", R"({"ok":true})" + std::string(2'000'000, 'x')},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        try {
            bounded_json::parse(text);
            ADD_FAILURE() << "decoded";
        } catch (const OJson::parse_error& e) {
            // The extra 100 leaves room for the parser's own words around the piece of text it
            // quotes.
            EXPECT_LE(std::string(e.what()).size(), static_cast<size_t>(outside_text::maxChars) + 100);
            EXPECT_NE(std::string(e.what()).find("parse error"), std::string::npos) << e.what();
        }
    }
}

TEST(BoundedJson, GoodTextDecodesAsThePlainParserDoes) {
    const std::string text = R"({"b":1,"a":[5.0,"محمد",null,{"z":true}]})";
    EXPECT_EQ(bounded_json::parse(text), OJson::parse(text));
    // Writing the value back to the same text shows that "b" stays before "a" and that 5.0 does
    // not turn into 5.
    EXPECT_EQ(bounded_json::parse(text).dump(), text);
}

TEST(OutsideText, CutsKeepWholeCharacters) {
    // Each emoji takes two UTF-16 units, so the bound falls in the middle of the first one. The
    // cut must step back one unit, leaving only the letters.
    const QString pairs =
        QString(outside_text::maxChars, u'a').left(outside_text::maxChars - 1) + QStringLiteral("😀😀");
    const QString cut = outside_text::cut(pairs);
    EXPECT_EQ(cut.size(), outside_text::maxChars - 1);
    EXPECT_FALSE(cut.back().isHighSurrogate());
    EXPECT_EQ(outside_text::cut(QStringLiteral("short")), "short");
    // This letter takes two bytes in UTF-8, and for a std::string the bound counts bytes. An odd
    // size would mean half a letter at the end.
    const std::string arabic = QString(400, QChar(0x0645)).toStdString();
    const std::string bytes = outside_text::cut(arabic);
    EXPECT_LE(bytes.size(), static_cast<size_t>(outside_text::maxChars));
    EXPECT_EQ(bytes.size() % 2, 0u);
    EXPECT_EQ(QString::fromStdString(bytes),
              QString(static_cast<qsizetype>(bytes.size() / 2), QChar(0x0645)));
}

TEST(OutsideText, AServersMessageIsCutToWholeCharacters) {
    const std::vector<std::pair<const char*, std::string>> cases{
        {"latin", std::string(1'000'000, 'x')},
        {"arabic", QString(500'000, QChar(0x0645)).toStdString()},
        {"emoji", QString::fromUtf8("😀").repeated(200'000).toStdString()},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        const std::optional<QString> message = Js(OJson{{"Message", text}}).message();
        ASSERT_TRUE(message);
        // One unit below the bound is allowed because stepping back from a split emoji costs one.
        EXPECT_GE(message->size(), outside_text::maxChars - 1);
        EXPECT_LE(message->size(), outside_text::maxChars);
        EXPECT_TRUE(QString::fromStdString(text).startsWith(*message));
    }
    // The key is found as "Message" above and as "message" here. A number is given as its text,
    // and null counts as no message.
    EXPECT_EQ(Js(OJson{{"message", "Clinic suspended"}}).message(), QString("Clinic suspended"));
    EXPECT_EQ(Js(OJson{{"message", 5}}).message(), QString("5"));
    EXPECT_FALSE(Js(OJson{{"message", nullptr}}).message());
}

}  // namespace
