#include "core/text/name_fold.h"

#include <gtest/gtest.h>

#include "support/utf8.h"

namespace {

TEST(NameFoldTest, WritingsOfOneNameFoldAlikeAndOthersStayApart) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"Pénicilline", "penicilline", true},
        {"CÉPHALOSPORINE", "cephalosporine", true},
        {"Ibuprofène", "IBUPROFENE", true},
        {"أموكسيسيلين", "اموكسيسيلين", true},  // hamza on the alef
        {"إيبوبروفين", "ايبوبروفين", true},    // hamza under the alef
        {"آسبرين", "اسبرين", true},            // madda
        {"ٱلبنسلين", "البنسلين", true},        // alef wasla
        {"بِنِسِلِّين", "بنسلين", true},            // harakat and shadda
        {"بنـــسلين", "بنسلين", true},         // tatweel
        {"حساسية", "حساسيه", true},            // taa marbuta and haa
        {"مستشفى", "مستشفي", true},            // alef maqsura and yaa
        {"penicillin", "pencillin", false},
        {"سلفا", "سلفى", false},  // alef is not alef maqsura
        {"يود", "يوم", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(name_fold::fold(u8(c.a)) == name_fold::fold(u8(c.b)), c.same) << c.a << " / " << c.b;
}

TEST(NameFoldTest, TheFoldedTextIsLowerCaseWithoutMarks) {
    EXPECT_EQ(name_fold::fold(u8("Pénicilline")), "penicilline");
    EXPECT_EQ(name_fold::fold(u8("أَمُوكسي")), u8("اموكسي"));
    EXPECT_EQ(name_fold::fold(QString()), QString());
}

}  // namespace
