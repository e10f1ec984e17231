/*
 * Checks the list of used items that is stored as JSON text: parse reads it leniently, dropping
 * what it can't use instead of throwing, and encode writes it back under short keys. Both leave
 * out items with a blank name, so an empty list and empty text stand for each other. The display
 * texts are built from whichever parts are filled.
 */
#include <gtest/gtest.h>

#include "data/records/used_item.h"

namespace {

TEST(UsedItem, BadInputGivesNoItems) {
    for (const char* text : {"", "   ", R"({"n":"x"})", "[oops", "42"})
        EXPECT_TRUE(UsedItem::parse(text).isEmpty()) << text;
}

TEST(UsedItem, SkipsBadElementsAndKeepsFirstForty) {
    // The number and the bare text are no objects and the last name is blank, so one of four
    // elements is left, with its amount trimmed.
    const auto mixed = UsedItem::parse(R"([3, "str", {"n": "Gauze", "a": " 2 ", "u": "pcs"}, {"n": "   "}])");
    ASSERT_EQ(mixed.size(), 1);
    EXPECT_EQ(mixed[0].name, "Gauze");
    EXPECT_EQ(mixed[0].amount, "2");
    // Builds 45 valid items, m0 to m44; the limit of 40 keeps the front of the list, so m39 is
    // last.
    QString many = "[";
    for (int i = 0; i < 45; ++i) many += QString(R"(%1{"n":"m%2"})").arg(i ? "," : "").arg(i);
    const auto items = UsedItem::parse(many + "]");
    ASSERT_EQ(items.size(), 40);
    EXPECT_EQ(items.last().name, "m39");
}

TEST(UsedItem, ReadsTextFormsAndLimits) {
    // This letter takes two bytes in UTF-8, so the expected 150 shows that the limit counts
    // characters and not bytes.
    const QString longName(200, QChar(0x0628));
    const auto items = UsedItem::parse(QString(R"([{"n": 5}, {"n": "%1", "a": "%2", "u": "%3"}])")
                                           .arg(longName, QString(40, 'a'), QString(25, 'u')));
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].name, "5");
    EXPECT_EQ(items[1].name.size(), 150);
    EXPECT_EQ(items[1].amount.size(), 30);
    EXPECT_EQ(items[1].unit.size(), 20);
}

TEST(UsedItem, EncodeDropsBlankNamesAndEmptyParts) {
    EXPECT_EQ(UsedItem::encode({{"  ", "1", "g"}, {"", "", ""}}), "");
    EXPECT_EQ(UsedItem::encode({}), "");
    const UsedItem item{"Syringe", " 2 ", ""};
    EXPECT_EQ(UsedItem::encode({item}), R"([{"n":"Syringe","a":"2"}])");
    EXPECT_EQ(item.text(), "Syringe 2");
    const UsedItem unitOnly{"Tape", "", "roll"};
    EXPECT_EQ(unitOnly.amountText(), "roll");
    EXPECT_EQ(unitOnly.text(), "Tape roll");
    EXPECT_EQ((UsedItem{"Swab", "", ""}.text()), "Swab");
}

TEST(UsedItem, EncodeParseRoundTrip) {
    const QList<UsedItem> items{{"Gloves", "2", "pairs"}, {"Alcohol", "10", "ml"}};
    const auto back = UsedItem::parse(UsedItem::encode(items));
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[1].name, "Alcohol");
    EXPECT_EQ(back[1].unit, "ml");
}

}  // namespace
