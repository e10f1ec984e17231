/*
 * Drives the fees picker as a user does: opens it over a window, taps cards and buttons found by
 * object name, and reads what the picking task hands back. The task ends with the dialog, so each
 * test closes the picker first, by a button or by reject(), and then runs the task for its result.
 * An empty result means the picker was dismissed; a present one carries the counted lines and the
 * free-text flag. The picker and sheet pointers belong to the latest open() and are not to be used
 * once that dialog has closed.
 */
#include <gtest/gtest.h>

#include <QScrollBar>

#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "support/pictures.h"
#include "ui/billing/billing_ui.h"
#include "ui/billing/fees_picker.h"
#include "ui/billing/lazy_grid.h"
#include "ui/parts/service_square.h"

namespace {

namespace bu = billing_ui;

// Chosen for the edge cases: the third service has no English name, the fourth has a Latin first
// name and a different English one, and the last two prices have fractions.
QList<MedServiceItem> feesServices() {
    return {MedServiceItem(1, QStringLiteral("فحص"), QStringLiteral("Exam"), 150),
            MedServiceItem(2, QStringLiteral("ضماد"), QStringLiteral("Dressing"), 20),
            MedServiceItem(3, QStringLiteral("Tension"), QString(), 35.5),
            MedServiceItem(4, QStringLiteral("CBC"), QStringLiteral("Blood count"), 12.25)};
}

class FeesPickerTest : public ::testing::Test {
  protected:
    QWidget window;
    void SetUp() override {
        testing_support::run(L::setLang(QStringLiteral("en")));
        // At 900 wide the picker takes its dialog form, unless a test resizes the window before
        // opening.
        window.resize(900, 800);
        window.show();
    }
    // The language outlives a test, and some tests here end in Arabic or French, so it is put back
    // for whatever runs next.
    void TearDown() override { testing_support::run(L::setLang(QStringLiteral("en"))); }

    // Not a coroutine itself: it starts the picking, waits for the dialog to show and returns the
    // task still unfinished. It uses EXPECT because ASSERT cannot be used in a function that
    // returns a value, so callers assert that the sheet is not null before going on.
    QCoro::Task<std::optional<PickedCharges>> open(QList<MedServiceItem> offered = feesServices(),
                                                   std::optional<QList<MedServiceItem>> more = std::nullopt) {
        auto picking = pickCharges(&window, std::move(offered), std::move(more));
        picker = bu::openDialog(QStringLiteral("feesPicker"));
        EXPECT_NE(picker, nullptr);
        sheet = picker ? picker->findChild<FeesSheet*>() : nullptr;
        return picking;
    }
    void tapService(long long id, int times = 1) {
        // Each tap looks the card up again, because a redraw after the previous tap may have
        // replaced the widget.
        for (int i = 0; i < times; ++i) bu::press(picker, QStringLiteral("feeCard-%1").arg(id));
    }
    QString textOf(const QString& key) { return bu::child<KitText>(picker, key)->text(); }

