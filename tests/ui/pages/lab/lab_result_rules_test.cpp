// The lab result editor's choices without a screen: what saving asks and closes with, live flags of
// typed digits, values whose commas may be thousands separators, the previous line and phrases.
#include <gtest/gtest.h>

#include <QDateTime>

#include "core/l10n/l10n.h"
#include "data/records/lab.h"
#include "support/async.h"
#include "ui/pages/lab/lab_result_rules.h"

namespace {

// Kind 0 is a number with a unit; kind 1 is a text test without a unit whose normal answer is
// "Negative". The value itself stays empty, since the tests supply it as typed text.
LabValue ruleValue(const QString& id, const QString& name, std::optional<double> lo, std::optional<double> hi,
                   int kind = 0) {
    LabValue v;
    v.id = id;
    v.n = name;
    v.ne = name;
    v.u = kind == 0 ? QStringLiteral("g/dL") : QString();
    v.k = kind;
    v.lo = lo;
    v.hi = hi;
    if (kind == 1) v.nt = QStringLiteral("Negative");
    return v;
}

// Five tests: four numbers with ranges and one text test.
QList<LabValue> ruleValues() {
    // The third test has a high but no low, and the fifth has neither because it is a text test.
    // Rows refer to these by position, so the order must stay.
    return {ruleValue("t1", "Hb", 12, 16), ruleValue("t2", "WBC", 4, 11),
            ruleValue("t3", "Chol", std::nullopt, 200), ruleValue("t4", "Plt", 150, 400),
            ruleValue("t5", "Preg", std::nullopt, std::nullopt, 1)};
}

// Typed texts are paired with the tests by position. A shorter list gives fewer rows; more than
// five would read past the end of the values.
QList<lab_result::SaveRow> ruleRows(const QStringList& typed) {
    QList<lab_result::SaveRow> out;
    const QList<LabValue> values = ruleValues();
    for (int i = 0; i < typed.size(); ++i) out.append({values[i], typed[i]});
    return out;
}

// The sheet a corrected result holds: Hb 14 and Preg Negative, cleaned as stored.
LabSheet ruleStoredSheet() {
    // Positions 0 and 4 are Hb and Preg. Both values are normal, so neither carries a flag when
    // the cases compare them.
    QList<LabValue> values{ruleValues()[0], ruleValues()[4]};
    values[0].v = "14";
    values[1].v = "Negative";
    return Lab::clean(LabSheet{values, "seen"});
}

// A value reads as "Hb=10 L", with the flag after a space when there is one. A missing sheet gives
// an empty list, so the caller checks separately whether a sheet exists.
QStringList ruleSheetValues(const std::optional<LabSheet>& sheet) {
    QStringList out;
    if (sheet)
        for (const LabValue& v : sheet->values) out << v.ne + "=" + v.v + (v.f.isEmpty() ? "" : " " + v.f);
    return out;
}

QList<UsedItem> ruleGauze() {
    return {UsedItem{"Gauze", "2", ""}};
}

}  // namespace

class LabResultRules : public ::testing::Test {
  protected:
    // The expected lines are English, and the language is shared by the whole process. TearDown
    // therefore sets it back to Arabic for the tests that follow.
    void SetUp() override { testing_support::run(L::setLang(QStringLiteral("en"))); }
    void TearDown() override { testing_support::run(L::setLang(QStringLiteral("ar"))); }
};

