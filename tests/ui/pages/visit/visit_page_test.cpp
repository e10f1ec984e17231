// The visit editor: how each kind of visit opens, its cards and their remembered state, the narrow
// and wide layouts, the previous measures, and a store that cannot be read.
#include <QTest>

#include "core/env/prefs.h"
#include "core/text/format.h"
#include "data/local/local_store.h"
#include "data/records/med_templates.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/theme/c.h"
#include "ui/fields/date_box.h"
#include "ui/fields/optional_date.h"
#include "ui/fields/time_box.h"
#include "ui/pages/picker_range.h"
#include "ui/pages/shifted_clock.h"
#include "ui/pages/visit/visit_fixture.h"
#include "ui/parts/equal_grid.h"
#include "ui/parts/fold_group.h"

namespace {

// The tests store visits, open the editor on one and look its widgets up by object name, folding
// cards or resizing the window between checks. The bar is read the same way, in the order its
// buttons are found, and a page without a bar gives an empty list, which is what the load error
// test expects. Some cards have no controls until they are opened, so a test taps the fold- key
// before it looks inside. Rights and preferences are set before the page opens, since the page is
// checked as it first appears.
QStringList barKeys(QWidget* page) {
    auto* bar = page->findChild<EqualGrid*>(QStringLiteral("visitBar"));
    QStringList keys;
    if (!bar) return keys;
    for (Btn* b : bar->findChildren<Btn*>()) keys << b->objectName();
    return keys;
}

}  // namespace

