/*
 * Checks the column chart and the horizontal bar row, first through the rectangles and texts they
 * report and then through rendered pixels. The columns() helper builds the arguments for each
 * chart here. Tests that read rectangles without rendering resize the chart and then activate its
 * layout by hand, because the widget is never shown. In both widgets the direction changes where
 * things stand, while indices go on meaning the position in the data.
 */
#include <gtest/gtest.h>

#include <QLayout>
#include <QTest>

#include "nuv_ui/charts/bar_row.h"
#include "nuv_ui/charts/column_chart.h"
#include "nuv_ui/png_out.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/nuv_theme.h"

namespace {

constexpr QRgb kColumnChartColour = 0xFF1F6FB2;

// Gives each value one label and prints it as a plain number. The height of 122 makes the tallest
// bar exactly 100, since 22 of it is kept free, so bar heights in the tests read as percentages.
// Without onTap the function stays empty, which the chart treats as not tappable.
ColumnChartArgs columns(QList<double> values, std::function<void(int)> onTap = {}) {
    ColumnChartArgs a;
    a.values = values;
    for (qsizetype i = 0; i < values.size(); ++i) a.labels.append(QStringLiteral("L%1").arg(i));
    a.format = [](double v) { return QString::number(v); };
    a.color = argb(kColumnChartColour);
    a.height = 122;
    a.onTap = std::move(onTap);
    return a;
}

// With no values the chart takes no room, and asking for a column gives null rather than reading
// past the end.
TEST(ColumnChart, EmptyShowsNothing) {
    ColumnChart chart(columns({}));
    EXPECT_EQ(chart.size(), QSize(0, 0));
    EXPECT_EQ(chart.column(0), nullptr);
}

TEST(ColumnChart, SingleZeroIsAThreeHighGreyBarUnderADash) {
    ColumnChart chart(columns({0}));
    chart.resize(80, 200);
    // A hidden widget gets no layout pass from resize() alone, so without this call the bar
    // rectangles would not match the new size.
    chart.layout()->activate();
    EXPECT_DOUBLE_EQ(chart.barRect(0).height(), 3);
    // The formatter would give "0" here; the dash shows that zero does not use its text.
    EXPECT_EQ(chart.valueText(0), QStringLiteral("—"));
}

TEST(ColumnChart, ScalesToTheLargestAndHighlightsTheLastByDefault) {
    ColumnChart chart(columns({0, 5, 10}));
    chart.resize(300, 220);
    chart.layout()->activate();
    EXPECT_EQ(chart.highlighted(), 2);
    EXPECT_DOUBLE_EQ(chart.barRect(2).height(), 100);  // height - 22
    EXPECT_DOUBLE_EQ(chart.barRect(1).height(), 50);
    EXPECT_DOUBLE_EQ(chart.barRect(0).height(), 3);
    EXPECT_EQ(chart.valueText(1), QStringLiteral("5"));
    // Bars stand on one line, at most 38 wide with 3 of margin.
    EXPECT_DOUBLE_EQ(chart.barRect(0).bottom(), chart.barRect(2).bottom());
    // Each of the three columns has about 100 of room, so the limit of 38 decides the width.
    EXPECT_DOUBLE_EQ(chart.barRect(0).width(), 38);
}

// The height is v / max of area - 22, but at least 3. 1 of 1000 would be 0.1 and is raised to 3. A
// maximum of zero or below also gives 3, so there is no division by zero, and -2 over -1 does not
// turn into a positive ratio.
TEST(ColumnChart, BarHeightRules) {
    struct Case {
        double v, max, area, want;
    } cases[] = {{10, 10, 122, 100}, {1, 1000, 122, 3}, {5, 0, 122, 3}, {-2, -1, 122, 3}, {0, 10, 122, 3}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ColumnChart::barHeight(c.v, c.max, c.area), c.want) << c.v;
}

// Columns are found by object name, "col-" and the index in the data. Right to left moves col-2 to
// the left of col-0, yet a click on it still reports 2, so a caller can use the index without
// knowing the direction.
TEST(ColumnChart, RightToLeftPutsTheNewestLeftButKeysStayByIndex) {
    QList<int> tapped;
    ColumnChart chart(columns({1, 2, 3}, [&](int i) { tapped.append(i); }));
    chart.setLayoutDirection(Qt::RightToLeft);
    chart.resize(300, 220);
    chart.layout()->activate();
    auto* newest = chart.findChild<QWidget*>(QStringLiteral("col-2"));
    auto* oldest = chart.findChild<QWidget*>(QStringLiteral("col-0"));
    ASSERT_TRUE(newest && oldest);
    EXPECT_LT(newest->x(), oldest->x());
    QTest::mouseClick(newest, Qt::LeftButton, {}, newest->rect().center());
    EXPECT_EQ(tapped, QList<int>{2});
}

// The object name is set only when there is a tap handler, so code that looks up a column by its
// key finds nothing in a plain chart.
TEST(ColumnChart, WithoutTapColumnsCarryNoKey) {
    ColumnChart chart(columns({1, 2}));
    EXPECT_EQ(chart.findChild<QWidget*>(QStringLiteral("col-0")), nullptr);
}

// Positive fractions are held between 0.02 and 1, so a tiny share stays visible, while zero and
// below stay empty. A suppressed row gives 0.08 whatever its fraction, so the bar does not reveal
// the hidden value.
TEST(BarRow, FractionRules) {
    EXPECT_DOUBLE_EQ(BarRow::fillFraction(0.001, false), 0.02);
    EXPECT_DOUBLE_EQ(BarRow::fillFraction(0.5, false), 0.5);
    EXPECT_DOUBLE_EQ(BarRow::fillFraction(3, false), 1);
    EXPECT_DOUBLE_EQ(BarRow::fillFraction(0, false), 0);
    EXPECT_DOUBLE_EQ(BarRow::fillFraction(-1, false), 0);
    EXPECT_DOUBLE_EQ(BarRow::fillFraction(0.9, true), 0.08);
}

TEST(BarRow, SuppressedShowsLessThanFiveAndFillsFromTheStartEdge) {
    BarRow row({QStringLiteral("Clinic A"),
                QStringLiteral("42"),
                {},
                {},
                0.9,
                argb(kColumnChartColour),
                true,
                false});
    EXPECT_EQ(row.shownValue(), QStringLiteral("<5"));
    row.resize(300, row.sizeHint().height());
    // 0.08 of 300, not the 270 that the fraction 0.9 would give.
    EXPECT_DOUBLE_EQ(row.fillRect().width(), 24);
    EXPECT_DOUBLE_EQ(row.fillRect().left(), 0);
    row.setLayoutDirection(Qt::RightToLeft);
    // The rectangle is in floating point, so its right edge is exactly 300; an integer QRect would
    // report 299.
    EXPECT_DOUBLE_EQ(row.fillRect().right(), 300);
    EXPECT_DOUBLE_EQ(row.trackRect().height(), 9);
}

// Column and pixel checks on the rendered charts, in both directions.
int darkestColumn(const QImage& img, int y) {
    // The start value 768 is above the brightest possible sum of 765, so the first pixel is taken
    // even if it is white. Ties keep the leftmost x, and an image without width gives -1.
    int best = -1, bestValue = 256 * 3;
    for (int x = 0; x < img.width(); ++x) {
        const QColor c = img.pixelColor(x, y);
        const int v = c.red() + c.green() + c.blue();
        if (v < bestValue) bestValue = v, best = x;
    }
    return best;
}

TEST(ColumnChartRender, TheNewestColumnFollowsTheDirection) {
    NuvTheme::use(NuvTheme::appDefault());
    ColumnChart chart(columns({3, 6, 9}));
    for (auto dir : {Qt::LeftToRight, Qt::RightToLeft}) {
        const QImage img = png_out::render(&chart, QSize(240, 200), dir, QStringLiteral("charts"),
                                           QStringLiteral("columnchart"));
        // Read after rendering, when the bars are laid out for this direction. Two above the base
        // still crosses every bar, as none is lower than 3. The search finds the newest column
        // because the last one is highlighted and drawn darkest. Each column has 80 of the 240,
        // hence the limits 160 and 80.
        const int x = darkestColumn(img, int(chart.barRect(2).bottom()) - 2);
        if (dir == Qt::LeftToRight)
            EXPECT_GT(x, 160);
        else
            EXPECT_LT(x, 80);
    }

    BarRow row({QStringLiteral("Consultations"), QStringLiteral("128"), QStringLiteral("A"),
                QStringLiteral("12%"), 0.6, argb(kColumnChartColour), false, false});
    const QImage bl = png_out::render(&row, QSize(300, row.sizeHint().height()), Qt::LeftToRight,
                                      QStringLiteral("charts"), QStringLiteral("barrow"));
    const QImage br = png_out::render(&row, QSize(300, row.sizeHint().height()), Qt::RightToLeft,
                                      QStringLiteral("charts"), QStringLiteral("barrow"));
    // The fill is 0.6 of 300, or 180 wide, so it covers x = 20 when it starts at the left and x =
    // 280 when it starts at the right.
    const int barY = int(row.trackRect().center().y());
    EXPECT_EQ(bl.pixelColor(20, barY).rgb(), QColor::fromRgba(kColumnChartColour).rgb());
    EXPECT_EQ(br.pixelColor(280, barY).rgb(), QColor::fromRgba(kColumnChartColour).rgb());
}

}  // namespace
