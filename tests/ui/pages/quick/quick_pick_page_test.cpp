// The quick pick page: where typed text goes, the recent list, the new-patient card's rules, the
// duplicate document number, one pick at a time, and the page staying open until the flow finishes.
#include <gtest/gtest.h>
#include <QCoro/QCoroTimer>

#include "core/rules/med_id_rules.h"

#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/kit_text.h"
#include "ui/pages/page_shots.h"
#include "ui/pages/quick/quick_pick_page.h"
#include "ui/quick/quick_desk_fixture.h"

namespace {

// The flow's next screen takes a moment, as a booking page does. Everything it needs is in its own
// frame: a pick still running when the test ends must not reach a gone fixture or page.
QCoro::Task<QVariant> pickAfterPause(std::shared_ptr<QList<QuickPick>> log,
                                     std::function<QVariant(const QuickPick&)> answer, QuickPick pick) {
    *log << pick;
    // The pick is logged before the pause, so a test can see it in the log while the page is still
    // busy with it. Waiting for the log to grow is therefore not the same as waiting for the pick
    // to end.
    QTimer pause;
    pause.setSingleShot(true);
    pause.start(30);
    co_await pause;
    // Without an answer function the result is an invalid QVariant, which keeps the page open.
    co_return answer ? answer(pick) : QVariant();
}

// The pixels a widget paints itself, its children left out, on white.
int paintedBy(QWidget* w) {
    // Empty render flags drop both the children and the window background, so what remains is the
    // widget's own painting. The comparison with white is exact: even the faintest line counts.
    QImage shot(w->size(), QImage::Format_ARGB32);
    shot.fill(Qt::white);
    w->render(&shot, QPoint(), QRegion(), QWidget::RenderFlags());
    int painted = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) != QColor(Qt::white).rgb()) ++painted;
    return painted;
}

// Opens the pick page and records what is chosen on it. The log is shared with the running picks,
// so one that finishes late still writes to a living list. The task in closing yields the page's
// result once the flow ends it.
class QuickPickTest : public QuickDeskTest {
  protected:
    // Opens the page; every pick is recorded and answered by `answer` (invalid: the page stays).
    QuickPickPage* openPick(std::function<QVariant(const QuickPick&)> answer = {}) {
        // This is a plain function that hands its copies to the coroutine. Were it a coroutine
        // itself, the captured log and answer would be read from the lambda object after the
        // pause.
        auto onPicked = [log = picks, answer](QWidget*, QuickPick pick) {
            return pickAfterPause(log, answer, std::move(pick));
        };
        closing = std::make_unique<QCoro::Task<QVariant>>(
            dialogs::push(root, new QuickPickPage(QStringLiteral("Walk-in"), onPicked)));
        QuickPickPage* page = topPage<QuickPickPage>();
        // Tests start only once the page is warm. EXPECT is used because an ASSERT returns without
        // a value, which a function returning a pointer can't do.
        EXPECT_TRUE(testing_support::waitUntil([page] { return page->warm(); }));
        return page;
    }
    void type(const QString& text) { onTop<Field>(QStringLiteral("qkSearch"))->setText(text); }
    QString fieldText(const QString& key) { return onTop<Field>(key)->text(); }
    void setField(const QString& key, const QString& text) { onTop<Field>(key)->setText(text); }

    std::shared_ptr<QList<QuickPick>> picks = std::make_shared<QList<QuickPick>>();
    std::unique_ptr<QCoro::Task<QVariant>> closing;
};

}  // namespace

// The search box has one outline, the box's: the field inside it draws no frame of its own.
TEST_F(QuickPickTest, TheSearchBoxHasOneOutline) {
    openPick();
    auto* search = onTop<Field>(QStringLiteral("qkSearch"));
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(paintedBy(search), 0);
    // A field outside such a box keeps its frame.
    Field framed;
    // This field has no parent or layout to size it, so it gets a size here to have an area in
    // which to paint its frame.
    framed.resize(300, 48);
    EXPECT_GT(paintedBy(&framed), 0);
    for (const char* lang : {"ar", "en", "fr"}) {
        testing_support::run(L::setLang(QString::fromLatin1(lang)));
        QTest::qWait(20);
        EXPECT_FALSE(pictures::save(root->window()->grab().toImage(), "quick", "pick-search",
                                    QString::fromLatin1(lang))
                         .isEmpty());
    }
    // Back to English, since other tests in the suite compare English text such as "Results: 1".
    testing_support::run(L::setLang(QStringLiteral("en")));
}

