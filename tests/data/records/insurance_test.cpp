/*
 * Checks the insurance records: companies with their rules, the policies of a patient, and the tax
 * rule of a bill. Each record is read from JSON, written back and compared as text, which fixes
 * key order and number format. The tests also cover bad input, where a single record throws but a
 * list of policies drops just the bad entry. The last ones deal with labels, copies and expiry,
 * the latter against a clock set by the test.
 */
#include <gtest/gtest.h>

#include "core/env/clock.h"
#include "data/records/insurance.h"

namespace {

OJson j(const char* text) {
    return OJson::parse(text);
}

TEST(InsCompany, ReadsBothKeyFormsAndWritesItsOwnOrder) {
    // Keys are accepted in both forms, even within one object, and the id is turned to lower case.
    const InsCompany a = InsCompany::fromJson(j(R"({"Id": "ABC", "Name": "Gulf", "sharePct": 20, "rules": [
        {"srv": 7, "out": true}, 5, {"Srv": 8, "price": 50.5, "appr": true}]})"));
    EXPECT_EQ(a.id, "abc");
    EXPECT_EQ(a.name, "Gulf");
    EXPECT_DOUBLE_EQ(a.sharePct, 20);
    ASSERT_EQ(a.rules.size(), 2);  // the entry that is not a map is skipped
    EXPECT_TRUE(a.rules[0].out);
    EXPECT_FALSE(a.rules[0].price.has_value());
    EXPECT_EQ(a.rules[1].srv, 8);
    EXPECT_DOUBLE_EQ(a.rules[1].price.value(), 50.5);
    EXPECT_TRUE(a.active);
    EXPECT_EQ(InsCompany::fromJson(j(R"({"id": null, "Id": "X"})")).id, "");  // present key wins, even null
    // Only the boolean false switches a company off; a 0 leaves it active.
    EXPECT_TRUE(InsCompany::fromJson(j(R"({"active": 0})")).active);
    EXPECT_FALSE(InsCompany::fromJson(j(R"({"active": false})")).active);
    // Written keys have one form whatever form was read, so "Srv" comes back as "srv". Unset
    // limits and prices are null, and whole amounts keep their ".0" because they are
    // floating-point numbers.
    EXPECT_EQ(
        a.toJson().dump(),
        R"({"id":"abc","name":"Gulf","nameEn":"","phone":"","note":"","shareKind":0,"sharePct":20.0,)"
        R"("shareFixed":0.0,"shareMax":null,"coverMax":null,"discPct":0.0,"rules":[)"
        R"({"srv":7,"price":null,"out":true,"appr":false},{"srv":8,"price":50.5,"out":false,"appr":true}],)"
        R"("active":true,"sort":0})");
}

// A missing number takes its default, but one of the wrong type is not converted: text, a boolean
// or a map in place of the list throws JsTypeError. A caller reading stored data must expect that.
TEST(InsCompany, NumberFieldsHoldingTextAreTypeErrors) {
    EXPECT_THROW(InsCompany::fromJson(j(R"({"sharePct": "20"})")), JsTypeError);
    EXPECT_THROW(InsCompany::fromJson(j(R"({"sort": true})")), JsTypeError);
    EXPECT_THROW(InsCompany::fromJson(j(R"({"rules": {}})")), JsTypeError);
    EXPECT_THROW(BillRule::fromJson(j(R"({"std": "5"})")), JsTypeError);
}

TEST(InsCover, ValidThroughItsLastDay) {
    InsCover c = InsCover::fromJson(j(R"({"Id": "P1", "CompId": "ABC", "ValidTo": "2024-05-31"})"));
    EXPECT_EQ(c.id, "p1");
    EXPECT_EQ(c.compId, "abc");
    // ValidTo is read as midnight at the start of 31 May, yet 23:59 that day still counts, so
    // dates are compared and not times.
    EXPECT_TRUE(c.validOn(QDateTime(QDate(2024, 5, 31), QTime(23, 59))));
    EXPECT_FALSE(c.validOn(QDateTime(QDate(2024, 6, 1), QTime(0, 0))));
    // Without an end date the policy runs on; one that is switched off is invalid whatever the
    // date.
    c.validTo.reset();
    EXPECT_TRUE(c.validOn(QDateTime(QDate(2090, 1, 1), QTime(0, 0))));
    c.active = false;
    EXPECT_FALSE(c.validOn(QDateTime(QDate(2020, 1, 1), QTime(0, 0))));
}

TEST(InsCover, RoundTripReducesValidToToTheDate) {
    InsCover c;
    c.id = "p1";
    c.compId = "abc";
    c.memberNo = "M-77";
    c.sharePct = 15;
    // The time is there to be lost: the JSON holds the date alone, and reading it back gives
    // midnight.
    c.validTo = QDateTime(QDate(2025, 2, 28), QTime(14, 30));
    c.sort = 2;
    const QString text = InsCover::jsonOf({c});
    // Policies write their keys with capital letters, unlike companies, so the two formats must
    // not be mixed up.
    EXPECT_EQ(
        text,
        R"([{"Id":"p1","CompId":"abc","MemberNo":"M-77","Plan":"","SharePct":15.0,"ValidTo":"2025-02-28",)"
        R"("Holder":"","Relation":"","Active":true,"Sort":2}])");
    const QList<InsCover> back = InsCover::listOf(text);
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].memberNo, "M-77");
    EXPECT_EQ(back[0].validTo->date(), QDate(2025, 2, 28));
    EXPECT_EQ(back[0].validTo->time(), QTime(0, 0));
}

