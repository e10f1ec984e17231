/*
 * Checks Tally, which groups items by key, keeps the first item met for each key and lists those
 * by falling count.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "data/store/tally.h"

namespace {

TEST(Tally, KeepsTheFirstItemOfEachKeyMostCountedFirst) {
    Tally<QString> tally;
    // The key is the first letter: c is met three times, b twice, a once, so top gives c1, b1, a1.
    for (const char* item : {"a1", "b1", "c1", "b2", "c2", "c3"}) tally.add(QString(item).left(1), item);
    EXPECT_EQ(tally.top(5), QStringList({"c1", "b1", "a1"}));
    EXPECT_EQ(tally.top(1), QStringList({"c1"}));
    EXPECT_TRUE(Tally<QString>().top(3).isEmpty());
}

TEST(Tally, EqualCountsKeepTheOrderFirstMetAndMinCountDropsRareKeys) {
    Tally<QString> tally;
    for (const char* item : {"x", "y", "z", "y", "x", "w"}) tally.add(item, item);
    EXPECT_EQ(tally.top(10), QStringList({"x", "y", "z", "w"}));
    EXPECT_EQ(tally.top(10, 2), QStringList({"x", "y"}));
    EXPECT_TRUE(tally.top(10, 3).isEmpty());
}

}  // namespace