TEST_F(LabResultRules, SavingAsksAndClosesAsEachCaseSays) {
    // `draft` says whether closing returns anything at all. `text` and `values` exclude each
    // other: when a sheet is returned, the note travels inside it and `text` stays empty.
    struct Case {
        const char* label;
        lab_result::SaveInput in;
        bool needText;
        int emptyRows;
        bool draft;
        QString text;
        QStringList values;
        int usedCount;
    };
    const LabSheet stored = ruleStoredSheet();
    // These rows repeat what is stored, so any draft in the correction cases comes from the note
    // or the materials.
    QList<lab_result::SaveRow> storedRows{{stored.values[0], "14"}, {stored.values[1], "Negative"}};
    // Empty rows count when there is something to save: five blank rows without a note give 0, but
    // two blank rows with a note give 2. In "two of five filled", 10 is under 12 and gets L, 500
    // is over 400 and gets H, and the other three rows are counted as empty.
    const QList<Case> cases{
        {"every row empty, no text, no materials",
         {ruleRows({"", " ", "", "", ""}), "  ", {}, {}, {}, {}},
         false,
         0,
         false,
         "",
         {},
         0},
        {"materials but no text",
         {ruleRows({"", "", "", "", ""}), "", {}, {}, ruleGauze(), {}},
         true,
         0,
         false,
         "",
         {},
         0},
        {"a correction left as it was",
         {storedRows, " seen ", stored, "", {}, {}},
         false,
         0,
         false,
         "",
         {},
         0},
        {"a correction with only the materials changed",
         {storedRows, "seen", stored, "", ruleGauze(), {}},
         false,
         0,
         true,
         "",
         {"Hb=14", "Preg=Negative"},
         1},
        {"a correction with the note changed",
         {storedRows, "seen again", stored, "", {}, {}},
         false,
         0,
         true,
         "",
         {"Hb=14", "Preg=Negative"},
         0},
        {"two of five filled",
         {ruleRows({"10", "", "", " 500 ", ""}), "note", {}, {}, {}, {}},
         false,
         3,
         true,
         "",
         {"Hb=10 L", "Plt=500 H"},
         0},
        {"Arabic-Indic digits are returned normalised",
         {ruleRows({"\u0661\u0667\u066B\u0665", "\u0663", "", "", "Positive"}), "", {}, {}, {}, {}},
         false,
         2,
         true,
         "",
         {"Hb=17.5 H", "WBC=3 L", "Preg=Positive A"},
         0},
        {"a free text as it was, trimmed",
         {{}, "  Normal film. ", {}, "Normal film.", {}, {}},
         false,
         0,
         false,
         "",
         {},
         0},
        {"a free text as it was with new materials",
         {{}, "Normal film.", {}, "Normal film.", ruleGauze(), {}},
         false,
         0,
         true,
         "Normal film.",
         {},
         1},
        {"a free text changed",
         {{}, " Normal film, no parasites ", {}, "Normal film.", {}, {}},
         false,
         0,
         true,
         "Normal film, no parasites",
         {},
         0},
        {"a corrected sheet emptied for a text",
         {{{stored.values[0], ""}, {stored.values[1], " "}}, "See the attached report", stored, "", {}, {}},
         false,
         2,
         true,
         "See the attached report",
         {},
         0},
        {"empty rows and a new text",
         {ruleRows({"", ""}), "Sample clotted", {}, {}, {}, {}},
         false,
         2,
         true,
         "Sample clotted",
         {},
         0},
        {"materials taken off again",
         {{}, "Film", {}, "Film", {}, ruleGauze()},
         false,
         0,
         true,
         "Film",
         {},
         0},
    };
    for (const Case& c : cases) {
        const lab_result::SavePlan p = lab_result::plan(c.in);
        EXPECT_EQ(p.needText, c.needText) << c.label;
        EXPECT_EQ(p.emptyRows, c.emptyRows) << c.label;
        // None of these inputs holds a comma, so a question about commas here would be a false
        // alarm.
        EXPECT_TRUE(p.commas.isEmpty()) << c.label;
        // This stops the test at the first mismatch because the lines below read through the
        // draft.
        ASSERT_EQ(p.draft.has_value(), c.draft) << c.label;
        if (!p.draft) continue;
        EXPECT_EQ(p.draft->text, c.text) << c.label;
        // A sheet must exist exactly when values are expected. A corrected sheet with all its rows
        // emptied therefore becomes a plain text result, not a sheet without values.
        EXPECT_EQ(p.draft->sheet.has_value(), !c.values.isEmpty()) << c.label;
        EXPECT_EQ(ruleSheetValues(p.draft->sheet), c.values) << c.label;
        // With a sheet, the typed note is stored in it, trimmed at both ends.
        if (p.draft->sheet) EXPECT_EQ(p.draft->sheet->note, c.in.note.trimmed()) << c.label;
        EXPECT_EQ(p.draft->used.size(), c.usedCount) << c.label;
    }
}

TEST_F(LabResultRules, CommasThatMayBeThousandsAreShownAsReadAndAskedAboutOnce) {
    struct Case {
        QString typed;
        int kind;
        bool doubt;
        QString read;
    };
    // A comma is doubtful when exactly three digits follow it, as in 250,000; two or four digits,
    // as in 1,25 and 1,2500, raise no doubt. A single comma is read as a decimal mark, so 1,500
    // becomes 1.5, while two commas make no number at all. The last case has kind 1, where commas
    // are ordinary text.
    const QList<Case> cases{
        {"250,000", 0, true, "Read as: 250"},
        {" 1,500 ", 0, true, "Read as: 1.5"},
        {"1,250,000", 0, true, "Not read as a number"},
        {"\u0662\u0665\u0660,\u0660\u0660\u0660", 0, true, "Read as: 250"},
        {"1,25", 0, false, ""},
        {"1,2500", 0, false, ""},
        {"250000", 0, false, ""},
        {"4.5", 0, false, ""},
        {"a,bcd,e", 1, false, ""},
    };
    for (const Case& c : cases) {
        const LabValue v = ruleValue("t2", "WBC", 4, 11, c.kind);
        EXPECT_EQ(lab_result::commaDoubt(v, c.typed), c.doubt) << c.typed.toStdString();
        // The reading matters where there is doubt, so the empty `read` of the other cases is not
        // compared.
        if (c.doubt) EXPECT_EQ(lab_result::readAs(c.typed), c.read) << c.typed.toStdString();
    }
    const lab_result::SavePlan p =
        lab_result::plan({ruleRows({"", "250,000", "", "1,250,000", ""}), "", {}, {}, {}, {}});
    // The two doubtful rows are listed in row order, each with its typed text and its reading,
    // even when the reading fails.
    EXPECT_EQ(p.commas,
              QStringList({"WBC 250,000 \u2192 Read as: 250", "Plt 1,250,000 \u2192 Not read as a number"}));
    EXPECT_EQ(p.emptyRows, 3);
    // The draft is built although two values are in doubt. The plan reports the commas, and asking
    // the user is left to the editor.
    ASSERT_TRUE(p.draft);
}