    QDialog* picker = nullptr;
    FeesSheet* sheet = nullptr;
};

TEST_F(FeesPickerTest, ANarrowWindowGetsASheetOfTwoColumnsAndAWideOneADialogOfFour) {
    struct Case {
        int width;
        bool sheetForm;
        int columns;
    };
    // The widths 759 and 760 sit on either side of the switch between the two forms; 1200 shows
    // that a wider window adds no more columns.
    for (const Case c : {Case{759, true, 2}, Case{760, false, 4}, Case{1200, false, 4}}) {
        window.resize(c.width, 800);
        QApplication::processEvents();
        auto picking = open();
        ASSERT_NE(sheet, nullptr) << c.width;
        EXPECT_EQ(sheet->grid()->columns(), c.columns) << c.width;
        EXPECT_EQ(picker->findChild<QWidget*>(QStringLiteral("sheetHandle")) != nullptr, c.sheetForm)
            << c.width;
        if (c.sheetForm) {
            // The sheet takes nine tenths of the window's height: 720 of 800.
            EXPECT_EQ(picker->height(), int(800 * 0.9)) << c.width;
        } else {
            // The dialog form has upper bounds of its own, which hold even in the 1200-wide
            // window.
            EXPECT_LE(picker->width(), 820);
            EXPECT_LE(picker->height(), 680);
        }
        bu::press(picker, QStringLiteral("feeClose"));
        EXPECT_FALSE(testing_support::run(std::move(picking)).has_value()) << "closing gives no result";
    }
}

TEST_F(FeesPickerTest, TapsCountTheServicesAndTheAddButtonHandsBackOneLinePerService) {
    auto picking = open();
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(bu::child<Btn>(picker, QStringLiteral("chPickAdd"))->tappable()) << "nothing counted yet";
    tapService(1, 3);
    tapService(2);
    // Services are counted, not taps: four taps on two cards give 2. Comparing with the plain text
    // as well catches a missing or changed translation, which the first check alone would let
    // through.
    EXPECT_EQ(textOf(QStringLiteral("feeLines")), L::f("fee.lines", {2}));
    EXPECT_EQ(textOf(QStringLiteral("feeLines")), QStringLiteral("Services: 2"));
    // Three exams at 150 and one dressing at 20: 450 + 20 = 470.
    EXPECT_EQ(textOf(QStringLiteral("feeTotal")), QStringLiteral("470"));
    auto* add = bu::child<Btn>(picker, QStringLiteral("chPickAdd"));
    EXPECT_EQ(add->label(), QStringLiteral("Add (2)"));
    EXPECT_NE(bu::child(picker, QStringLiteral("feeCount-1")), nullptr);
    bu::press(picker, QStringLiteral("chPickAdd"));
    const auto out = testing_support::run(std::move(picking));
    ASSERT_TRUE(out.has_value());
    EXPECT_FALSE(out->free);
    ASSERT_EQ(out->lines.size(), 2);
    EXPECT_EQ(out->lines[0].SrvId, 1);
    EXPECT_EQ(out->lines[0].Text, QStringLiteral("Exam"));
    EXPECT_EQ(out->lines[0].Qty, 3);
    EXPECT_EQ(out->lines[0].Price, 150);
    EXPECT_EQ(out->lines[0].Discount, 0);
    EXPECT_EQ(out->lines[1].SrvId, 2);
    EXPECT_EQ(out->lines[1].Qty, 1);
}

TEST_F(FeesPickerTest, MinusAtOneLeavesNothingCounted) {
    auto picking = open();
    ASSERT_NE(sheet, nullptr);
    tapService(3);
    EXPECT_EQ(sheet->lines(), 1);
    bu::press(picker, QStringLiteral("feeMinus-3"));
    EXPECT_EQ(sheet->lines(), 0);
    EXPECT_EQ(sheet->total(), 0);
    // The result is asked of the sheet directly, since the add button cannot be tapped with
    // nothing counted. A service brought down to zero must leave no line behind, not one with a
    // quantity of 0.
    EXPECT_TRUE(sheet->result(false).lines.isEmpty());
    EXPECT_EQ(bu::child(picker, QStringLiteral("feeMinus-3")), nullptr)
        << "the minus shows only while counted";
    EXPECT_FALSE(bu::child<Btn>(picker, QStringLiteral("chPickAdd"))->tappable());
    picker->reject();
    EXPECT_FALSE(testing_support::run(std::move(picking)).has_value());
}

TEST_F(FeesPickerTest, TheSearchMatchesEitherNameTrimmedAndIgnoringCaseAndKeepsHiddenCounts) {
    auto picking = open();
    ASSERT_NE(sheet, nullptr);
    tapService(4, 2);
    // In turn: an empty search shows all four, spaces around the text are ignored, "BLOOD" finds
    // service 4 by its English name though its first name is CBC, an Arabic name matches,
    // "tension" matches a service without an English name, and the last finds nothing.
    const std::vector<std::pair<QString, QList<long long>>> cases = {
        {"", {1, 2, 3, 4}},           {"  cbc ", {4}},  {"BLOOD", {4}},
        {QStringLiteral("فحص"), {1}}, {"tension", {3}}, {"nothing", {}},
    };
    for (const auto& [query, ids] : cases) {
        bu::type(picker, QStringLiteral("feeSearch"), query);
        QList<long long> shown;
        for (const MedServiceItem& s : sheet->shown()) shown << s.id;
        EXPECT_EQ(shown, ids) << qPrintable(query);
    }
    // Filtered out, the counted blood count stays in the total and the result.
    EXPECT_EQ(sheet->lines(), 1);
    // Two taps at 12.25 each. The last search, which matches nothing, is still in the field here.
    EXPECT_DOUBLE_EQ(sheet->total(), 24.5);
    EXPECT_NE(bu::child(picker, QStringLiteral("chPickFree")), nullptr)
        << "the free-text square always shows";
    bu::press(picker, QStringLiteral("chPickAdd"));
    const auto out = testing_support::run(std::move(picking));
    ASSERT_TRUE(out && out->lines.size() == 1);
    EXPECT_EQ(out->lines[0].Qty, 2);
}

// With nothing counted the result is still present, with no lines and the free flag set. That is
// how a caller tells this choice from a dismissed picker.
TEST_F(FeesPickerTest, TheFreeTextSquareClosesWithWhateverIsCountedAndTheFreeFlag) {
    for (const bool counted : {false, true}) {
        auto picking = open();
        ASSERT_NE(sheet, nullptr);
        if (counted) tapService(2);
        bu::press(picker, QStringLiteral("chPickFree"));
        const auto out = testing_support::run(std::move(picking));
        ASSERT_TRUE(out.has_value());
        EXPECT_TRUE(out->free);
        EXPECT_EQ(out->lines.size(), counted ? 1 : 0);
    }
}

// French also gets the English name. Tension has none, so its first name is used in all three
// languages.
TEST_F(FeesPickerTest, TheChargeTextIsTheEnglishNameOutsideArabicUnlessItIsEmpty) {
    struct Case {
        const char* lang;
        QString exam, tension;
    };
    const std::vector<Case> cases = {
        {"en", "Exam", "Tension"}, {"fr", "Exam", "Tension"}, {"ar", QStringLiteral("فحص"), "Tension"}};
    for (const Case& c : cases) {
        testing_support::run(L::setLang(QString::fromLatin1(c.lang)));
        auto picking = open();
        ASSERT_NE(sheet, nullptr);
        tapService(1);
        tapService(3);
        bu::press(picker, QStringLiteral("chPickAdd"));
        const auto out = testing_support::run(std::move(picking));
        ASSERT_TRUE(out && out->lines.size() == 2) << c.lang;
        EXPECT_EQ(out->lines[0].Text, c.exam) << c.lang;
        EXPECT_EQ(out->lines[1].Text, c.tension) << c.lang;
    }
}

TEST_F(FeesPickerTest, TheLongerListIsOfferedOnlyWhenLongerAndItsServicesCount) {
    const QList<MedServiceItem> offered = feesServices().mid(0, 2);
    {
        // The second list holds services 2 and 3, so it has one that is not offered, yet it is no
        // longer than the offered list. Length alone decides whether the show-all square appears.
        auto picking = open(offered, feesServices().mid(1, 2));
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(bu::child(picker, QStringLiteral("chPickAll")), nullptr)
            << "no longer than the offered list";
        picker->reject();
        testing_support::run(std::move(picking));
    }
    auto picking = open(offered, feesServices());
    ASSERT_NE(sheet, nullptr);
    tapService(1);
    auto* all = bu::child<CoatCard>(picker, QStringLiteral("chPickAll"));
    ASSERT_NE(all, nullptr);
    bu::press(picker, QStringLiteral("chPickAll"));
    EXPECT_EQ(bu::child(picker, QStringLiteral("chPickAll")), nullptr);
    EXPECT_EQ(sheet->shown().size(), 4);
    tapService(4);
    // Service 1 was counted in the short list and service 4 only appears in the long one; both
    // must end up in the same result.
    EXPECT_EQ(sheet->lines(), 2) << "the count made before show-all stays";
    bu::press(picker, QStringLiteral("chPickAdd"));
    const auto out = testing_support::run(std::move(picking));
    ASSERT_TRUE(out && out->lines.size() == 2);
    EXPECT_EQ(out->lines[1].SrvId, 4);
}

TEST_F(FeesPickerTest, ALongListBuildsOnlyTheCellsInView) {
    QList<MedServiceItem> many;
    for (int i = 1; i <= 2000; ++i) many << MedServiceItem(i, QStringLiteral("S%1").arg(i), {}, i);
    auto picking = open(many);
    ASSERT_NE(sheet, nullptr);
    // The 2,000 services and the free-text square; cells are numbered from 0, so that square is
    // cell 2000.
    EXPECT_EQ(sheet->grid()->count(), 2001);
    EXPECT_LT(sheet->grid()->builtCount(), 60);
    sheet->grid()->verticalScrollBar()->setValue(sheet->grid()->verticalScrollBar()->maximum());
    // The scroll bar's move has to be handled before the cells are looked at. Afterwards the last
    // cell is built and cell 0 is gone, so the number of built cells does not grow with scrolling.
    QApplication::processEvents();
    EXPECT_NE(sheet->grid()->cell(2000), nullptr) << "the free-text square at the end comes into view";
    EXPECT_EQ(sheet->grid()->cell(0), nullptr);
    picker->reject();
    testing_support::run(std::move(picking));
}

// Saves six pictures: three languages, each at a width on either side of the 760 switch. Only the
// saving is checked, not how the pictures look.
TEST_F(FeesPickerTest, PicturesInEachLanguage) {
    for (const char* lang : {"en", "ar", "fr"}) {
        testing_support::run(L::setLang(QString::fromLatin1(lang)));
        for (const int width : {1000, 600}) {
            window.resize(width, 800);
            QApplication::processEvents();
            auto picking = open();
            ASSERT_NE(sheet, nullptr);
            tapService(1, 3);
            tapService(2);
            const QString path =
                pictures::save(picker->grab().toImage(), QStringLiteral("billing"),
                               width >= 760 ? QStringLiteral("fees-dialog") : QStringLiteral("fees-sheet"),
                               QString::fromLatin1(lang));
            EXPECT_FALSE(path.isEmpty());
            picker->reject();
            testing_support::run(std::move(picking));
        }
    }
}

}  // namespace
