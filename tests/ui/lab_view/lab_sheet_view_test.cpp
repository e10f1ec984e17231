/*
 * Builds LabSheet values in memory, lays them out with LabSheetView and reads the child widgets
 * back by object name, so texts, colours and order are checked on real widgets. Names such as
 * labRow-0, labName, labDetail and labValue are therefore a contract between the view and these
 * tests. The fixture sets English before each test and puts the default theme and Arabic back
 * afterwards, since language and theme outlive a single test. The last two tests also draw the
 * view and save pictures of it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/nuv_theme.h"
#include "support/async.h"
#include "support/pictures.h"
#include "support/utf8.h"
#include "ui/lab_view/lab_flag_colors.h"
#include "ui/lab_view/lab_flag_pill.h"
#include "ui/lab_view/lab_sheet_view.h"
#include "ui/shown_figures.h"

using testing_support::run;

namespace {

class LabViewTest : public testing::Test {
  protected:
    // The expected texts are English unless a test switches language itself. setLang gives a task,
    // and run drives it to its end before the test body starts.
    void SetUp() override { run(L::setLang(QStringLiteral("en"))); }
    void TearDown() override {
        // Put back here rather than in the bodies, so that a test ended early by an ASSERT cannot
        // leave the night palette or another language to the next one.
        NuvTheme::use(NuvTheme::appDefault());
        run(L::setLang(QStringLiteral("ar")));
    }
};

// Fills n, v, g and f only. The other members keep what LabValue gives them, and tests set ne, u,
// lo or hi on the returned value where they matter.
LabValue val(const char* name, const char* v, const char* group = "", const char* flag = "") {
    LabValue x;
    x.n = u8(name);
    x.v = u8(v);
    x.g = u8(group);
    x.f = u8(flag);
    return x;
}

// The search covers the whole subtree: given a row it yields that row's texts, given the view
// those of all rows. No match gives an empty list, which is how the tests state that a part is
// absent.
QStringList textsOf(QWidget* root, const QString& key) {
    QStringList out;
    for (KitText* t : root->findChildren<KitText*>(key)) out << t->text();
    return out;
}

// The shown texts in layout order, headings as "#group", rows as their names.
QStringList outline(const LabSheetView& view) {
    QStringList out;
    // Holds only while the view stacks its items in one vertical box; with another kind of layout
    // the cast gives null.
    auto* box = qobject_cast<QVBoxLayout*>(view.layout());
    for (int i = 0; i < box->count(); ++i) {
        // Spacers and nested layouts are items without a widget and are passed over.
        QWidget* w = box->itemAt(i)->widget();
        if (!w) continue;
        if (w->objectName() == "labGroup") out << "#" + static_cast<KitText*>(w)->text();
        if (w->objectName().startsWith("labRow-")) out << w->findChild<KitText*>("labName")->text();
    }
    return out;
}

// The palette is made current before labFlagColors is asked, so one flag gives different pairs: LL
// is 0xFFC2372F on 0xFFFBE9E7 in light, 0xFFF07A70 on 0xFF3E1F1C at night. In light, the doubled
// flags share one pair and H, L and A another.
TEST_F(LabViewTest, FlagColoursFollowThePalette) {
    struct Case {
        const char* palette;
        const char* flag;
        QRgb fore, back;
    } cases[] = {
        {"light", "HH", 0xFFC2372F, 0xFFFBE9E7}, {"light", "LL", 0xFFC2372F, 0xFFFBE9E7},
        {"light", "H", 0xFFA8670F, 0xFFFCF1DF},  {"light", "L", 0xFFA8670F, 0xFFFCF1DF},
        {"light", "A", 0xFFA8670F, 0xFFFCF1DF},  {"night", "LL", 0xFFF07A70, 0xFF3E1F1C},
        {"night", "H", 0xFFE5A84A, 0xFF3A2C14},
    };
    for (const Case& c : cases) {
        NuvTheme::use(QString(c.palette) == "night" ? NuvTheme::byId(QStringLiteral("night"))
                                                    : NuvTheme::appDefault());
        const auto [fore, back] = lab_view::labFlagColors(c.flag);
        EXPECT_EQ(fore.rgba(), c.fore) << c.palette << " " << c.flag;
        EXPECT_EQ(back.rgba(), c.back) << c.palette << " " << c.flag;
    }
    // The table ends on night, so the default comes back before the empty flag is asked. No flag
    // means ink on coat, compared with the palette's own accessors under the same theme.
    NuvTheme::use(NuvTheme::appDefault());
    const auto [ink, coat] = lab_view::labFlagColors("");
    EXPECT_EQ(ink, C::ink());
    EXPECT_EQ(coat, C::coat());
}

TEST_F(LabViewTest, FlagPillShowsTheFlagInWordsInItsColours) {
    struct Case {
        const char* flag;
        const char* text;
        QRgb fore, back;
    } cases[] = {
        {"L", "↓ Low", 0xFFA8670F, 0xFFFCF1DF},
        {"H", "↑ High", 0xFFA8670F, 0xFFFCF1DF},
        {"A", "Abnormal", 0xFFA8670F, 0xFFFCF1DF},
        {"LL", "↓↓ Critical", 0xFFC2372F, 0xFFFBE9E7},
        {"HH", "↑↑ Critical", 0xFFC2372F, 0xFFFBE9E7},
        // An unknown flag shows its key, as any missing text does.
        {"Q", "lab.fQ", 0xFFA8670F, 0xFFFCF1DF},
    };
    for (const Case& c : cases) {
        LabFlagPill pill(c.flag);
        EXPECT_EQ(pill.text(), u8(c.text)) << c.flag;
        EXPECT_EQ(pill.look().text.color.rgba(), c.fore) << c.flag;
        EXPECT_EQ(pill.look().fill.rgba(), c.back) << c.flag;
        EXPECT_EQ(pill.look().radius, 9);
        EXPECT_GT(pill.sizeHint().width(), 0) << c.flag;
    }
    // An empty flag gives a pill limited to 0 by 0, so it can take no room in a layout.
    LabFlagPill empty("");
    EXPECT_EQ(empty.maximumSize(), QSize(0, 0));
    EXPECT_TRUE(empty.isHidden());
}

// A heading marks a change from the value before, not the first sight of a group: A A B A gives
// #A, #B and #A again. A sheet whose values all share one group gets no heading, and an ungrouped
// value after a group adds none of its own.
TEST_F(LabViewTest, GroupHeadingsStandWhereTheGroupChanges) {
    struct Case {
        const char* name;
        QList<LabValue> values;
        QStringList outline;
    } cases[] = {
        {"A A B A",
         {val("a1", "1", "A"), val("a2", "1", "A"), val("b1", "1", "B"), val("a3", "1", "A")},
         {"#A", "a1", "a2", "#B", "b1", "#A", "a3"}},
        {"all A", {val("a1", "1", "A"), val("a2", "1", "A")}, {"a1", "a2"}},
        {"A A then none", {val("a1", "1", "A"), val("a2", "1", "A"), val("x", "1")}, {"#A", "a1", "a2", "x"}},
        {"none then A", {val("x", "1"), val("a1", "1", "A")}, {"x", "#A", "a1"}},
        {"no groups", {val("x", "1"), val("y", "1")}, {"x", "y"}},
    };
    for (const Case& c : cases) {
        LabSheet sheet;
        sheet.values = c.values;
        LabSheetView view(sheet);
        EXPECT_EQ(outline(view), c.outline) << c.name;
    }
}

// HH and LL count as critical, H does not. The names follow the sheet's order, joined by the
// Arabic comma even in English; the third value is listed by its ne, Sodium, while Potassium has
// none and is listed by n.
TEST_F(LabViewTest, CriticalLineNamesTheCriticalValuesOnlyInTheFullForm) {
    LabSheet sheet;
    LabValue k = val("Potassium", "6.9", "", "HH");
    LabValue na = val("صوديوم", "118", "", "LL");
    na.ne = "Sodium";
    sheet.values = {k, val("Glucose", "7", "", "H"), na};
    LabSheetView full(sheet);
    EXPECT_EQ(textsOf(&full, "labCritical"), QStringList{u8("Critical values: Potassium، Sodium")});
    // Glucose has a pill too, although it is left out of the critical line.
    EXPECT_EQ(full.findChildren<LabFlagPill*>().size(), 3);

    // The second argument is an empty lookup, the third asks for the compact form, which drops
    // both the critical line and the pills.
    LabSheetView compact(sheet, {}, true);
    EXPECT_TRUE(textsOf(&compact, "labCritical").isEmpty());
    EXPECT_TRUE(compact.findChildren<LabFlagPill*>().isEmpty());

    sheet.values = {val("Glucose", "7", "", "H")};
    LabSheetView noneCritical(sheet);
    EXPECT_TRUE(textsOf(&noneCritical, "labCritical").isEmpty());
}

TEST_F(LabViewTest, RowsShowNameDetailsAndValue) {
    // Since ne differs from n, the row is headed by Hemoglobin and the Arabic name moves to the
    // start of the detail line.
    LabValue withEn = val("هيموغلوبين", "13.5");
    withEn.ne = "Hemoglobin";
    withEn.u = "g/dL";
    withEn.lo = 12;
    withEn.hi = 16;
    // With ne equal to n there is nothing to add, so this row has no detail line at all.
    LabValue sameEn = val("CRP", "4");
    sameEn.ne = "CRP";
    // No bounds and no unit: the A flag shows only as the asterisk after the value.
    LabValue bare = val("Note test", "positive", "", "A");
    LabValue low = val("Iron", "30", "", "L");
    low.u = "ug/dL";
    // Only the lower bound is set, so the range reads as > 50 instead of a span.
    low.lo = 50;

    LabValue wasHb = withEn;
    wasHb.v = "12.1";
    const QDateTime then(QDate(2026, 1, 9), QTime(8, 0));
    LabSheet sheet;
    sheet.values = {withEn, sameEn, bare, low};
    // The view asks this lookup for a value's earlier point; nullopt leaves the Previous part and
    // its date out. The captured then and wasHb are declared first and so outlive the view.
    LabSheetView view(sheet, [&](const LabValue& v) -> std::optional<LabPoint> {
        if (v.ne == "Hemoglobin") return LabPoint{then, wasHb};
        return std::nullopt;
    });

    // U+2066 and U+2069 isolate each figure, so that right-to-left text around it cannot reorder
    // 12 – 16 or a date. They are part of the label's text and belong in the expected strings.
    struct Row {
        const char* name;
        QStringList detail;
        const char* value;
    } rows[] = {
        {"Hemoglobin",
         {u8("هيموغلوبين · Range: \u206612 – 16\u2069 · Previous: \u206612.1 g/dL\u2069 · "
             "\u20662026-01-09\u2069")},
         "13.5 g/dL"},
        {"CRP", {}, "4"},
        {"Note test", {}, "positive *"},
        {"Iron", {u8("Range: \u2066> 50\u2069")}, "30 ug/dL ↓"},
    };
    for (int i = 0; i < 4; ++i) {
        QWidget* row = view.findChild<QWidget*>(QStringLiteral("labRow-%1").arg(i));
        ASSERT_NE(row, nullptr) << i;
        EXPECT_EQ(textsOf(row, "labName"), QStringList{u8(rows[i].name)}) << i;
        EXPECT_EQ(textsOf(row, "labDetail"), rows[i].detail) << i;
        EXPECT_EQ(textsOf(row, "labValue"), QStringList{u8(rows[i].value)}) << i;
    }
    auto* iron = view.findChild<QWidget*>("labRow-3")->findChild<LabFlagPill*>();
    ASSERT_NE(iron, nullptr);
    EXPECT_EQ(iron->text(), u8("↓ Low"));
    EXPECT_EQ(view.findChild<QWidget*>("labRow-1")->findChild<LabFlagPill*>(), nullptr);
    // A flagged value is bold in its flag's colour; muted in the compact form.
    auto* ironValue = view.findChild<QWidget*>("labRow-3")->findChild<KitText*>("labValue");
    EXPECT_EQ(ironValue->style().color, C::amber());
    EXPECT_EQ(ironValue->style().weight, 700);
    LabSheetView compact(sheet, {}, true);
    EXPECT_EQ(compact.findChild<QWidget*>("labRow-3")->findChild<KitText*>("labValue")->style().color,
              C::muted());
}

// Three spaces count as blank and give no label, yet a note with content keeps its padding. Plain
// text format stops Qt from taking the tags in the last case as formatting.
TEST_F(LabViewTest, NoteShowsAsStoredUnlessBlank) {
    struct Case {
        const char* note;
        bool shown;
    } cases[] = {{"   ", false}, {"", false}, {"  fasting sample  ", true}, {"<b>x</b>", true}};
    for (const Case& c : cases) {
        LabSheet sheet;
        sheet.values = {val("x", "1")};
        sheet.note = c.note;
        LabSheetView view(sheet);
        auto* note = view.findChild<QLabel*>("labNote");
        ASSERT_EQ(note != nullptr, c.shown) << c.note;
        if (!note) continue;
        EXPECT_EQ(note->text(), QString(c.note));
        EXPECT_EQ(note->textFormat(), Qt::PlainText);
    }
}

TEST_F(LabViewTest, DrawsASheetInBothDirections) {
    LabSheet sheet;
    LabValue hb = val("هيموغلوبين", "6.1", "CBC", "LL");
    hb.ne = "Hemoglobin";
    hb.u = "g/dL";
    hb.lo = 12;
    hb.hi = 16;
    LabValue wbc = val("WBC", "11.2", "CBC", "H");
    wbc.hi = 11;
    sheet.values = {hb, wbc, val("Glucose", "5.2", "Chemistry")};
    sheet.note = "Repeat in a week";
    for (const char* lang : {"en", "ar"}) {
        // The language is set before the views are built, so that their texts are made in it.
        run(L::setLang(lang));
        QWidget frame;
        frame.setLayoutDirection(QString(lang) == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        auto* box = new QVBoxLayout(&frame);
        // The layout gives both views to frame, which deletes them at the end of each pass.
        box->addWidget(new LabSheetView(sheet));
        box->addWidget(new LabSheetView(sheet, {}, true));
        frame.resize(420, frame.sizeHint().height());
        frame.show();
        QApplication::processEvents();
        const QImage img = frame.grab().toImage();
        EXPECT_FALSE(pictures::save(img, "lab_view", "sheet", lang).isEmpty());
    }
}

// A range such as 3.5 – 5.1 could come out turned round in a right-to-left line. readBack is asked
// for each figure in the laid-out frame and has to return it exactly as entered.
TEST_F(LabViewTest, InArabicEachRangeEarlierValueAndDateReadsAsEntered) {
    run(L::setLang("ar"));
    LabValue hb = val("هيموغلوبين", "13.5");
    hb.ne = "Hemoglobin";
    hb.u = "g/dL";
    hb.lo = 3.5;
    hb.hi = 5.1;
    LabValue iron = val("حديد", "30", "", "L");
    iron.u = "ug/dL";
    iron.lo = 50;
    LabValue was = hb;
    was.v = "12.1";
    LabSheet sheet;
    sheet.values = {hb, iron};
    QWidget frame;
    frame.setLayoutDirection(Qt::RightToLeft);
    auto* box = new QVBoxLayout(&frame);
    box->addWidget(new LabSheetView(sheet, [&](const LabValue& v) -> std::optional<LabPoint> {
        if (v.ne == "Hemoglobin") return LabPoint{QDateTime(QDate(2026, 1, 9), QTime(8, 0)), was};
        return std::nullopt;
    }));
    // Wrapping text needs a height that suits the width. heightForWidth gives -1 when the layout
    // has no such dependency, and the size hint serves then.
    frame.resize(560, frame.heightForWidth(560) > 0 ? frame.heightForWidth(560) : frame.sizeHint().height());
    frame.show();
    QApplication::processEvents();
    for (const char* figure : {"3.5 – 5.1", "> 50", "12.1 g/dL", "2026-01-09"}) {
        SCOPED_TRACE(figure);
        EXPECT_EQ(shown_figures::readBack(&frame, u8(figure)).toStdString(), figure);
    }
    EXPECT_FALSE(pictures::save(frame.grab().toImage(), "lab_view", "figures", "ar").isEmpty());
}

}  // namespace