TEST(InsCover, ListOfKeepsTheGoodPoliciesOfADamagedList) {
    // No text, an empty list, a map and text that is not JSON all give an empty list without an
    // exception.
    EXPECT_TRUE(InsCover::listOf(std::nullopt).isEmpty());
    EXPECT_TRUE(InsCover::listOf(QString(" [] ")).isEmpty());
    EXPECT_TRUE(InsCover::listOf(QString(R"({"Id": "p1"})")).isEmpty());
    EXPECT_TRUE(InsCover::listOf(QString("not json")).isEmpty());
    // One policy with a text in a number field must not take the other with it (it would be lost at the next
    // save).
    const auto kept = InsCover::listOf(QString(R"([{"Id": "p1", "Sort": "x"}, 3, {"Id": "p2", "Sort": 1}])"));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].id, "p2");
}

TEST(BillRule, ReadsEitherCaseAndOnlyMaps) {
    // A list or a text gives no rule at all, while an empty map gives a rule with rate 0 and tax
    // not included. The caller can tell the two apart.
    EXPECT_FALSE(BillRule::fromJson(j("[1]")).has_value());
    EXPECT_FALSE(BillRule::fromJson(j(R"("text")")).has_value());
    const auto empty = BillRule::fromJson(j("{}"));
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->std, 0);
    EXPECT_FALSE(empty->inc);
    const auto upper = BillRule::fromJson(j(R"({"Std": 5, "Inc": true})"));
    EXPECT_EQ(upper->std, 5);
    EXPECT_TRUE(upper->inc);
    // Written in lower case even though it was read from capitals.
    EXPECT_EQ(upper->toJson().dump(), R"({"std":5.0,"inc":true})");
}

// Fixed amounts are shown whole, with a separator for thousands: 12.5 becomes "13". Percentages
// keep up to two decimals without trailing zeros, so 7.125 becomes "7.13%" and 20 stays "20%".
TEST(InsCompany, ShareLabelShowsTheFixedAmountOrThePercentage) {
    struct Case {
        int kind;
        double pct, fixed;
        const char* label;
    } cases[] = {
        {1, 30, 5000, "5,000"},  // a fixed co-payment ignores the percentage
        {1, 0, 12.5, "13"},     {0, 12.5, 5000, "12.5%"}, {0, 20, 0, "20%"},
        {0, 7.125, 0, "7.13%"}, {0, 0, 0, "0%"},
    };
    for (const Case& k : cases) {
        InsCompany c;
        c.shareKind = k.kind;
        c.sharePct = k.pct;
        c.shareFixed = k.fixed;
        EXPECT_EQ(c.shareLabel(), k.label) << k.kind << " " << k.pct << " " << k.fixed;
    }
}

TEST(InsCompany, CopyIsReadBackAndKeepsThePoliciesCount) {
    InsCompany a = InsCompany::fromJson(j(R"({"id": "c1", "name": "Gulf", "shareMax": 50, "active": false,
        "rules": [{"srv": 3, "price": 40, "appr": true}], "policies": 12})"));
    const InsCompany b = a.copy();
    EXPECT_EQ(b.toJson().dump(), a.toJson().dump());
    // The count of policies is read from the JSON but not written by toJson, so copy has to carry
    // it over separately.
    EXPECT_EQ(b.policies, 12);
    EXPECT_FALSE(b.active);
    // The copy must have its own rules: a change of price in the first company may not reach it.
    a.rules[0].price = 99;
    EXPECT_DOUBLE_EQ(b.rules[0].price.value(), 40);
}

TEST(InsCover, CopyReducesValidToToTheDate) {
    InsCover c;
    c.id = "p1";
    c.compId = "c1";
    c.sharePct = 10;
    c.validTo = QDateTime(QDate(2025, 2, 28), QTime(14, 30));
    c.active = false;
    const InsCover d = c.copy();
    // Both texts match because the JSON holds no time, so the lost 14:30 shows only in the direct
    // comparison that follows.
    EXPECT_EQ(d.toJson().dump(), c.toJson().dump());
    EXPECT_EQ(d.validTo, QDateTime(QDate(2025, 2, 28), QTime(0, 0)));
    EXPECT_FALSE(d.active);
}

TEST(InsCover, ExpiredOnlyAfterItsLastDay) {
    // expired asks Clock for the present moment, so the test fixes it to the last minute of 10
    // March.
    Clock::setSource([] { return QDateTime(QDate(2026, 3, 10), QTime(23, 59)); });
    InsCover c;
    EXPECT_FALSE(c.expired());  // no end
    // This moment has passed by almost a day, but its date is today, so the policy has not
    // expired.
    c.validTo = QDateTime(QDate(2026, 3, 10), QTime(0, 0));
    EXPECT_FALSE(c.expired());
    // One minute before midnight on the day before is enough, since the date alone decides.
    c.validTo = QDateTime(QDate(2026, 3, 9), QTime(23, 59));
    EXPECT_TRUE(c.expired());
    // One minute after the first moment the date has changed, and a policy that ended on 10 March
    // has expired.
    Clock::setSource([] { return QDateTime(QDate(2026, 3, 11), QTime(0, 0)); });
    c.validTo = QDateTime(QDate(2026, 3, 10), QTime(23, 59));
    EXPECT_TRUE(c.expired());
    // The source is shared by the process; clearing it keeps the fixed date out of the tests that
    // follow.
    Clock::setSource({});
}

}  // namespace
