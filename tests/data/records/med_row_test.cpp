/*
 * Pins how typed values are read out of a QVariantMap row and how OrderedRow builds one. The req
 * readers throw RowError for an absent, NULL or wrongly typed column. The OrNull readers return no
 * value for some of those, and truth() falls back to false without throwing.
 */
#include <gtest/gtest.h>

#include "data/records/med_row.h"

namespace {

TEST(RowRead, TruthValues) {
    // Only a number or boolean equal to 1 reads as true, so 2 and the text "1" are both false.
    const std::pair<QVariant, bool> cases[] = {{1, true},           {qlonglong(1), true}, {true, true},
                                               {1.0, true},         {0, false},           {2, false},
                                               {QVariant(), false}, {"1", false},         {false, false}};
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(rowread::truth({{"F", value}}, "F"), expected) << value.toString().toStdString();
    EXPECT_FALSE(rowread::truth({}, "F"));
}

TEST(RowRead, RequiredTypes) {
    const QVariantMap row{
        {"T", "x"}, {"I", qlonglong(5)}, {"R", 2.5}, {"N", QVariant()}, {"S", "2026-01-02"}};
    EXPECT_EQ(rowread::reqText(row, "T"), "x");
    EXPECT_THROW(rowread::reqText(row, "I"), RowError);
    EXPECT_THROW(rowread::reqText(row, "N"), RowError);
    EXPECT_THROW(rowread::reqText(row, "missing"), RowError);
    EXPECT_EQ(rowread::reqInt(row, "I"), 5);
    EXPECT_THROW(rowread::reqInt(row, "R"), RowError);
    EXPECT_THROW(rowread::reqInt(row, "T"), RowError);
    EXPECT_DOUBLE_EQ(rowread::reqReal(row, "I"), 5);
    EXPECT_FALSE(rowread::textOrNull(row, "N").has_value());
    EXPECT_THROW(rowread::textOrNull(row, "I"), RowError);
    EXPECT_EQ(rowread::reqTime(row, "S"), QDateTime(QDate(2026, 1, 2), QTime(0, 0)));
    EXPECT_THROW(rowread::reqTime(row, "T"), RowError);
    // The same "x" that makes reqTime throw gives no value here.
    EXPECT_FALSE(rowread::timeOrNull(row, "T").has_value());
}

TEST(OrderedRow, KeepsFirstPlace) {
    OrderedRow r;
    r.add("B", 1);
    r.add("A", 2);
    // Adding B again replaces 1 with 3 but keeps B ahead of A.
    r.add("B", 3);
    EXPECT_EQ(r.columns(), QStringList({"B", "A"}));
    EXPECT_EQ(r.value("B").toInt(), 3);
    EXPECT_EQ(r.toMap().size(), 2);
}

}  // namespace