// The table crosses the visit's status with the right to treat and the kind of access. A cancelled
// visit and a missing right both leave only printing, while personal access can still save but
// loses the print button.
TEST_F(VisitUiTest, EachKindOfVisitOpensAsItShould) {
    struct Case {
        const char* name;
        int status;  // -1: no visit id
        bool canTreat;
        QString access;
        QString title;
        bool readOnly;
        QStringList bar;
        QString status_line;
    };
    const QString full = QStringLiteral("full");
    const QStringList all{"visitDraft", "visitClose", "visitPrint", "visitCancel"};
    const Case cases[] = {
        {"new", -1, true, full, "New visit", false, {"visitDraft", "visitClose", "visitPrint"}, "<none>"},
        {"draft", 0, true, full, "Visit", false, all, "Draft"},
        {"closed", 1, true, full, "Visit", false, all, L::t("med.vClosedHint")},
        {"cancelled", 2, true, full, "Visit", true, {"visitPrint"}, "Cancelled: double entry"},
        {"may not treat", 0, false, full, "Visit", true, {"visitPrint"}, "Draft  ·  Read only"},
        {"personal",
         0,
         true,
         "personal",
         "Visit",
         false,
         {"visitDraft", "visitClose", "visitCancel"},
         "Draft"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both values are set in every case, so nothing is carried over from the case before.
        essentials([&](MedEssentials& m) {
            m.canTreat = c.canTreat;
            m.access = c.access;
        });
        // Stays empty for the new visit, which makes openVisit start one instead of loading one.
        std::optional<QString> id;
        if (c.status >= 0)
            id = storeVisit([&](MedVisit& v) {
                     v.Status = c.status;
                     // Both reason fields get the same text, so the expected line "Cancelled:
                     // double entry" holds whichever of them it is built from.
                     v.Reason = v.CancelReason = c.status == 2 ? "double entry" : "";
                     v.Complaint = "cough";
                 }).Id;
        VisitPage* page = openVisit(id);
        ASSERT_TRUE(page);
        EXPECT_EQ(textOf("header-title"), c.title);
        EXPECT_EQ(page->viewOnly(), c.readOnly);
        // List equality covers the order of the buttons as well as which ones are there.
        EXPECT_EQ(barKeys(page), QStringList(c.bar));
        EXPECT_EQ(textOf("visitStatus"), c.status_line);
        // A closed visit keeps the same closing button and key, but the label tells the user that
        // the save amends it.
        if (c.status == 1) EXPECT_EQ(find<Btn>("visitClose")->label(), "Save amendment");
        if (c.access == "personal") {
            // Personal access sees a single card, the charges; the complaint field is therefore
            // looked for only in the other branch.
            EXPECT_EQ(cardKeys(page), QStringList{"charges"});
            EXPECT_TRUE(shown("visitPersonalOnly"));
            auto* charges = page->findChild<FoldCard*>("foldCard-charges");
            ASSERT_TRUE(charges);
            EXPECT_TRUE(charges->isOpen()) << "open at first for personal access";
        } else {
            EXPECT_FALSE(shown("visitPersonalOnly"));
            auto* complaint = page->findChild<Field*>("complaint");
            ASSERT_TRUE(complaint);
            EXPECT_EQ(complaint->area()->isReadOnly(), c.readOnly);
        }
        if (c.status == 2) {
            auto* line = find<KitText>("visitStatus");
            ASSERT_TRUE(line);
            EXPECT_EQ(line->style().color, C::danger());
        }
        // The case name becomes part of the picture's name, so its spaces are turned into hyphens.
        shots(QStringLiteral("open-") + QString::fromLatin1(c.name).replace(' ', '-'));
        nav->pop();
        QCoreApplication::processEvents();
    }
}

// Two fallbacks are tried: a specialty without a template of its own gives a new visit the general
// one, and a stored visit with an unknown template id still opens.
TEST_F(VisitUiTest, ANewVisitTakesTheDoctorsTemplateAndAnUnknownOneShowsGeneral) {
    struct Case {
        QString specialty;
        QString templateId;
    };
    for (const Case& c :
         {Case{"Dentist", "dental"}, Case{"Pediatrics", "peds"}, Case{"Cardiology", "general"}}) {
        essentials([&](MedEssentials& m) { m.doctor.specialty = c.specialty; });
        VisitPage* page = openVisit();
        EXPECT_EQ(page->visit().Template, c.templateId) << c.specialty.toStdString();
        EXPECT_EQ(MedTemplates::all()[page->templateIndex()].id, c.templateId);
        EXPECT_EQ(page->visit().DoctorName, AppSession::med().doctor.fullName);
        EXPECT_EQ(page->visit().PatientId, patient.Id);
        nav->pop();
    }
    // No template has this id. The editor falls back to index 0, which can still be used to look
    // up a template, where -1 could not.
    const MedVisit odd = storeVisit([](MedVisit& v) { v.Template = "cardio-2"; });
    VisitPage* page = openVisit(odd.Id);
    EXPECT_EQ(page->templateIndex(), 0);
}

TEST_F(VisitUiTest, AnIdThatIsNotStoredOpensANewVisitWithoutCancelling) {
    VisitPage* page = openVisit(QStringLiteral("gone-id"));
    // The id asked for is not taken over; the visit gets a fresh one, and its bar has no cancel
    // button because there is nothing stored to cancel.
    EXPECT_NE(page->visit().Id, QStringLiteral("gone-id"));
    EXPECT_FALSE(page->visit().Id.isEmpty());
    EXPECT_EQ(page->visit().Status, 0);
    EXPECT_EQ(barKeys(page), (QStringList{"visitDraft", "visitClose", "visitPrint"}));
    EXPECT_EQ(textOf("visitStatus"), "<none>");
}

TEST_F(VisitUiTest, CardsStandInOrderWithTheirFirstStateSummariesAndBadges) {
    Prefs* prefs = run(Prefs::instance());
    // Whether a card is folded is kept in the preferences and outlasts the page, so an earlier
    // value would hide the card's first state.
    run(prefs->remove(QStringLiteral("fold.visit.vitals")));
    const MedVisit v = storeVisit([](MedVisit& v) {
        v.BpSys = 120;
        v.BpDia = 80;
        v.Pulse = 72;
        v.Complaint = "Cough\nsince Monday";
        v.Plan = "Rest";
        v.FollowUp = QDateTime(QDate(2026, 12, 24), QTime(0, 0));
    });
    VisitPage* page = openVisit(v.Id);
    EXPECT_EQ(cardKeys(page), (QStringList{"when", "vitals", "clinical", "specialty", "dx", "rx", "devices",
                                           "charges", "attachments", "plan"}));
    struct First {
        const char* key;
        bool open;
    };
    // The state of each card before the user has touched it. Those closed here are the ones whose
    // summary can be read without a tap.
    for (const First& f :
         {First{"when", false}, First{"vitals", true}, First{"clinical", true}, First{"specialty", true},
          First{"dx", true}, First{"rx", true}, First{"devices", false}, First{"charges", false},
          First{"attachments", false}, First{"plan", true}}) {
        auto* card = page->findChild<FoldCard*>(QStringLiteral("foldCard-") + f.key);
        ASSERT_TRUE(card) << f.key;
        EXPECT_EQ(card->isOpen(), f.open) << f.key;
    }
    for (const char* key : {"dx", "rx", "devices", "charges", "attachments"}) {
        auto* card = page->findChild<FoldCard*>(QStringLiteral("foldCard-") + key);
        auto* badge = card ? card->findChild<QWidget*>("fold-badge") : nullptr;
        ASSERT_TRUE(badge) << key << ": a badge of 0 is shown";
        EXPECT_EQ(badge->accessibleName(), "0") << key;
    }
    // The summary is read from a closed card, so the three open ones are closed first; the when
    // card is closed already.
    for (const char* key : {"vitals", "clinical", "plan"}) tapKey(QStringLiteral("fold-") + key);
    QCoreApplication::processEvents();
    const auto summary = [page](const char* key) {
        auto* card = page->findChild<FoldCard*>(QStringLiteral("foldCard-") + key);
        auto* s = card ? card->findChild<KitText*>("fold-summary") : nullptr;
        return s ? s->text() : QStringLiteral("<none>");
    };
    EXPECT_EQ(summary("vitals"), "Blood pressure (mmHg) " + format::ltrRun("120/80") + " · Pulse /min 72");
    // Only the first line of the complaint is used: "Cough\nsince Monday" gives "Cough".
    EXPECT_EQ(summary("clinical"), "Cough");
    // The follow-up date comes before the plan's text, and its time of day is left out.
    EXPECT_EQ(summary("plan"), "Follow-up date 2026-12-24 · Rest");
    // This test sets no visit time, so the 10:15 is the one the fixture gives to a stored visit.
    EXPECT_EQ(summary("when"),
              v.VisitDate.toString("yyyy-MM-dd") + " · 10:15 · " + MedTemplates::all()[0].nameEn);
    shots("cards-folded");
    // Remembered per card: a new editor opens the vitals closed.
    EXPECT_EQ(prefs->getBool(QStringLiteral("fold.visit.vitals")), std::optional<bool>(false));
    nav->pop();
    VisitPage* again = openVisit(v.Id);
    // The remembered state may arrive after the page does, so the closed card is waited for.
    EXPECT_TRUE(waitFor([again] {
        auto* card = again->findChild<FoldCard*>("foldCard-vitals");
        return card && !card->isOpen();
    }));
}

// The cards closed at first have made none of their controls until the user opens them.
TEST_F(VisitUiTest, AClosedCardMakesItsControlsWhenTheUserOpensIt) {
    const MedVisit v = storeVisit([](MedVisit& v) { v.Charges = {MedCharge{1, "Consultation", 1, 100, 0}}; });
    VisitPage* page = openVisit(v.Id);
    struct Case {
        const char* card;
        const char* control;
    };
    for (const Case& c : {Case{"when", "visitTemplate"}, Case{"charges", "chargesCard"},
                          Case{"attachments", "attachments"}}) {
        SCOPED_TRACE(c.card);
        auto* card = page->findChild<FoldCard*>(QStringLiteral("foldCard-") + c.card);
        ASSERT_TRUE(card);
        ASSERT_FALSE(card->isOpen());
        // Both checks are needed: the card has no body yet, and the control does not exist
        // anywhere else on the page either.
        EXPECT_EQ(card->body(), nullptr);
        EXPECT_EQ(page->findChild<QWidget*>(c.control), nullptr);
        tapKey(QStringLiteral("fold-") + c.card);
        QCoreApplication::processEvents();
        // Looked up again after the tap, so the check does not rest on the old card widget having
        // survived it.
        card = page->findChild<FoldCard*>(QStringLiteral("foldCard-") + c.card);
        ASSERT_TRUE(card && card->isOpen());
        EXPECT_NE(card->body(), nullptr);
        EXPECT_TRUE(waitFor([&] { return page->findChild<QWidget*>(c.control) != nullptr; }));
    }
}

TEST_F(VisitUiTest, TheClosedChargesCardSummarisesTheInvoice) {
    struct Case {
        const char* name;
        int billIid;
        QString summary;
    };
    // The summary has to be right while the card stays closed. In the second case the amount due
    // is worked out as 100 - 40 = 60.
    for (const Case& c : {Case{"not invoiced", 0, "Not invoiced yet."},
                          Case{"invoiced", 7, "Invoice no. 7 · Amount 100 · Paid 40 · Due 60"}}) {
        SCOPED_TRACE(c.name);
        const MedVisit v = storeVisit(
            [&](MedVisit& v) {
                v.Charges = {MedCharge{1, "Consultation", 1, 100, 0}};
                // A number of 0 stands for a visit without an invoice, and the total and the paid
                // sum are then 0 as well.
                v.BillIid = c.billIid;
                v.BillTotal = c.billIid ? 100 : 0;
                v.Paid = c.billIid ? 40 : 0;
            },
            false);
        VisitPage* page = openVisit(v.Id);
        auto* card = page->findChild<FoldCard*>("foldCard-charges");
        ASSERT_TRUE(card);
        ASSERT_FALSE(card->isOpen());
        auto* summary = card->findChild<KitText*>("fold-summary");
        ASSERT_TRUE(summary);
        EXPECT_EQ(summary->text(), c.summary);
        if (c.billIid) {
            // Tall enough that the charges card is in the picture.
            const QSize was = window.size();
            window.resize(was.width(), 2000);
            shots("charges-closed-invoiced");
            // The old size is put back so that the next case starts from the same window.
            window.resize(was);
        }
        nav->pop();
        QCoreApplication::processEvents();
    }
}

TEST_F(VisitUiTest, TheDoctorOnlyNoticeForPersonalAccessCarriesALock) {
    essentials([](MedEssentials& m) { m.access = "personal"; });
    VisitPage* page = openVisit(storeVisit().Id);
    auto* notice = page->findChild<IconLine*>("visitPersonalOnly");
    ASSERT_TRUE(notice);
    auto* lock = notice->findChild<GlyphBox*>();
    ASSERT_TRUE(lock);
    EXPECT_EQ(lock->icon(), 59543);
    EXPECT_EQ(notice->findChild<KitText*>()->text(), L::t("med.personalOnly"));
    shots("personal-lock");
}

TEST_F(VisitUiTest, NarrowAndWideLayoutsSwitchAt600) {
    VisitPage* page = openVisit();
    struct Case {
        int width;
        int vitalsPerRow;
        bool stacked;
        int barPerRow;
    };
    // The date and time boxes are in a card that is closed at first, so it is opened before they
    // are looked up.
    tapKey("fold-when");
    // 599 and 600 are the two sides of the switch, and 1100 shows that the wide counts still hold
    // there. A new visit has three buttons, so two per row make two rows and three per row make
    // one.
    for (const Case& c : {Case{599, 2, true, 2}, Case{600, 4, false, 3}, Case{1100, 4, false, 3}}) {
        window.resize(c.width, 900);
        // The new layout is made in the event loop, so it has to run before anything is measured.
        QTest::qWait(30);
        QCoreApplication::processEvents();
        // The widgets are found again at every width, since pointers from the previous layout may
        // no longer be valid.
        auto* grid = page->findChild<EqualGrid*>("visitVitals");
        ASSERT_TRUE(grid) << c.width;
        EXPECT_EQ(grid->perRow(), c.vitalsPerRow) << c.width;
        EXPECT_EQ(page->findChild<EqualGrid*>("visitBar")->perRow(), c.barPerRow) << c.width;
        auto* date = page->findChild<DateBox*>("visitDate");
        auto* time = page->findChild<TimeBox*>("visitTime");
        ASSERT_TRUE(date && time);
        // Above 0 when the time box is below the date box, and 0 when both are on one line.
        const int dy = time->mapTo(page, QPoint()).y() - date->mapTo(page, QPoint()).y();
        EXPECT_EQ(dy > 0, c.stacked) << c.width;
        if (c.width == 599) shots("narrow");
        if (c.width == 1100) shots("wide");
    }
}

// Three visits compete. January's is the oldest, yet it must win: February's has only the lower
// pressure value and March's is cancelled. Storing them in order of date means that taking simply
// the last one would fail.
TEST_F(VisitUiTest, PreviousMeasuresComeFromTheNewestMeasuredVisit) {
    storeVisit([](MedVisit& v) {
        v.VisitDate = QDateTime(QDate(2026, 1, 5), QTime(9, 0));
        v.BpSys = 130;
        v.Pulse = 80;
        v.WeightKg = 71.25;
        v.HeightCm = 168;
        v.TempC = 37.25;
    });
    storeVisit([](MedVisit& v) {
        v.VisitDate = QDateTime(QDate(2026, 2, 5), QTime(9, 0));
        v.BpDia = 85;  // alone it is no measure
    });
    storeVisit([](MedVisit& v) {
        v.VisitDate = QDateTime(QDate(2026, 3, 5), QTime(9, 0));
        v.Status = 2;
        v.Pulse = 99;
    });
    VisitPage* page = openVisit();
    ASSERT_TRUE(page->previousVisit());
    // The missing lower value is shown as a dash. February's 85 must not be filled in, because the
    // measures come from one visit and are not gathered from several.
    EXPECT_EQ(textOf("prev-bp"), "Previous: " + format::ltrRun("130/—"));
    EXPECT_EQ(textOf("prev-pulse"), "Previous: 80");
    // Halves are rounded up: 71.25 gives 71.3 and 37.25 below gives 37.3. Both are exact in
    // binary, so rounding halves to the even digit would show 71.2 and 37.2.
    EXPECT_EQ(textOf("prev-weight"), "Previous: 71.3");
    EXPECT_EQ(textOf("prev-temp"), "Previous: 37.3");
    EXPECT_EQ(textOf("prev-height"), "Previous: 168");
    // A measure the January visit lacks gets no line at all.
    EXPECT_FALSE(shown("prev-spo2"));
}

TEST_F(VisitUiTest, WeightAndHeightKeepTheFieldAndUpdateTheIndex) {
    VisitPage* page = openVisit();
    auto* weight = find<Field>("vitalWeight");
    ASSERT_TRUE(weight);
    weight->line()->setFocus();
    QTest::keyClicks(weight->line(), "70");
    typeInto(page, "vitalHeight", "175");
    // 70 kg at 1.75 m is 70 / 3.0625 = 22.857, shown as 22.9.
    EXPECT_EQ(textOf("vitalBmi"), "22.9");
    weight->line()->setFocus();
    // End puts the cursor behind the 70, so the next key makes 705 and leaves the cursor at 3.
    QTest::keyClick(weight->line(), Qt::Key_End);
    QTest::keyClicks(weight->line(), "5");
    QCoreApplication::processEvents();
    // The index must change without replacing the field. A rebuilt one would lose the focus and
    // the cursor while the user is still typing.
    EXPECT_EQ(page->findChild<Field*>("vitalWeight"), weight) << "the field is not rebuilt";
    EXPECT_TRUE(weight->line()->hasFocus());
    EXPECT_EQ(weight->line()->cursorPosition(), 3);
    // 705 / 3.0625 = 230.204, so the index followed the single added digit.
    EXPECT_EQ(textOf("vitalBmi"), "230.2");
    EXPECT_TRUE(page->edited());
}

TEST_F(VisitUiTest, AStoreThatCannotBeReadShowsTheErrorWithBackAndRetry) {
    const MedVisit v = storeVisit();
    auto db = run(LocalStore::db());
    // Text that is no date is written straight into the table, past the store's own code, so that
    // reading this visit fails.
    run(db->exec("UPDATE MedVisit SET VisitDate = 'not a date' WHERE Id = ?", {v.Id}));
    VisitPage* page = openVisit(v.Id);
    ASSERT_TRUE(find("visitLoadError"));
    EXPECT_TRUE(shown("visitRetry"));
    EXPECT_TRUE(shown("visitBack"));
    // With no bar there is no button that could save or close a visit that was not read.
    EXPECT_TRUE(barKeys(page).isEmpty());
    shots("load-failed");
    // The date is mended before the retry, so the same page can load the visit it was opened for.
    run(db->exec("UPDATE MedVisit SET VisitDate = ? WHERE Id = ?",
                 {v.VisitDate.toString(Qt::ISODate), v.Id}));
    tapKey("visitRetry");
    // Loading must be over and the form must be there; either one alone could hold too early.
    EXPECT_TRUE(waitFor([page] { return !page->loading() && page->findChild<Field*>("complaint"); }));
    EXPECT_EQ(page->visit().Id, v.Id);
    tapKey("fold-when");
    EXPECT_FALSE(shown("visitLoadError"));
}

TEST_F(VisitUiTest, BackLeavesAtOnceUnlessSomethingWasTyped) {
    openVisit();
    // An ASSERT inside tapKey returns only from tapKey; this wrapper ends the test too if the
    // button is missing.
    ASSERT_NO_FATAL_FAILURE(tapKey("header-back"));
    EXPECT_TRUE(closed());

    VisitPage* page = openVisit();
    typeInto(page, "complaint", "headache");
    tapKey("header-back");
    // Answering no leaves without saving and yes keeps the visit as a draft. Either way the page
    // closes, so the question does not offer to stay.
    EXPECT_EQ(answerConfirm(false), L::t("qk.leaveAsk"));
    EXPECT_TRUE(closed());
    // Nothing was sent to the server for the visit that was thrown away.
    EXPECT_EQ(server.count("Med/VisitSave"), 0);

    page = openVisit();
    // Read while the page is still open, as the visit has to be found in the store after it has
    // closed.
    const QString id = page->visit().Id;
    typeInto(page, "complaint", "headache");
    tapKey("header-back");
    answerConfirm(true);
    EXPECT_TRUE(closed());
    const auto kept = stored(id);
    ASSERT_TRUE(kept);
    // Leaving this way stores the visit as a draft with status 0; it does not close it.
    EXPECT_EQ(kept->Status, 0);
    EXPECT_EQ(kept->Complaint, "headache");
}

TEST_F(VisitUiTest, ANewVisitIsDatedByTheApplicationClock) {
    // The clock is shifted before the page opens, and today is read after the shift, so both sides
    // of the checks use the same day. A page reading the system's date could then be told apart.
    const ShiftedClock clock(-45);
    const QDate today = ShiftedClock::today();
    VisitPage* page = openVisit();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->visit().VisitDate.date(), today);
    EXPECT_EQ(page->visit().CreatedAt.date(), today);
    EXPECT_EQ(page->form().date, today);
    tapKey("fold-when");
    auto* date = page->findChild<DateBox*>("visitDate");
    ASSERT_TRUE(date);
    // The box on screen is checked as well as the form, since the text is made from the date
    // separately.
    EXPECT_EQ(date->text(), DateBox::textOf(today));
    // A follow-up is never before the clock's today.
    auto* plan = page->findChild<FoldCard*>("foldCard-plan");
    ASSERT_TRUE(plan);
    // The key toggles the card, so it is tapped only when closed; a tap on an open card would hide
    // the field needed next.
    if (!plan->isOpen()) tapKey("fold-plan");
    ASSERT_TRUE(waitFor([this] { return find<OptionalDate>("followUp") != nullptr; }));
    find<OptionalDate>("followUp")->check()->click();
    // The date box can be tapped only after the tick has taken effect. It is looked up on every
    // try, so no pointer is held while the page may redraw.
    ASSERT_TRUE(waitFor([this] {
        auto* box = find<OptionalDate>("followUp");
        return box && box->dateBox()->tappable();
    }));
    // The first day the picker allows must be the shifted today, not the system's.
    EXPECT_EQ(pickerRange(find<OptionalDate>("followUp")->dateBox()).first, today);
}
