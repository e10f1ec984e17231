// The lab result editor on the screen, with the stand-in's catalogue: rows with live flags, choices
// and the previous value, the range dialog's answers, picking more tests, phrases, the materials
// section, and what saving asks before it closes.
#include <QTest>

#include "data/records/lab.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/kit_text.h"
#include "sync/catalogues/lab_store.h"
#include "ui/lab_view/lab_flag_pill.h"
#include "ui/pages/admin/admin_fixture.h"
#include "ui/pages/lab/lab_pick_page.h"
#include "ui/pages/lab/lab_result_editor.h"
#include "ui/pages/shifted_clock.h"
#include "ui/used/used_picker.h"

class LabResultEditorTest : public AdminUiTest {
  protected:
    void SetUp() override {
        AdminUiTest::SetUp();
        pictureLangs = {"en", "fr", "ar"};
        // The store is static and outlives a single test, so it is cleared here and again in
        // TearDown. Otherwise one test's catalogue could serve the next.
        LabStore::_reset();
    }
    void TearDown() override {
        // Dialogs are closed first, before the store and the base fixture they may still depend on
        // are taken down.
        closeDialogs();
        LabStore::_reset();
        AdminUiTest::TearDown();
    }
    // Signed in, with the stand-in's catalogue on the device.
    QList<LabTest> catalogue() {
        signIn();
        return testing_support::run(LabStore::ensure());
    }
    // The result follows the order of `ids`, not of the catalogue, and row numbers in the tests
    // rely on that. An id the catalogue lacks is skipped without an error, so the list can come
    // out shorter than asked.
    static QList<LabTest> only(const QList<LabTest>& tests, const QStringList& ids) {
        QList<LabTest> out;
        for (const QString& id : ids)
            for (const LabTest& t : tests)
                if (t.id == id) out << t;
        return out;
    }
    // Sex 1 selects the men's range, 13 to 17 for t1. The id "tk-now" marks this ticket, so a
    // history entry with the same id is its own result and not a previous one. `labKnown` is set
    // because the button for adding tests is missing without it.
    LabResultArgs newResult(QList<LabTest> tests) {
        LabResultArgs a;
        a.title = L::t("tk.addResult");
        a.tests = std::move(tests);
        a.sex = 1;
        a.apptId = "tk-now";
        a.labKnown = true;
        return a;
    }
    LabResultEditor* openEditor(LabResultArgs a) {
        editor = open(new LabResultEditor(std::move(a)));
        return editor;
    }
    // The assertion leaves this helper alone, so a test carries on after a missing row. Events are
    // processed afterwards so that the flag and the lines under the row are up to date when read.
    void type(int row, const QString& text) {
        auto* f = find<Field>(QStringLiteral("lab-v-") + QString::number(row));
        ASSERT_NE(f, nullptr) << row;
        f->setText(text);
        QCoreApplication::processEvents();
    }
    QString flag(int row) {
        auto* pill = editor->findChild<LabFlagPill*>(QStringLiteral("lab-f-") + QString::number(row));
        return pill ? pill->flag() : QStringLiteral("<none>");
    }
    // A missing line and a hidden one both give an empty string. For a widget that is not plain
    // text, such as the range button, the accessible name is read.
    QString lineText(const QString& key) {
        // A redrawn card shows once its layout's queued show has run.
        QCoreApplication::processEvents();
        QWidget* w = editor->findChild<QWidget*>(key);
        if (!w || !w->isVisible()) return {};
        if (auto* t = qobject_cast<KitText*>(w)) return t->text();
        return w->accessibleName();
    }
    // A timeout and a page that closed without a draft both give nullopt. A test that must tell
    // them apart waits on `pushing` first. The result is moved out, so this works once per opened
    // editor.
    std::optional<LabDraft> result() {
        if (!waitFor([this] { return pushing->isReady(); })) return std::nullopt;
        return LabResultEditor::draftOf(testing_support::run(std::move(*pushing)));
    }
    // Both halves are needed: the editor must be on top and its push must not have produced an
    // answer.
    bool stillOpen() {
        QCoreApplication::processEvents();
        return nav->top() == editor.data() && !pushing->isReady();
    }
    // Opens row `row`'s range dialog, types the two ends and taps OK.
    void range(int row, const QString& low, const QString& high) {
        tapKey(QStringLiteral("lab-range-") + QString::number(row));
        QDialog* d = dialog(QStringLiteral("labRangeDialog"));
        ASSERT_NE(d, nullptr);
        d->findChild<Field*>("lab-rlo")->setText(low);
        d->findChild<Field*>("lab-rhi")->setText(high);
        tapIn(d, QStringLiteral("lab-rok"));
        waitFor([] { return !dialogOpen(QStringLiteral("labRangeDialog")); });
    }

