/*
 * Checks the order of debtors, the reading of their oldest date and what a copy keeps. The tests
 * build their records through one helper; the ordering tests then sort them with the record's own
 * three-way comparators and compare the resulting ids.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "data/records/med_debtor.h"

namespace {

MedDebtor debtor(const char* id, double amount, const char* oldest) {
    MedDebtor d(id);
    d.amount = amount;
    d.oldestText = oldest;
    return d;
}

// Turns a three-way result into the less-than that the sort needs. The sort is stable, so tied
// records keep their input order; the tests list tied records the wrong way round to prove that
// the comparator itself breaks the tie.
QStringList idsSorted(QList<MedDebtor> list, int (*cmp)(const MedDebtor&, const MedDebtor&)) {
    std::stable_sort(list.begin(), list.end(), [cmp](const auto& a, const auto& b) { return cmp(a, b) < 0; });
    QStringList ids;
    for (const auto& d : list) ids.append(d.patientId);
    return ids;
}

TEST(MedDebtor, ByAmountLargestFirstThenOldest) {
    const QList<MedDebtor> list{debtor("a", 50, "2026-02-01T00:00:00"),
                                debtor("mar", 80, "2026-03-01T00:00:00"),
                                debtor("jan", 80, "2026-01-15T00:00:00")};
    EXPECT_EQ(idsSorted(list, &MedDebtor::byAmount), QStringList({"jan", "mar", "a"}));
}

TEST(MedDebtor, ByOldestPutsUndatedLastAndLargerFirstOnTies) {
    const QList<MedDebtor> list{debtor("none", 500, ""), debtor("small", 10, "2026-01-01T08:00:00"),
                                debtor("big", 90, "2026-01-01T08:00:00"),
                                debtor("late", 5, "2026-05-01T00:00:00")};
    EXPECT_EQ(idsSorted(list, &MedDebtor::byOldest), QStringList({"big", "small", "late", "none"}));
    EXPECT_EQ(MedDebtor::byOldest(debtor("x", 1, ""), debtor("y", 1, "")), 0);
}

TEST(MedDebtor, OldestDate) {
    // Empty and unreadable text both give the start of year 9999, which fits undated debtors
    // sorting last.
    EXPECT_EQ(debtor("a", 1, "").oldest(), QDateTime(QDate(9999, 1, 1), QTime(0, 0)));
    EXPECT_EQ(debtor("a", 1, "garbage").oldest(), QDateTime(QDate(9999, 1, 1), QTime(0, 0)));
    EXPECT_EQ(debtor("a", 1, "2026-02-03T09:30:00").oldest(), QDateTime(QDate(2026, 2, 3), QTime(9, 30)));
}

TEST(MedDebtor, CopyComparesEqual) {
    MedDebtor d = debtor("p", 42.5, "2026-02-03T09:30:00");
    d.name = "Sara";
    d.count = 2;
    const MedDebtor c = d.copy();
    EXPECT_EQ(MedDebtor::byAmount(d, c), 0);
    EXPECT_EQ(MedDebtor::byOldest(d, c), 0);
    EXPECT_EQ(c.name, "Sara");
    EXPECT_EQ(c.count, 2);
    EXPECT_EQ(c.oldest(), d.oldest());
}

}  // namespace
