// The cash box reply as the cash page reads it: lenient values, the receipts' orders on screen and
// in print, the week's days and the chart's figures.
#include <gtest/gtest.h>

#include "core/text/js.h"
#include "ui/pages/cashbox/cash_box.h"

namespace {

// Numbers arrive both as numbers and as text, and users holds a stray 7, so one reply covers the
// lenient reading. The items are oldest first, which the order test relies on.
Js cashReply() {
    return Js(OJson::parse(R"({
        "ok": true, "day": "2026-12-17", "all": false, "total": "310.5",
        "users": [{"name": "lina", "count": "2", "total": 310.5}, 7],
        "items": [
            {"at": "2026-12-17T09:15:00", "patient": "Ahmad Saleh", "fileNo": "17", "receipt": 41,
             "name": "lina", "note": "", "amount": 110.5},
            {"at": "2026-12-17T14:40:00", "patient": "Mona Kassem", "fileNo": "", "receipt": "42",
             "name": "lina", "note": "cash", "amount": "200"}
        ]})"));
}

}  // namespace

TEST(CashBoxTest, TheReplyIsReadLeniently) {
    const CashBox box = CashBox::fromReply(cashReply());
    EXPECT_EQ(box.day, "2026-12-17");
    EXPECT_FALSE(box.all);
    EXPECT_DOUBLE_EQ(box.total, 310.5);
    ASSERT_EQ(box.users.size(), 1);  // an element that is not an object is left out
    EXPECT_EQ(box.users[0].count, 2);
    ASSERT_EQ(box.items.size(), 2);
    EXPECT_EQ(box.items[1].receipt, 42);
    EXPECT_DOUBLE_EQ(box.items[1].amount, 200);
    // One user in the signed-in user's own box: nobody is named.
    EXPECT_FALSE(box.namesCollectors());
    // Only the all flag changes, so the single user is now named because the box is the clinic's.
    CashBox clinic = box;
    clinic.all = true;
    EXPECT_TRUE(clinic.namesCollectors());
}

TEST(CashBoxTest, TheScreenListsTheNewestFirstAndThePrintKeepsTheServerOrder) {
    const CashBox box = CashBox::fromReply(cashReply());
    const QList<CashItem> shown = box.newestFirst();
    EXPECT_EQ(shown[0].patient, "Mona Kassem");
    EXPECT_EQ(shown[1].patient, "Ahmad Saleh");
    const QString html = cash_box::html(box);
    const qsizetype first = html.indexOf("Ahmad Saleh"), second = html.indexOf("Mona Kassem");
    // indexOf gives -1 for a missing text, and a missing first name would then pass the comparison
    // below.
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_LT(first, second);
}

TEST(CashBoxTest, WeekDaysWithoutAReadableDayAreSkippedAndTheOthersKeepTheirOrder) {
    // Only the first, fifth and sixth entries have a readable day. The fifth has a time after its
    // date and a count that is not a number, which becomes 0. The days are out of order on
    // purpose: the result stays 16, 14, 17 and is not sorted.
    const Js reply(OJson::parse(R"({"ok": true, "days": [
        {"day": "2026-12-16", "total": 12345, "count": 3},
        {"day": "", "total": 5},
        {"day": "not a day", "total": 6},
        {"total": 7},
        {"day": "2026-12-14T00:00:00", "total": "0", "count": "x"},
        {"day": "2026-12-17", "total": 100, "count": 1}]})"));
    const QList<CashWeekDay> days = cash_box::week(reply);
    ASSERT_EQ(days.size(), 3);
    EXPECT_EQ(days[0].day, QDate(2026, 12, 16));
    EXPECT_EQ(days[1].day, QDate(2026, 12, 14));
    EXPECT_EQ(days[1].count, 0);
    EXPECT_EQ(days[2].day, QDate(2026, 12, 17));
}

TEST(CashBoxTest, TheChartCountsInThousandsAndTheBarKeepsASliverForNothing) {
    // Nothing or less is a dash. From ten thousand up the label is whole, as 12345 gives 12; below
    // that decimals remain, as 1500 gives 1.5 and 30 gives 0.03. 9960 is 9.96 thousand and rounds
    // up to 10.
    const std::pair<double, const char*> labels[] = {{12345, "12"}, {0, "—"},     {-5, "—"},
                                                     {1500, "1.5"}, {400, "0.4"}, {100, "0.1"},
                                                     {30, "0.03"},  {9960, "10"}, {1234567, "1,235"}};
    for (const auto& [total, label] : labels)
        EXPECT_EQ(cash_box::thousands(total), QString::fromUtf8(label)) << total;
    // A weight is never below 1, so a day without takings still has a bar. Others round to the
    // nearest whole number, and 1e15, too large for an int, stops at INT_MAX.
    EXPECT_EQ(cash_box::weightOf(0), 1);
    EXPECT_EQ(cash_box::weightOf(-20), 1);
    EXPECT_EQ(cash_box::weightOf(249.6), 250);
    EXPECT_EQ(cash_box::weightOf(1e15), INT_MAX);
}
