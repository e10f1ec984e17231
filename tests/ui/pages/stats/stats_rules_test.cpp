// The statistics screen's rules: the period ranges, the stored choices read back within their
// limits, the CSV file name, percentages and the server page made inert.
#include <gtest/gtest.h>

#include "ui/pages/stats/stats_html.h"
#include "ui/pages/stats/stats_period.h"

// Checks the functions of stats_period and stats_html directly, with no page or server: fixed
// dates, stored texts and markup go in, and the results are compared with tables. A number outside
// the periods is handled differently at two points. periodOf moves a stored 7 to the nearest
// limit, 3, whereas range treats an unknown 9 or -1 like period 2, the last 12 months.
TEST(StatsRules, EachPeriodStartsOnItsFirstDayAndEndsToday) {
    struct Case {
        QDate today;
        int period;
        QDate from;
    };
    // 31 January tests going back over a year's end from a day that November lacks. Period 1
    // counts January, December and November and starts on 1 November 2024; period 2 starts on 1
    // February 2024.
    const QList<Case> cases{
        {QDate(2024, 3, 15), 0, QDate(2024, 3, 1)},  {QDate(2024, 3, 15), 1, QDate(2024, 1, 1)},
        {QDate(2024, 3, 15), 2, QDate(2023, 4, 1)},  {QDate(2024, 3, 15), 3, QDate(2024, 1, 1)},
        {QDate(2024, 3, 15), 9, QDate(2023, 4, 1)},  {QDate(2024, 3, 15), -1, QDate(2023, 4, 1)},
        {QDate(2025, 1, 31), 1, QDate(2024, 11, 1)}, {QDate(2025, 1, 31), 2, QDate(2024, 2, 1)},
        {QDate(2025, 1, 31), 0, QDate(2025, 1, 1)},  {QDate(2024, 12, 31), 3, QDate(2024, 1, 1)},
    };
    for (const Case& c : cases) {
        const auto [from, to] = stats_period::range(c.period, c.today);
        EXPECT_EQ(from, c.from) << c.today.toString(Qt::ISODate).toStdString() << " period " << c.period;
        EXPECT_EQ(to, c.today);
    }
}

TEST(StatsRules, StoredChoicesAreReadWithinTheirLimits) {
    // Numbers are limited to 0 to 3, but text that is no number, or nothing stored, gives the
    // default 2.
    const QList<std::pair<std::optional<QString>, int>> periods{
        {std::nullopt, 2}, {"7", 3}, {"-1", 0}, {"0", 0}, {"1", 1}, {"3", 3}, {"x", 2}, {"", 2}};
    for (const auto& [stored, period] : periods)
        EXPECT_EQ(stats_period::periodOf(stored), period) << stored.value_or("<none>").toStdString();
    EXPECT_EQ(stats_period::viewOf(QString("1"), false), 1);
    // The second argument forces view 0 even over a stored 1.
    EXPECT_EQ(stats_period::viewOf(QString("1"), true), 0);
    // Unlike a period, a view outside the range isn't moved to the nearest limit: 2 gives 0, not
    // 1.
    EXPECT_EQ(stats_period::viewOf(QString("2"), false), 0);
    EXPECT_EQ(stats_period::viewOf(std::nullopt, false), 0);
}

TEST(StatsRules, TheCsvIsNamedAfterThePeriod) {
    EXPECT_EQ(stats_period::csvName({QDate(2025, 3, 1), QDate(2025, 5, 14)}),
              "NUVClinic-stats-2025-03-01-2025-05-14.csv");
}

TEST(StatsRules, PercentagesRoundHalvesAwayFromZeroAndNeedATotal) {
    EXPECT_EQ(stats_period::pct(1, 0), "—");
    EXPECT_EQ(stats_period::pct(1, 3), "33%");
    // 1 of 8 is 12.5 percent, which goes up to 13; rounding halves to even would give 12.
    EXPECT_EQ(stats_period::pct(1, 8), "13%");
    EXPECT_EQ(stats_period::pct(0, 5), "0%");
    EXPECT_EQ(stats_period::pct(5, 5), "100%");
}

TEST(StatsRules, TheServerPageRunsNoScript) {
    struct Case {
        QString html;
        QString mustNotHave;
        // The complete expected output. Left empty, it skips that comparison, and only the absence
        // of mustNotHave is checked.
        QString kept;
    };
    // A script without an end tag takes the rest of the text with it. Handlers are also removed
    // when unquoted or joined by a slash, and a link's scheme is recognised in mixed case with a
    // tab inside. Plain tables and https links must come out unchanged.
    const QList<Case> cases{
        {"<p>Visits</p><script>fetch('x')</script><p>12</p>", "fetch", "<p>Visits</p><p>12</p>"},
        {"<p>a</p><SCRIPT type=x>alert(1)", "alert", "<p>a</p>"},
        {"<td onclick=\"steal()\">12</td>", "steal", "<td>12</td>"},
        {"<img src=x onerror=steal()>", "steal", "<img src=x>"},
        {"<svg/onload=steal()>", "steal", "<svg/>"},
        {"<a href=\"javascript:steal()\">x</a>", "javascript", "<a href=\"#\">x</a>"},
        {"<a href=' JaVa\tScRiPt:steal()'>x</a>", "steal", ""},
        {"<iframe src=\"https://evil\"></iframe><b>ok</b>", "evil", "<b>ok</b>"},
        {"<meta http-equiv=refresh content=\"0;url=https://evil\"><b>ok</b>", "evil", "<b>ok</b>"},
        {"<table><tr><td>Visits</td><td>12</td></tr></table>", "",
         "<table><tr><td>Visits</td><td>12</td></tr></table>"},
        {"<a href=\"https://clinic/help\">help</a>", "", "<a href=\"https://clinic/help\">help</a>"},
    };
    for (const Case& c : cases) {
        const QString out = stats_html::inert(c.html);
        if (!c.mustNotHave.isEmpty())
            EXPECT_FALSE(out.contains(c.mustNotHave, Qt::CaseInsensitive)) << out.toStdString();
        if (!c.kept.isEmpty()) EXPECT_EQ(out, c.kept) << c.html.toStdString();
    }
}
