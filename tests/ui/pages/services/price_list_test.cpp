// The price list's rules without a screen: reading the reply, the order and filters of the grid, and
// which typed prices are taken.
#include <gtest/gtest.h>

#include <QHash>
#include <QStringList>
#include <optional>

#include "core/text/js.h"
#include "ui/pages/services/price_list.h"

namespace {

// Wraps a bare array in the envelope of a successful reply, so each test writes only the services.
QList<PriceListEntry> priceListOf(const char* services) {
    return price_list::fromReply(
        Js(OJson::parse(std::string(R"({"ok": true, "services": )") + services + "}")));
}

QStringList priceIds(const QList<PriceListEntry>& list) {
    QStringList out;
    for (const PriceListEntry& e : list) out << QString::number(e.id);
    return out;
}

// 1 and 4 stopped (4 also arrives first); 2, 3, 5 active; 3 has the English name CBC only.
const char* kPriceReply = R"([
    {"id": 4, "name": "Old X-ray", "nameEn": "", "price": 90, "active": false},
    {"id": 2, "name": "Consultation", "nameEn": "Consultation", "price": 150, "active": true},
    {"id": 3, "name": "تعداد دم", "nameEn": "CBC", "price": 40, "active": true},
    {"id": 1, "name": "Suture", "nameEn": "", "price": 60, "active": "true"},
    {"id": 5, "name": "Dressing", "nameEn": "", "price": 20, "active": true, "deptId": "GEN"}
])";

}  // namespace

TEST(PriceListTest, StoppedServicesFollowTheActiveOnesEachInReplyOrder) {
    // The reply brings 4, 2, 3, 1, 5. The active 2, 3, 5 keep that order and move ahead of the
    // stopped 4 and 1. Service 1 counts as stopped because its "true" is a string.
    const QList<PriceListEntry> list = priceListOf(kPriceReply);
    EXPECT_EQ(priceIds(list), QStringList({"2", "3", "5", "4", "1"}));
    // Only a JSON true is active; the department id reads lower case.
    EXPECT_FALSE(list[4].active);
    EXPECT_EQ(list[2].deptId, "gen");
}

TEST(PriceListTest, TheGridFollowsFilterSearchAndOrder) {
    const QList<PriceListEntry> list = priceListOf(kPriceReply);
    // Maps a service id to its number of uses. 2 and 3 tie on purpose, and 4 is absent, which
    // ranks it below the used ones. 1 has the most uses of all but is stopped, so it still comes
    // after every active service.
    const QHash<long long, long long> uses{{5, 7}, {3, 2}, {2, 2}, {1, 9}};
    struct Case {
        const char* what;
        // 0 shows everything, 1 the active services and 2 the stopped ones.
        int filter;
        const char* query;
        bool byUse;
        QStringList ids;
    };
    const Case cases[] = {
        {"by use: more used first, equal use keeps list order, stopped last",
         0,
         "",
         true,
         {"5", "2", "3", "1", "4"}},
        {"list order", 0, "", false, {"2", "3", "5", "4", "1"}},
        {"active only", 1, "", true, {"5", "2", "3"}},
        {"stopped by their own use", 2, "", true, {"1", "4"}},
        {"stopped in list order", 2, "", false, {"4", "1"}},
        {"the English name is searched", 0, " cbc ", true, {"3"}},
        {"the clinic-language name is searched in any case", 0, "SUT", true, {"1"}},
        {"a search that matches nothing", 1, "suture", true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(priceIds(price_list::shown(list, c.filter, c.query, c.byUse, uses)), c.ids) << c.what;
}

TEST(PriceListTest, AnActiveServiceWithoutUseComesAfterTheUsedOnesAndBeforeTheStopped) {
    const QList<PriceListEntry> list = priceListOf(kPriceReply);
    EXPECT_EQ(priceIds(price_list::shown(list, 0, "", true, {{3, 1}})),
              QStringList({"3", "2", "5", "4", "1"}));
}

TEST(PriceListTest, TheTitleIsTheEnglishNameOutsideArabicWhenThereIsOne) {
    const QList<PriceListEntry> list = priceListOf(kPriceReply);
    // Positions are those after sorting: index 1 is service 3 and index 2 is service 5, not their
    // places in the reply.
    const PriceListEntry& cbc = list[1];
    const PriceListEntry& dressing = list[2];
    EXPECT_EQ(cbc.title("en"), "CBC");
    EXPECT_EQ(cbc.second("en"), "تعداد دم");
    EXPECT_EQ(cbc.title("ar"), "تعداد دم");
    EXPECT_EQ(cbc.second("ar"), "CBC");
    EXPECT_EQ(dressing.title("fr"), "Dressing");
    // With no English name the title already uses the only name there is, so the second line stays
    // empty instead of repeating it.
    EXPECT_EQ(dressing.second("fr"), "");
    EXPECT_EQ(dressing.second("ar"), "");
}

TEST(PriceListTest, APriceIsAPlainNumberOfZeroOrMore) {
    // A missing value means the text is refused, which differs from zero: a blank field is a price
    // of 0. A comma passes as a thousands mark in "1,500" but not as a decimal one in "1,5".
    // Arabic-Indic digits are read like Western ones.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"", 0.0},
        {"  ", 0.0},
        {"0", 0.0},
        {"0.0", 0.0},
        {"00", 0.0},
        {"150", 150.0},
        {"12.5", 12.5},
        {"1,5", std::nullopt},
        {"٢٥", 25.0},
        {"1,500", 1500.0},
        {"12 kg", std::nullopt},
        {"-3", std::nullopt},
        {"abc", std::nullopt},
        {"1.2.3", std::nullopt},
    };
    for (const auto& [typed, expected] : cases)
        EXPECT_EQ(price_list::readPrice(QString::fromUtf8(typed)), expected) << typed;
}

TEST(PriceListTest, CentsRoundHalvesAwayFromZero) {
    EXPECT_DOUBLE_EQ(price_list::cents(12.3456), 12.35);
    // 0.125 has an exact binary form, so this is a true half: 12.5 cents become 13. Rounding
    // halves to the even number would give 0.12.
    EXPECT_DOUBLE_EQ(price_list::cents(0.125), 0.13);
    EXPECT_DOUBLE_EQ(price_list::cents(150), 150);
}