TEST_F(QuickPickTest, TypedTextFillsThePhoneOrTheNameFieldAndLeavesTheOther) {
    openPick();
    struct Case {
        const char* typed;
        const char* name;
        const char* phone;
    };
    // The rows run in order on one page, so the field that a row doesn't fill keeps its value from
    // the rows before. Digits with spaces or a leading plus go to the phone, Arabic-Indic digits
    // included and kept as typed. A hyphen or a letter sends the text to the name: "12-34" is a
    // name. Clearing the search empties the name and leaves the phone.
    const Case cases[] = {
        {"Rana", "Rana", ""},
        {"0944 123", "Rana", "0944 123"},
        {"+963 944", "Rana", "+963 944"},
        {"\u0660\u0669\u0664\u0664", "Rana", "\u0660\u0669\u0664\u0664"},
        {"12-34", "12-34", "\u0660\u0669\u0664\u0664"},
        {"Rana 2", "Rana 2", "\u0660\u0669\u0664\u0664"},
        {"", "", "\u0660\u0669\u0664\u0664"},
    };
    for (const Case& c : cases) {
        type(QString::fromUtf8(c.typed));
        EXPECT_EQ(fieldText(QStringLiteral("qkName")), QString::fromUtf8(c.name)) << c.typed;
        EXPECT_EQ(fieldText(QStringLiteral("qkPhone")), QString::fromUtf8(c.phone)) << c.typed;
    }
}

TEST_F(QuickPickTest, TheRecentListAndTheSearchResultsShareTheListAndTheNewCardKeepsItsFields) {
    const MedPatient rana = addPatient(QStringLiteral("Rana Haddad"), QStringLiteral("0944111222"));
    const MedPatient huda = addPatient(QStringLiteral("Huda Saleh"));
    addAppt(rana, 3, todayAt(9, 0));
    addAppt(huda, 0, todayAt(16, 0));  // still to come: not seen yet
    QuickPickPage* page = openPick();
    // Only Rana is listed, because Huda's appointment has not taken place yet.
    ASSERT_EQ(page->recent().size(), 1);
    EXPECT_TRUE(onTop(QStringLiteral("qkPick-") + rana.Id));
    // With the search box empty there is nobody to add, so the new-patient card stays hidden.
    EXPECT_FALSE(onTop<QWidget>(QStringLiteral("qkNewCard"))->isVisible());

    type(QStringLiteral("Huda"));
    // The search answers later than the typing, so the results are waited for.
    EXPECT_TRUE(testing_support::waitUntil([&] { return page->results().size() == 1; }));
    EXPECT_TRUE(onTop(QStringLiteral("qkPick-") + huda.Id));
    EXPECT_EQ(onTop<KitText>(QStringLiteral("qkSection"))->text(), "Results: 1");
    page_shots::save(nav_, QStringLiteral("quick-pick-results"));

    type(QStringLiteral("Nobody here"));
    // The list still holds Huda from the search before, so an empty list shows that the new search
    // has answered.
    EXPECT_TRUE(testing_support::waitUntil([&] { return page->results().isEmpty(); }));
    EXPECT_EQ(onTop<KitText>(QStringLiteral("qkSection"))->text(), "Results: 0");
    EXPECT_TRUE(onTop<QWidget>(QStringLiteral("qkNewCard"))->isVisible());
    setField(QStringLiteral("qkPhone"), QStringLiteral("0944 555"));
    setField(QStringLiteral("qkId"), QStringLiteral("01234567890"));
    press(onTop(QStringLiteral("qkGender2")));
    page_shots::save(nav_, QStringLiteral("quick-pick-new"));

    // Cleared: the recent list again, the card hidden with its phone, number and gender kept.
    press(onTop(QStringLiteral("qkClear")));
    EXPECT_EQ(fieldText(QStringLiteral("qkSearch")), "");
    EXPECT_FALSE(onTop<QWidget>(QStringLiteral("qkNewCard"))->isVisible());
    EXPECT_TRUE(onTop(QStringLiteral("qkPick-") + rana.Id));
    type(QStringLiteral("Sara"));
    // The name follows the newly typed text, while the phone, number and gender are those entered
    // before the search was cleared.
    EXPECT_EQ(fieldText(QStringLiteral("qkName")), "Sara");
    EXPECT_EQ(fieldText(QStringLiteral("qkPhone")), "0944 555");
    EXPECT_EQ(fieldText(QStringLiteral("qkId")), "01234567890");
    // The chosen gender is recognised by its button being of the primary kind.
    EXPECT_EQ(onTop<Btn>(QStringLiteral("qkGender2"))->kind(), BtnKind::primary);
}

