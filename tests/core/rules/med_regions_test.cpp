/*
 * Checks the table of regions for Syria, Saudi Arabia and the Emirates and the ways into it: by
 * country, by code and by a typed city name. normalize folds the spellings of a name, and the
 * aliases of a region cover cities and spellings that folding alone cannot join. The tests pin the
 * table's order and size, so adding or moving a region means changing the numbers here.
 */
#include "core/rules/med_regions.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

TEST(MedRegionsTest, TableHoldsThirtyFourRegionsInOrder) {
    const auto& all = MedRegions::all();
    // Has to stop the test on a wrong size, because first(), last() and all[1] follow.
    ASSERT_EQ(all.size(), 34);
    EXPECT_EQ(all.first().code, "SY-DI");
    EXPECT_EQ(all.last().code, "AE-FU");
    QSet<QString> codes;
    int sy = 0, sa = 0, ae = 0;
    for (const MedRegion& r : all) {
        codes.insert(r.code);
        // The country is stored apart from the code, so the two could drift; the first two letters
        // must agree with it.
        EXPECT_EQ(r.country, r.code.left(2));
        EXPECT_FALSE(r.arName.isEmpty() || r.enName.isEmpty() || r.aliases.isEmpty()) << qPrintable(r.code);
        // A comparison adds 1 or 0, which counts the regions of each country.
        sy += r.country == "SY";
        sa += r.country == "SA";
        ae += r.country == "AE";
    }
    // A set drops duplicates, so 34 entries mean that no code is used twice. The three counts, 14
    // + 13 + 7, also make 34, which leaves no region outside these countries.
    EXPECT_EQ(codes.size(), 34);
    EXPECT_EQ(sy, 14);
    EXPECT_EQ(sa, 13);
    EXPECT_EQ(ae, 7);
    const MedRegion& rd = all[1];
    EXPECT_EQ(rd.arName, u8("ريف دمشق"));
    EXPECT_EQ(rd.aliases.first(), "Damascus Countryside");
    EXPECT_EQ(rd.aliases.last(), u8("القطيفة"));
}

TEST(MedRegionsTest, OfListsACountrysRegionsInTableOrder) {
    QStringList codes;
    for (const MedRegion& r : MedRegions::of("sa")) codes << r.code;
    // The numbering jumps from SA-12 to SA-14, so the list has 13 codes although it ends in 14.
    EXPECT_EQ(codes, QStringList({"SA-01", "SA-02", "SA-03", "SA-04", "SA-05", "SA-06", "SA-07", "SA-08",
                                  "SA-09", "SA-10", "SA-11", "SA-12", "SA-14"}));
    EXPECT_EQ(MedRegions::of("AE").size(), 7);
    EXPECT_TRUE(MedRegions::of("EG").isEmpty());
}

TEST(MedRegionsTest, FindAndIsValidIgnoreCase) {
    const MedRegion* di = MedRegions::find("sy-di");
    ASSERT_NE(di, nullptr);
    EXPECT_EQ(di->enName, "Damascus");
    EXPECT_EQ(di->arName, u8("دمشق"));
    EXPECT_EQ(MedRegions::find(""), nullptr);
    EXPECT_EQ(MedRegions::find(QString()), nullptr);
    EXPECT_EQ(MedRegions::find("SA-13"), nullptr);
    // The code exists but belongs to another country, which makes the pair invalid.
    EXPECT_FALSE(MedRegions::isValid("AE", "SY-DI"));
    EXPECT_TRUE(MedRegions::isValid("sy", "SY-DI"));
    EXPECT_TRUE(MedRegions::isValid("SA", "sa-14"));
    EXPECT_FALSE(MedRegions::isValid("SY", ""));
    EXPECT_FALSE(MedRegions::isValid("SY", "SY-XX"));
}

TEST(MedRegionsTest, MatchFindsTheRegionOfATypedCity) {
    struct Case {
        const char* country;
        QString typed;
        std::optional<QString> code;
    };
    // The search stays within the country given: "Douma" is found for SY and not for SA. A city
    // leads to the region around it, as "Al Ain" gives AE-AZ. Blanks, a lone hyphen and a country
    // without regions give no value.
    const std::vector<Case> cases = {
        {"sy", "  douma  ", "SY-RD"},   {"SY", u8("دوما"), "SY-RD"},
        {"SA", "Douma", std::nullopt},  {"AE", "Al Ain", "AE-AZ"},
        {"AE", u8("العين"), "AE-AZ"},   {"SA", u8("مكّة"), "SA-02"},  // shadda dropped
        {"SY", u8("حماه"), "SY-HM"},    {"SY", u8("حمـاة"), "SY-HM"},
        {"SY", "   ", std::nullopt},    {"SY", "-", std::nullopt},
        {"SY", "", std::nullopt},       {"SA", "Al-Ula", "SA-03"},
        {"SA", "AlUla", "SA-03"},       {"SA", "Riyadh", "SA-01"},
        {"SA", "Ar Riyad", "SA-01"},    {"SA", u8("الرياض"), "SA-01"},
        {"SA", u8("رياض"), "SA-01"},    {"SY", u8("ادلب"), "SY-ID"},
        {"SY", u8("إدلب"), "SY-ID"},    {"SY", "As-Suwayda", "SY-SU"},
        {"SY", "Dara'a", "SY-DR"},      {"SY", u8("Dara’a"), "SY-DR"},
        {"SY", "DAMASCUS", "SY-DI"},    {"SY", u8("الشام"), "SY-DI"},
        {"SA", u8("الاحساء"), "SA-04"}, {"SA", "Aseer", "SA-14"},
        {"SA", "Arar", "SA-08"},        {"SA", "Khamis Mushait", "SA-14"},
        {"AE", "RAK", "AE-RK"},         {"EG", "Cairo", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MedRegions::match(c.country, c.typed), c.code) << c.country << " " << qPrintable(c.typed);
}

TEST(MedRegionsTest, NormalizeFoldsSpellingsOfOneName) {
    EXPECT_EQ(MedRegions::normalize("Al-Ula"), MedRegions::normalize("AlUla"));
    EXPECT_EQ(MedRegions::normalize("Al-Ula"), "ula");
    // Folding does not join these two, yet match gives SA-01 for both.
    EXPECT_NE(MedRegions::normalize("Ar Riyad"), MedRegions::normalize("Riyadh"));
    EXPECT_EQ(MedRegions::normalize("Ar Riyad"), "riyad");
    // "As" and "Ar" are taken off as an article only when set apart, as in "As-Suwayda"; here they
    // belong to the name. "Al" goes even when joined, as "AlUla" shows.
    EXPECT_EQ(MedRegions::normalize("Aseer"), "aseer");
    EXPECT_EQ(MedRegions::normalize("Arar"), "arar");
    EXPECT_EQ(MedRegions::normalize("Arabia"), "arabia");
    EXPECT_EQ(MedRegions::normalize("As-Suwayda"), "suwayda");
    EXPECT_EQ(MedRegions::normalize("Ha'il"), "hail");
    EXPECT_EQ(MedRegions::normalize(u8("الرياض")), u8("رياض"));
    // The article stays on a word this short, where removing it would leave a single letter.
    EXPECT_EQ(MedRegions::normalize(u8("الم")), u8("الم"));
    EXPECT_EQ(MedRegions::normalize(u8("أبوظبي")), MedRegions::normalize(u8("أبو ظبي")));
    EXPECT_EQ(MedRegions::normalize(" \t "), "");
}

}  // namespace
