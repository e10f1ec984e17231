// The visits card's painted row against the box of two labels it stands in for: the same height at
// every width, taps only with an action.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/pages/patient/patient_visit_row.h"
#include "ui/tap.h"

namespace {

// Compares a single painted row with an outlined box of two labels, then checks that the row
// reacts only when it has an action. The style functions here feed both sides, so a difference in
// height comes from the layout and not from the fonts. The box is used for its height alone and is
// never shown, while the row is shown before it is tapped.
TextStyle pvrHead() {
    return T::semi(13.5, C::ink());
}
TextStyle pvrFacts() {
    return T::reg(12.5, C::muted());
}

// The outlined box of two wrapped labels that the row replaces.
EdgeBox* pvrLabelBox(const QString& head, const QString& facts) {
    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    // Margins are zeroed because the box brings its own, 12 at the sides and 10 above and below;
    // the style's defaults would add to the height.
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    col->addWidget(new KitText(head, pvrHead));
    col->addWidget(new KitText(facts, pvrFacts));
    return new EdgeBox(inner, QMargins(12, 10, 12, 10));
}

}  // namespace

TEST(PatientVisitRow, IsAsHighAsTheBoxOfLabelsAtEveryWidth) {
    const QString head = QStringLiteral("2026-12-17 09:30 · Closed · Not uploaded yet");
    const QString facts = QStringLiteral(
        "J06.9 Acute upper respiratory infection، R50.9 Fever · Omar Haddad · Drugs: 3 · ECG · Spirometer");
    PatientVisitRow row(head, pvrHead, facts, pvrFacts);
    // The box has no parent widget, so the test owns it.
    std::unique_ptr<EdgeBox> box(pvrLabelBox(head, facts));
    int narrowest = 0, widest = 0;
    for (int width : {900, 420, 240, 120}) {
        SCOPED_TRACE(width);
        const int h = row.heightForWidth(width);
        EXPECT_EQ(h, box->layout()->heightForWidth(width));
        if (width == 900) widest = h;
        // Overwritten on each pass, so it ends as the height at 120, the last width. Reordering
        // the widths would change what it holds.
        narrowest = h;
    }
    EXPECT_GT(narrowest, widest) << "the texts wrap when narrow";
    EXPECT_EQ(row.head(), head);
    EXPECT_EQ(row.facts(), facts);
}

TEST(PatientVisitRow, ATapOrAKeyRunsItsActionAndWithoutOneNothingTakesIt) {
    int runs = 0;
    PatientVisitRow row(QStringLiteral("2026-12-17 09:30 · Draft"), pvrHead, QStringLiteral("Omar Haddad"),
                        pvrFacts, [&runs] { ++runs; });
    // Sized to its own height at 360 before it is shown, so the tap meets a laid out row.
    row.resize(360, row.heightForWidth(360));
    row.show();
    QApplication::processEvents();
    tap(&row);
    EXPECT_EQ(runs, 1);
    QTest::keyClick(&row, Qt::Key_Return);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(row.focusPolicy(), Qt::StrongFocus);
    // No action is given, so the row is not tappable and takes no focus. Its empty facts also make
    // it the shorter row in the last check.
    PatientVisitRow still(QStringLiteral("2026-12-17 09:30 · Closed"), pvrHead, {}, pvrFacts);
    EXPECT_FALSE(still.tappable());
    EXPECT_EQ(still.focusPolicy(), Qt::NoFocus);
    EXPECT_LT(still.heightForWidth(360), row.heightForWidth(360)) << "no facts line, no room for one";
}