TEST_F(LabResultRules, ArabicIndicDigitsFlagAsLatinOnes) {
    const LabValue hb = ruleValue("t1", "Hb", 12, 16);
    // Each pair holds the same number in both kinds of digits. The second uses the Arabic decimal
    // sign, and the last keeps its "<" in front.
    const QList<std::pair<QString, QString>> pairs{{"\u0661\u0660", "10"},
                                                   {"\u0661\u0664\u066B\u0665", "14.5"},
                                                   {"\u0661\u0667", "17"},
                                                   {"< \u0665", "< 5"}};
    for (const auto& [arabic, latin] : pairs) {
        EXPECT_EQ(lab_result::live(hb, arabic).f, lab_result::live(hb, latin).f) << latin.toStdString();
        // The value must also come out in the normalised Latin form, so the stored text does not
        // depend on the keyboard used.
        EXPECT_EQ(lab_result::live(hb, arabic).v, Lab::normalizeNumber(latin)) << latin.toStdString();
    }
    // The loop only compares the two spellings with each other and would pass if both were wrong.
    // This fixes one real answer: 17 is above 16, so H.
    EXPECT_EQ(lab_result::live(hb, "\u0661\u0667").f, "H");
    // The text is trimmed too: " negative " with its spaces still matches the normal answer
    // "Negative" and gets no flag.
    EXPECT_EQ(lab_result::live(ruleValue("t5", "Preg", {}, {}, 1), " negative ").f, "")
        << "text compares in any case";
}

TEST_F(LabResultRules, ThePreviousLineNeverComesFromThisTicketAndPointsOnlyBetweenNumbers) {
    // The moment of opening is a fixed date, so the cases do not depend on when the test runs.
    const QDateTime opened = QDateTime(QDate(2026, 5, 10), QTime(10, 0));
    const auto entry = [](const QString& appt, const QDateTime& at, const QString& v) {
        LabValue value = ruleValue("t1", "Hb", 12, 16);
        value.v = v;
        return LabEntry{appt, at, LabSheet{{value}, {}}};
    };
    struct Case {
        const char* label;
        QList<LabEntry> history;
        QString typed;
        QString line;
    };
    const QDateTime earlier(QDate(2026, 3, 1), QTime(9, 0));
    // The earlier value is 12.5: typing 14 points up and typing 10 points down, while an equal or
    // missing value gets no arrow. An earlier text is shown but not compared. In the first case
    // the newer entry is skipped because it carries this ticket's id; in the last the entry is 60
    // seconds later than the opening and so is no previous value.
    const QList<Case> cases{
        {"higher",
         {entry("this", opened.addSecs(-60), "9"), entry("old", earlier, "12.5")},
         "14",
         "Previous: 12.5 g/dL \u00B7 2026-03-01  \u2191"},
        {"lower",
         {entry("old", earlier, "12.5")},
         "\u0661\u0660",
         "Previous: 12.5 g/dL \u00B7 2026-03-01  \u2193"},
        {"equal", {entry("old", earlier, "12.5")}, "12.5", "Previous: 12.5 g/dL \u00B7 2026-03-01"},
        {"not typed yet", {entry("old", earlier, "12.5")}, "", "Previous: 12.5 g/dL \u00B7 2026-03-01"},
        {"the earlier is no number",
         {entry("old", earlier, "haemolysed")},
         "14",
         "Previous: haemolysed g/dL \u00B7 2026-03-01"},
        {"only this ticket's result", {entry("this", earlier, "9")}, "14", ""},
        {"written after the screen opened", {entry("other", opened.addSecs(60), "9")}, "14", ""},
    };
    for (const Case& c : cases) {
        // The typed text goes through `live` first, so Arabic-Indic digits are already normalised
        // when they are compared with the earlier value.
        const LabValue now = lab_result::live(ruleValue("t1", "Hb", 12, 16), c.typed);
        // The line comes back without the direction marks that the editor's tests expect around
        // the value and the date on screen.
        EXPECT_EQ(lab_result::previousLine(c.history, now, opened, "this"), c.line) << c.label;
    }
}

TEST_F(LabResultRules, APhraseGoesOnALineOfItsOwn) {
    EXPECT_EQ(lab_result::withPhrase("", "No parasites"), "No parasites");
    // A text of nothing but spaces and line breaks counts as empty, so the phrase does not start
    // on a second line.
    EXPECT_EQ(lab_result::withPhrase("  \n ", "No parasites"), "No parasites");
    // All trailing blanks are removed before one line break is added, so the two breaks typed here
    // do not leave a gap.
    EXPECT_EQ(lab_result::withPhrase("Normal film.  \n\n", "No parasites"), "Normal film.\nNo parasites");
    // Blanks at the start are kept: the end of the text is tidied and the rest stays as typed.
    EXPECT_EQ(lab_result::withPhrase("  Normal film.", "No parasites"), "  Normal film.\nNo parasites");
}