    // A QPointer turns null when the page is destroyed, so no helper is left holding a dangling
    // address after a close.
    QPointer<LabResultEditor> editor;
};

TEST_F(LabResultEditorTest, RowsFlagAsTypedInEitherDigitsAndSavingAsksAboutTheEmptyOnes) {
    const QList<LabTest> all = catalogue();
    LabResultArgs a = newResult(only(all, {"t1", "t2", "t5"}));
    LabValue earlier = all[0].toValue(1);
    earlier.v = "15.5";
    LabValue mine = earlier;
    mine.v = "3";
    // The newest entry belongs to this ticket, "tk-now", and must be passed over. The previous
    // value is then 15.5 from the older one, not 3.
    a.history = {LabEntry{"tk-now", QDateTime::currentDateTime().addSecs(-30), LabSheet{{mine}, {}}},
                 LabEntry{"tk-old", QDateTime(QDate(2026, 2, 3), QTime(8, 0)), LabSheet{{earlier}, {}}}};
    openEditor(a);
    EXPECT_EQ(flag(0), "");
    // The escapes U+2066 and U+2069 isolate the numbers as left-to-right text, so a range keeps
    // its order inside a right-to-left line. They are part of the expected string.
    EXPECT_EQ(lineText("lab-range-0"), "Range: \u206613 \u2013 17\u2069");
    EXPECT_EQ(lineText("lab-prev-0"), "Previous: \u206615.5 g/dL\u2069 \u00B7 \u20662026-02-03\u2069")
        << "never this ticket's 3";
    // These are the Arabic-Indic digits for 12. That is under the low of 13, so the flag is L, and
    // under the earlier 15.5, so the line gains a down arrow.
    type(0, "\u0661\u0662");
    EXPECT_EQ(flag(0), "L");
    EXPECT_EQ(lineText("lab-prev-0"),
              "Previous: \u206615.5 g/dL\u2069 \u00B7 \u20662026-02-03\u2069  \u2193");
    type(0, "12");
    EXPECT_EQ(flag(0), "L");
    // This is 18 in Arabic-Indic digits: over the high of 17 gives H, and over 15.5 turns the
    // arrow up.
    type(0, "\u0661\u0668");
    EXPECT_EQ(flag(0), "H");
    EXPECT_EQ(lineText("lab-prev-0"),
              "Previous: \u206615.5 g/dL\u2069 \u00B7 \u20662026-02-03\u2069  \u2191");
    // Tapping a choice writes its text into row 2's field, and the row is flagged as if it had
    // been typed.
    tapKey("lab-c-2-1");
    ASSERT_TRUE(waitFor([this] { return find<Field>("lab-v-2")->text() == "Positive"; }));
    EXPECT_EQ(flag(2), "A");
    picture("lab-result-editor");
    tapKey("tkResultSave");
    // One row is empty: t2 was never filled. Declining keeps the editor open with nothing
    // returned.
    EXPECT_EQ(answerConfirm(false), L::f("lab.empty", {1}));
    EXPECT_TRUE(stillOpen());
    // A refusal is not remembered, so the next save asks the same question again.
    tapKey("tkResultSave");
    EXPECT_EQ(answerConfirm(true), L::f("lab.empty", {1}));
    const auto draft = result();
    ASSERT_TRUE(draft);
    ASSERT_TRUE(draft->sheet);
    // The empty t2 row is left out of the sheet, so index 1 is now the pregnancy test.
    ASSERT_EQ(draft->sheet->values.size(), 2);
    // The value was typed in Arabic-Indic digits and is returned in Latin ones.
    EXPECT_EQ(draft->sheet->values[0].v, "18");
    EXPECT_EQ(draft->sheet->values[0].f, "H");
    EXPECT_EQ(draft->sheet->values[1].v, "Positive");
    EXPECT_EQ(draft->text, "");
}