TEST_F(QuickPickTest, TheNameRuleAndTheDocumentRulesAreToldAndNothingIsSaved) {
    openPick();
    // Writes waiting to be sent are counted before and after; an equal count shows that neither
    // the refusals nor the pick by name stored anything.
    const qint64 before = testing_support::run(LocalStore::pendingCount(AppSession::scope()));
    // One letter is too short for a name; two are enough further down.
    type(QStringLiteral("R"));
    press(onTop(QStringLiteral("qkAddGo")));
    QDialog* dlg = dialog(QStringLiteral("alert"));
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->windowTitle(), L::t("med.newPatient"));
    EXPECT_EQ(messageOf(dlg), L::t("med.needName"));
    answer(dlg, QStringLiteral("alert-ok"));

    // Two letters go on by name (no number typed).
    type(QStringLiteral("Ra"));
    setField(QStringLiteral("qkPhone"), QStringLiteral("0944 111 222"));
    press(onTop(QStringLiteral("qkAddGo")));
    ASSERT_TRUE(testing_support::waitUntil([&] { return picks->size() == 1; }));
    // Without a document number the pick carries only the name and the phone, and no patient
    // record.
    EXPECT_FALSE((*picks)[0].patient);
    EXPECT_EQ((*picks)[0].name, "Ra");
    // The phone is passed on in its normalised form, not with the spaces that were typed.
    EXPECT_EQ((*picks)[0].phone, MedIdRules::normalizePhone(QStringLiteral("0944 111 222"), "SY"));
    // The pick is in the log before its pause is over. The button must not be pressed again until
    // the page stops picking, or the guard against double taps would swallow the press.
    testing_support::waitUntil([&] { return !topPage<QuickPickPage>()->picking(); });

    // A Syrian national number has 11 digits.
    type(QStringLiteral("Rana Haddad"));
    setField(QStringLiteral("qkId"), QStringLiteral("1234"));
    EXPECT_EQ(onTop<Btn>(QStringLiteral("qkAddGo"))->label(), L::t("qk.addGo"));
    press(onTop(QStringLiteral("qkAddGo")));
    dlg = dialog(QStringLiteral("alert"));
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->windowTitle(), QuickPickPage::_idLabel());
    EXPECT_NE(QuickPickPage::_idLabel(), L::t("med.idNumber"));  // Syria has a national number format
    EXPECT_EQ(messageOf(dlg), L::t("med.id.len"));
    answer(dlg, QStringLiteral("alert-ok"));
    // The one pick is still that of "Ra"; the refused number added none.
    EXPECT_EQ(picks->size(), 1);
    EXPECT_EQ(testing_support::run(LocalStore::pendingCount(AppSession::scope())), before);
}

TEST_F(QuickPickTest, ANumberAlreadyFiledOffersThatPatientAndCreatesNothing) {
    MedPatient filed;
    filed.Id = MedStore::newId();
    filed.Name = QStringLiteral("Huda Saleh");
    MedPatientIdent ident;
    ident.Country = QStringLiteral("SY");
    ident.IdType = 1;
    ident.Number = QStringLiteral("01234567890");
    filed.Idents = {ident};
    testing_support::run(MedStore::save(filed));
    QuickPickPage* page = openPick();
    type(QStringLiteral("Huda S."));
    // The number is typed with spaces but filed without them, so it is found only if the two are
    // compared without the spaces.
    setField(QStringLiteral("qkId"), QStringLiteral("0123 456 7890"));
    // The first round declines the offered patient and the second accepts, on the same page with
    // the same fields. The second thus shows that declining leaves the form usable.
    for (const bool take : {false, true}) {
        press(onTop(QStringLiteral("qkAddGo")));
        QDialog* ask = dialog(QStringLiteral("confirm"));
        ASSERT_TRUE(ask);
        EXPECT_EQ(messageOf(ask), L::f("qk.dupId", {QStringLiteral("Huda Saleh")}));
        answer(ask, take ? QStringLiteral("confirm-yes") : QStringLiteral("confirm-no"));
        // Answering the question doesn't end the attempt at once; the next press has to wait until
        // adding is over.
        EXPECT_TRUE(testing_support::waitUntil([&] { return !page->adding(); }));
        if (!take) {
            EXPECT_TRUE(picks->isEmpty());
            EXPECT_EQ(fieldText(QStringLiteral("qkId")), "0123 456 7890");  // kept as typed
        }
    }
    ASSERT_TRUE(testing_support::waitUntil([&] { return picks->size() == 1; }));
    ASSERT_TRUE((*picks)[0].patient);
    EXPECT_EQ((*picks)[0].patient->Id, filed.Id);
    // The search finds one Huda, the patient filed at the start: accepting the offer made no
    // second record.
    EXPECT_EQ(
        testing_support::run(MedStore::search(AppSession::clinicScope(), QStringLiteral("Huda"))).size(), 1);
}

