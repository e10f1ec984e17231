/*
 * Checks how an age is counted in whole months between two dates and how it is worded for display.
 * The wording tests depend on the application clock, so a fixed moment is put in as its source
 * while the texts are taken and cleared afterwards.
 */
#include "core/rules/med_text.h"

#include <gtest/gtest.h>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"

namespace {

TEST(MedTextTest, AgeMonthsCountAMonthOnceItsDayHasCome) {
    struct Case {
        QDate birth;
        QDate on;
        int months;
    };
    // From 31 January to 29 February gives 0, since day 31 has not come; a birth one day ahead
    // gives -1 rather than 0.
    const Case cases[] = {
        {{2000, 1, 15}, {2000, 1, 15}, 0},  {{2000, 1, 15}, {2000, 2, 14}, 0},
        {{2000, 1, 15}, {2000, 2, 15}, 1},  {{2000, 1, 31}, {2000, 2, 29}, 0},
        {{2022, 3, 10}, {2024, 3, 9}, 23},  {{2022, 3, 9}, {2024, 3, 9}, 24},
        {{2021, 3, 10}, {2024, 3, 9}, 35},  {{2024, 3, 10}, {2024, 3, 9}, -1},
        {{1950, 12, 1}, {2024, 3, 9}, 879},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MedText::ageMonths(c.birth, c.on), c.months) << qPrintable(c.birth.toString());
}

TEST(MedTextTest, AgeShowsMonthsBelowTwoYearsAndYearsFromThen) {
    Clock::setSource([] { return QDateTime(QDate(2024, 3, 9), QTime(16, 0)); });
    const QString months23 = MedText::age(QDate(2022, 3, 10));
    // 35 whole months show as 2 years: the part year is dropped, not rounded.
    const QString years2 = MedText::age(QDate(2021, 3, 10));
    const QString future = MedText::age(QDate(2024, 3, 10));
    const QString invalid = MedText::age(QDate());
    const QString newborn = MedText::age(QDate(2024, 3, 9));
    Clock::setSource({});
    EXPECT_EQ(months23, L::n("med.ageMonths", 23));
    EXPECT_EQ(years2, L::n("med.ageYears", 2));
    EXPECT_EQ(newborn, L::n("med.ageMonths", 0));
    EXPECT_EQ(future, "");
    EXPECT_EQ(invalid, "");
}

}  // namespace
