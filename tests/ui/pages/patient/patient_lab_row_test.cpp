// The lab card's painted row: what it says to accessibility, how it grows when its texts wrap, and
// taps only with an action.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/pages/patient/patient_lab_row.h"
#include "ui/tap.h"

namespace {

// Passed to the row as a function, not as a finished style. Amber is picked so the test can tell
// that the row's valueStyle() comes from here.
TextStyle plrValue() {
    return T::bold(14, C::amber());
}

// Only the trend varies between tests; an empty one stands for a row without an arrow.
PatientLabRow::Texts plrTexts(QString trend) {
    return {QStringLiteral("HbA1c"), QStringLiteral("خضاب سكري · 2026-12-10 · Values: 2"),
            QStringLiteral("6.4 % ↑"), std::move(trend)};
}

}  // namespace

TEST(PatientLabRow, SaysEveryTextAndGrowsOnlyWhenItsTextsWrap) {
    PatientLabRow row(plrTexts(QStringLiteral("▲")), plrValue);
    EXPECT_EQ(row.accessibleName(), "HbA1c\nخضاب سكري · 2026-12-10 · Values: 2\n6.4 % ↑\n▲");
    EXPECT_EQ(row.valueStyle().color, C::amber());
    const int wide = row.heightForWidth(700);
    // Equal heights at 700 and at the row's own hint show that the hint is wide enough for no text
    // to wrap.
    EXPECT_EQ(row.heightForWidth(row.sizeHint().width()), wide) << "its own width holds every text on a line";
    EXPECT_GT(row.heightForWidth(140), wide) << "the name and facts wrap beside the value";
    // Facts and trend are empty here, and each is left out of the accessible name with its line
    // break, so two texts give one "\n".
    PatientLabRow bare({QStringLiteral("K"), {}, QStringLiteral("4.1 mmol/L"), {}}, plrValue);
    EXPECT_EQ(bare.accessibleName(), "K\n4.1 mmol/L");
    EXPECT_LT(bare.heightForWidth(700), wide) << "no facts line, no room for one";
    EXPECT_LT(bare.sizeHint().width(), row.sizeHint().width());
}

TEST(PatientLabRow, ATapOrAKeyRunsItsActionAndWithoutOneNothingTakesIt) {
    int runs = 0;
    PatientLabRow row(plrTexts({}), plrValue, [&runs] { ++runs; });
    // The height follows from the width, so it is worked out for 360 before the row is shown and
    // tapped.
    row.resize(360, row.heightForWidth(360));
    row.show();
    QApplication::processEvents();
    tap(&row);
    EXPECT_EQ(runs, 1);
    QTest::keyClick(&row, Qt::Key_Return);
    EXPECT_EQ(runs, 2);
    // The same texts without an action: the row must not report itself as tappable.
    PatientLabRow still(plrTexts({}), plrValue);
    EXPECT_FALSE(still.tappable());
}