TEST_F(QuickPickTest, ADoubleTapMakesOnePickAndTheFlowsAnswerClosesThePage) {
    const MedPatient rana = addPatient(QStringLiteral("Rana Haddad"));
    addAppt(rana, 3, todayAt(9, 0));
    bool finish = false;
    // finish is captured by reference, so the test can change the answer while the page is open:
    // first an invalid result that keeps the page, later 7, which closes it.
    QuickPickPage* page = openPick([&finish](const QuickPick&) { return finish ? QVariant(7) : QVariant(); });
    QWidget* card = onTop(QStringLiteral("qkPick-") + rana.Id);
    press(card);
    // The second press comes while the first pick is still in its pause of 30 ms, so it must be
    // ignored.
    press(card);
    EXPECT_TRUE(testing_support::waitUntil([&] { return !page->picking(); }));
    EXPECT_EQ(picks->size(), 1);
    // Not finished: the page stays with its list for another choice.
    EXPECT_EQ(nav_->top(), page);
    // A new search after the unfinished pick shows that the page is usable again and not just
    // still visible.
    type(QStringLiteral("Rana"));
    EXPECT_TRUE(testing_support::waitUntil([&] { return page->results().size() == 1; }));
    finish = true;
    press(onTop(QStringLiteral("qkPick-") + rana.Id));
    // The task is moved out of the fixture and awaited to its end; its value is the flow's answer,
    // handed on by the page as it closes.
    const std::optional<QVariant> result = ui_test::settle(std::move(*closing));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->toInt(), 7);
    EXPECT_EQ(nav_->top(), root);
    // Two picks in all: one from the double tap and one from the later choice.
    EXPECT_EQ(picks->size(), 2);
}

TEST_F(QuickPickTest, TheByNameGoIsGuardedAsWellAndTheArabicPageMirrors) {
    page_shots::useLanguage(QStringLiteral("ar"));
    const MedPatient rana = addPatient(QStringLiteral("رنا حداد"), QStringLiteral("0944111222"));
    addAppt(rana, 3, todayAt(9, 0));
    openPick();
    page_shots::save(nav_, QStringLiteral("quick-pick-recent"));
    type(QStringLiteral("سارة"));
    press(onTop(QStringLiteral("qkAddGo")));
    // The add button takes another path than a card in the list, so its guard against a second
    // press is tried separately.
    press(onTop(QStringLiteral("qkAddGo")));
    EXPECT_TRUE(testing_support::waitUntil([&] { return !topPage<QuickPickPage>()->picking(); }));
    EXPECT_EQ(picks->size(), 1);
    page_shots::save(nav_, QStringLiteral("quick-pick-new"));
    page_shots::useLanguage(QStringLiteral("en"));
}

TEST_F(QuickPickTest, APhoneOfLettersIsRefusedAndNothingIsPicked) {
    openPick();
    type(QStringLiteral("Rana Haddad"));
    setField(QStringLiteral("qkPhone"), QStringLiteral("abc"));
    press(onTop(QStringLiteral("qkAddGo")));
    QDialog* dlg = dialog(QStringLiteral("alert"));
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->windowTitle(), L::t("med.newPatient"));
    EXPECT_EQ(messageOf(dlg), L::f("lab.badNumber", {L::t("med.phone")}));
    answer(dlg, QStringLiteral("alert-ok"));
    EXPECT_TRUE(picks->isEmpty());
    // A refusal leaves the text in the field, so that it can be corrected rather than typed anew.
    EXPECT_EQ(fieldText(QStringLiteral("qkPhone")), "abc");
}
