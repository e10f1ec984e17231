// Composite figures made for people keep the order they were entered in when they stand inside
// right-to-left text, as the kit's text engine lays them out; joined bare, most of them would not.
#include <gtest/gtest.h>

#include "core/text/figure_text.h"
#include "core/text/format.h"
#include "nuv_ui/theme/text_styles.h"
#include "support/visual_order.h"

namespace {

struct FigureCase {
    const char* name;
    QString entered;  // as typed or stored, read left to right
    QString made;     // as the helper gives it
    bool bareTurns;   // joined without the helper, an Arabic line shows it in another order
};

QList<FigureCase> figureCases() {
    return {
        {"blood pressure", "130/85", figure_text::pressure(QStringLiteral("130"), QStringLiteral("85")),
         false},
        {"blood pressure without its diastolic", "130/—", figure_text::pressure(130, std::nullopt), true},
        {"pressure typed with its diastolic blank", "130/", figure_text::pressure(QStringLiteral("130"), {}),
         true},
        {"range", "3.5 – 5.1", figure_text::range(QStringLiteral("3.5"), QStringLiteral("5.1")), true},
        {"quantity times price", "1 × 150", figure_text::times(QStringLiteral("1"), QStringLiteral("150")),
         true},
        {"quantity times a grouped price", "2 × 50,000",
         figure_text::times(QStringLiteral("2"), QStringLiteral("50,000")), true},
        {"quantity times price less a discount", "1 × 150 − 20",
         figure_text::times(QStringLiteral("1"), QStringLiteral("150"), QStringLiteral("20")), true},
        {"ratio", "1:4", format::ltrRun(QStringLiteral("1:4")), false},
        {"fraction", "1/2", format::ltrRun(QStringLiteral("1/2")), false},
        {"dose", "1 × 3 / 7 days", format::ltrRun(QStringLiteral("1 × 3 / 7 days")), true},
        {"date and time", "2026-12-19 10:30",
         format::ltrRun(format::ymdHm(QDateTime(QDate(2026, 12, 19), QTime(10, 30)))), true},
        {"time range", "09:00–13:00", format::ltrRun(QStringLiteral("09:00–13:00")), true},
        {"phone", "+964 770 123 4567", format::ltrRun(QStringLiteral("+964 770 123 4567")), true},
        {"file number", "#1042", format::ltrRun(QStringLiteral("#1042")), true},
        {"bill number", "INV-2026-0042", format::ltrRun(QStringLiteral("INV-2026-0042")), false},
        {"amount with its currency", "50,000 IQD", format::ltrRun(QStringLiteral("50,000 IQD")), true},
    };
}

// An Arabic line with the figure in the middle and more Arabic after it, as a label and its value
// stand in the screens and documents.
QString fgoInArabic(const QString& figure) {
    return QStringLiteral("القيمة: ") + figure + QStringLiteral(" ملاحظة");
}

}  // namespace

TEST(FigureOrder, EachFigureReadsAsEnteredInsideArabicText) {
    const QFont font = T::reg(14).font();
    for (const FigureCase& c : figureCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(visual_order::entered(c.made), c.entered) << "the helper keeps the figure as given";
        const QString line = fgoInArabic(c.made);
        EXPECT_EQ(visual_order::figureAsShown(line, c.made, Qt::RightToLeft, font).toStdString(),
                  c.entered.toStdString());
        EXPECT_EQ(visual_order::figureAsShown(line, c.made, Qt::LeftToRight, font).toStdString(),
                  c.entered.toStdString());
        // A reader checks the order it reads: the bare figure, where the text engine turns it, reads
        // otherwise, so the isolate is what keeps it.
        const QString bare = fgoInArabic(c.entered);
        const QString bareShown = visual_order::figureAsShown(bare, c.entered, Qt::RightToLeft, font);
        if (c.bareTurns)
            EXPECT_NE(bareShown.toStdString(), c.entered.toStdString());
        else
            EXPECT_EQ(bareShown.toStdString(), c.entered.toStdString());
    }
}

TEST(FigureOrder, AFigureAtTheStartOrEndOfAnArabicLineStaysInOrder) {
    const QFont font = T::reg(14).font();
    const QString figure = figure_text::range(QStringLiteral("70"), QStringLiteral("100"));
    for (const QString& line :
         {figure + QStringLiteral(" ملغ/دل"), QStringLiteral("المدى ") + figure, figure}) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_EQ(visual_order::figureAsShown(line, figure, Qt::RightToLeft, font).toStdString(), "70 – 100");
    }
}

TEST(FigureOrder, AStoredPressureWithoutASystolicIsNoFigure) {
    EXPECT_EQ(figure_text::pressure(std::nullopt, 80), QString());
    EXPECT_EQ(visual_order::entered(figure_text::pressure(120, 80)), "120/80");
}