TEST_F(LabResultEditorTest, TheRangeDialogRefusesWhatItCannotReadAndChangesOnlyThisRow) {
    const QList<LabTest> all = catalogue();
    openEditor(newResult(only(all, {"t1", "t2"})));
    // 14 lies inside 13 to 17 and starts unflagged, so a flag seen later comes from the changed
    // range.
    type(0, "14");
    tapKey("lab-range-0");
    QDialog* d = dialog(QStringLiteral("labRangeDialog"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->findChild<Field*>("lab-rlo")->text(), "13");
    EXPECT_EQ(d->findChild<Field*>("lab-rhi")->text(), "17");
    picture("lab-result-range");
    // Cancelling first shows that opening the dialog leaves the row as it was for the cases that
    // follow.
    tapIn(d, QStringLiteral("lab-rcancel"));
    waitFor([] { return !dialogOpen(QStringLiteral("labRangeDialog")); });

    struct Case {
        QString low, high, alert, rangeLine, flag;
    };
    // The cases run in order on the same row. The two refused ones keep 13 to 17. Then a high of
    // 10 alone makes 14 an H, two empty ends remove both range and flag, and a low of 15 alone
    // makes it an L. An empty `alert` means the input is accepted.
    const QList<Case> cases{
        {"5", "3", L::t("lab.rangeBad"), "Range: \u206613 \u2013 17\u2069", ""},
        {"abc", "3", "Not a number in: Normal range", "Range: \u206613 \u2013 17\u2069", ""},
        {"", "\u0661\u0660", "", "Range: \u2066< 10\u2069", "H"},
        {"", "", "", "No range \u2014 tap to add one", ""},
        {"15", "", "", "Range: \u2066> 15\u2069", "L"},
    };
    for (const Case& c : cases) {
        range(0, c.low, c.high);
        // An alert is answered just in the cases that expect one; the others must go through
        // without it.
        EXPECT_EQ(c.alert.isEmpty() ? QString() : answerAlert(), c.alert) << c.low.toStdString();
        EXPECT_EQ(lineText("lab-range-0"), c.rangeLine) << c.low.toStdString();
        EXPECT_EQ(flag(0), c.flag) << c.low.toStdString();
        EXPECT_EQ(find<Field>("lab-v-0")->text(), "14") << "the typed value stays";
    }
    EXPECT_EQ(lineText("lab-range-1"), "Range: \u20664 \u2013 11\u2069");
    EXPECT_EQ(editor->rowValue(0).cl, 7.0) << "critical limits untouched";
}

TEST_F(LabResultEditorTest, PickingAddsOnlyNewTestsInCatalogueOrderAndRemovingTakesARowAtOnce) {
    const QList<LabTest> all = catalogue();
    openEditor(newResult(only(all, {"t2"})));
    // The typed 5 serves as a marker: it must stay with t2 when rows are added and go when t2 is
    // removed.
    type(0, "5");
    tapKey("lab-add");
    auto* pick = qobject_cast<LabPickPage*>(nav->top());
    // The picker may not be on top straight after the tap, so the cast is repeated until it
    // succeeds.
    ASSERT_TRUE(waitFor([&] { return (pick = qobject_cast<LabPickPage*>(nav->top())) != nullptr; }));
    EXPECT_TRUE(pick->pick().present(all[1]));
    // The pregnancy test is tapped first on purpose, so tap order and catalogue order differ.
    for (const char* key : {"lab-pick-Pregnancy test", "lab-pick-Hemoglobin"}) tapKey(key);
    ASSERT_TRUE(waitFor([&] { return pick->pick().count() == 2; }));
    tapKey("lab-pick-add");
    ASSERT_TRUE(waitFor([this] { return nav->top() == editor.data() && editor->rowCount() == 3; }));
    QStringList ids;
    for (int i = 0; i < editor->rowCount(); ++i) ids << editor->rowValue(i).id;
    // The existing row keeps its place, and the new tests follow it in catalogue order: t1, then
    // t5.
    EXPECT_EQ(ids, QStringList({"t2", "t1", "t5"}));
    EXPECT_EQ(find<Field>("lab-v-0")->text(), "5");
    EXPECT_EQ(lineText("lab-range-1"), "Range: \u206613 \u2013 17\u2069") << "the men's range for a man";
    tapKey("lab-rm-0");
    ASSERT_TRUE(waitFor([this] { return editor->rowCount() == 2; }));
    // Field keys carry the row number, and the rows are drawn again after a removal. The count can
    // change before the new "lab-v-0" exists, so the field is waited for separately.
    ASSERT_TRUE(waitFor([this] { return editor->findChild<Field*>("lab-v-0") != nullptr; }));
    EXPECT_EQ(editor->rowValue(0).id, "t1");
    // t1 moves up to row 0 with an empty field. A 5 here would mean that the removed row's text
    // had slid onto another test.
    EXPECT_EQ(find<Field>("lab-v-0")->text(), "");
}

TEST_F(LabResultEditorTest, AnEmptyCatalogueSaysWhyNothingCanBePicked) {
    // The catalogue is emptied before signing in, so the full one cannot reach the store first.
    standIn.labTests().setTests("clinic-a", OJson::array());
    signIn();
    openEditor(newResult({}));
    tapKey("lab-add");
    EXPECT_EQ(answerAlert(), L::t("lab.none"));
    EXPECT_EQ(nav->top(), editor.data());
    // The list is just as empty, but offline the message must give a different reason.
    AppSession::setOffline(true);
    tapKey("lab-add");
    EXPECT_EQ(answerAlert(), L::t("lab.noneOffline"));
    // The offline state is set through a static call, so the test switches it back itself.
    AppSession::setOffline(false);
}

TEST_F(LabResultEditorTest, ACommaValueShowsHowItIsReadAndSavingAsksOnce) {
    const QList<LabTest> all = catalogue();
    openEditor(newResult(only(all, {"t2", "t3"})));
    // The comma is read as a decimal mark, so 250,000 counts as 250. Even that is far above the
    // range of 4 to 11, hence HH.
    type(0, "250,000");
    EXPECT_EQ(lineText("lab-read-0"), "Read as: 250");
    EXPECT_EQ(flag(0), "HH");
    type(1, "1,250");
    EXPECT_EQ(lineText("lab-read-1"), "Read as: 1.25");
    picture("lab-result-comma");
    tapKey("tkResultSave");
    // Both doubtful rows go into one question, joined by a semicolon, so the user is asked once
    // and not once per row.
    EXPECT_EQ(
        answerConfirm(false),
        L::f("lab.commaAsk", {"WBC 250,000 \u2192 Read as: 250; Cholesterol 1,250 \u2192 Read as: 1.25"}));
    EXPECT_TRUE(stillOpen());
    type(0, "250");
    type(1, "1.25");
    // Without a comma the "Read as" line disappears. No row is empty either, so the save below
    // goes through with no question.
    EXPECT_EQ(lineText("lab-read-0"), "");
    tapKey("tkResultSave");
    const auto draft = result();
    ASSERT_TRUE(draft && draft->sheet);
    EXPECT_EQ(draft->sheet->values[0].v, "250");
}

TEST_F(LabResultEditorTest, AFreeTextResultTakesPhrasesAndTheMaterialsNeedAText) {
    signIn();
    LabResultArgs a = newResult({});
    // With no known tests and no rows the editor is a plain text form: the button for adding tests
    // is absent and the note takes the focus.
    a.labKnown = false;
    a.phrases = {"No growth after 48 h", "Sample haemolysed"};
    a.usedOn = true;
    a.materials = {UsedItem{"Swab", "1", ""}, UsedItem{"Slide", "2", ""}};
    openEditor(a);
    EXPECT_EQ(editor->findChild<QWidget*>("lab-add"), nullptr);
    auto* note = find<Field>("tkResultText");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(waitFor([this, note] { return editor->window()->focusWidget() == note->area(); }))
        << "no rows and no tests: the note";
    // The tiles count from zero, so this picks the second material, Slide, which the draft must
    // hold at the end.
    tapKey("usedTile-1");
    EXPECT_EQ(editor->used().size(), 1);
    tapKey("tkResultSave");
    // Materials alone are not a result. The save is refused with an alert and the editor stays
    // open.
    EXPECT_EQ(answerAlert(), L::t("used.needText"));
    EXPECT_TRUE(stillOpen());
    // The trailing spaces and the line break are there to be trimmed when the phrase is added, so
    // that no blank line separates the two.
    note->setText("Gram stain: no organisms.  \n");
    tapKey("phrase-0");
    EXPECT_EQ(note->text(), "Gram stain: no organisms.\nNo growth after 48 h");
    // The cursor must end up behind the phrase, so that further typing continues the text and does
    // not split it.
    EXPECT_EQ(note->area()->textCursor().position(), note->text().size());
    picture("lab-result-text");
    tapKey("tkResultSave");
    const auto draft = result();
    ASSERT_TRUE(draft);
    // There were no rows, so the draft has no sheet and the note travels as its text.
    EXPECT_FALSE(draft->sheet);
    EXPECT_EQ(draft->text, "Gram stain: no organisms.\nNo growth after 48 h");
    ASSERT_EQ(draft->used.size(), 1);
    EXPECT_EQ(draft->used[0].name, "Slide");
}

TEST_F(LabResultEditorTest, ACorrectionLeftAsItWasClosesWithNothingAndMaterialsShowOnlyWhenOn) {
    const QList<LabTest> all = catalogue();
    // The argument 2 picks the women's limits, 12 to 16. No sex is chosen for the correction
    // itself, so the range line below must come from the stored value.
    LabValue hb = all[0].toValue(2);
    hb.v = "13";
    // The stored sheet is cleaned as a saved one would be, so an untouched correction can compare
    // equal to it.
    const LabSheet stored = Lab::clean(LabSheet{{hb}, "ok"});
    LabResultArgs a = newResult({});
    a.title = L::t("tk.correct");
    a.correcting = true;
    a.sheet = stored;
    openEditor(a);
    EXPECT_NE(find("labCorrectHint"), nullptr);
    EXPECT_EQ(find<Field>("lab-v-0")->text(), "13");
    EXPECT_EQ(find<Field>("tkResultText")->text(), "ok");
    EXPECT_EQ(lineText("lab-range-0"), "Range: \u206612 \u2013 16\u2069") << "the stored range, the women's";
    EXPECT_EQ(editor->findChild<UsedPicker*>(), nullptr);
    tapKey("tkResultSave");
    // This wait proves that the page closed. Without it the missing draft below could also be a
    // timeout.
    ASSERT_TRUE(waitFor([this] { return pushing->isReady(); }));
    EXPECT_FALSE(result()) << "nothing new";

    // The same correction is opened again, now with materials switched on and one needle already
    // used.
    a.usedOn = true;
    a.used = {UsedItem{"Needle", "1", ""}};
    openEditor(a);
    ASSERT_NE(find("usedPicker"), nullptr);
    // One more needle changes the amount from 1 to 2. The lab value is untouched, but this alone
    // makes the save return a draft.
    tapKey("usedMore-0");
    tapKey("tkResultSave");
    const auto draft = result();
    ASSERT_TRUE(draft && draft->sheet);
    // The unchanged sheet is sent along with the new materials, not left out of the draft.
    EXPECT_EQ(draft->sheet->values[0].v, "13");
    ASSERT_EQ(draft->used.size(), 1);
    EXPECT_EQ(draft->used[0].amount, "2");
}

TEST_F(LabResultEditorTest, LeavingByTheBackButtonReturnsNothing) {
    const QList<LabTest> all = catalogue();
    openEditor(newResult(only(all, {"t1"})));
    // A value is typed first, so the test shows that going back drops work in progress and does
    // not return it as a draft.
    type(0, "14");
    tapKey("header-back");
    EXPECT_FALSE(result());
}

TEST_F(LabResultEditorTest, ThePreviousValueIsTheNewestOneBeforeTheApplicationClocksNow) {
    // A month ahead of the machine: yesterday's value is in the machine's future, still the previous.
    const ShiftedClock clock(30);
    const QList<LabTest> all = catalogue();
    LabResultArgs a = newResult(only(all, {"t1"}));
    LabValue earlier = all[0].toValue(1);
    earlier.v = "15.5";
    // `Clock::now()` is the shifted clock, so this moment is about 29 days ahead of the machine's
    // own time. An editor that asked the machine clock would take the entry for a later one and
    // show no previous line.
    const QDateTime yesterday = Clock::now().addDays(-1);
    a.history = {LabEntry{"tk-other", yesterday, LabSheet{{earlier}, {}}}};
    openEditor(a);
    EXPECT_EQ(lineText("lab-prev-0"), QStringLiteral("Previous: \u206615.5 g/dL\u2069 \u00B7 \u2066") +
                                          yesterday.date().toString(QStringLiteral("yyyy-MM-dd")) +
                                          QStringLiteral("\u2069"));
}
