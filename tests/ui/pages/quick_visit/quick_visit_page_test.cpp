// The quick visit on screen against the stand-in: which screen a visit opens in, the vitals as
// stored, what Close leaves in the outbox, leaving and the full editor, the earlier record, taking a
// consent, the extras that come after the screen is usable, the fees squares, the two layouts, and
// the failures it must survive (an unreadable visit, a booking that failed).
#include <QGlyphRun>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>

#include "core/log/uncaught.h"
#include "core/text/format.h"
#include "nuv_ui/controls/pill.h"
#include "nuv_ui/controls/round_btn.h"
#include "nuv_ui/controls/tag_chip.h"
#include "ui/money/typed_amounts.h"
#include "ui/pages/consent/consent_sign_page.h"
#include "ui/pages/page_shots.h"
#include "ui/pages/quick_visit/quick_chip.h"
#include "ui/pages/quick_visit/quick_square.h"
#include "ui/pages/quick_visit/quick_visit_fixture.h"
#include "ui/pages/shifted_clock.h"
#include "ui/parts/toast_bar.h"
#include "ui/quick/quick_targets.h"

namespace {

// Keeps the store's one worker busy for a while: the reads queued behind it are still on their way
// while the test acts on the screen.
const char* const kQvtHold =
    "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 3000000) SELECT count(*) FROM "
    "n";

// Services numbered from 1 to n, named S1, S2 and so on, each priced at ten times its number: S12
// costs 120. The tests build their square keys and expected totals on this.
QList<MedServiceItem> qvtServices(int n) {
    QList<MedServiceItem> out;
    for (int i = 1; i <= n; ++i) out << MedServiceItem(i, QStringLiteral("S%1").arg(i), {}, 10.0 * i);
    return out;
}

// The characters of a one-line text from left to right as a reader sees them, blanks and
// direction marks left out.
QString qvtVisualOrder(const QString& text, Qt::LayoutDirection dir) {
    // The string holds its characters in reading order, so it can't show how mixed directions come
    // out. Laying the text out applies the reordering, and the place of each glyph then tells
    // where a character really stands.
    QTextLayout layout(text, QFont());
    QTextOption option;
    option.setTextDirection(dir);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Wide enough to keep the text on one line; on a second line the x positions would start again
    // and mix with those of the first.
    line.setLineWidth(10000);
    layout.endLayout();
    QList<QPair<double, QChar>> seen;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i].isSpace() || text[i].category() == QChar::Other_Format) continue;
        // Where the character's own glyph is drawn.
        const QList<QGlyphRun> runs = layout.glyphRuns(i, 1);
        // A character that got no glyph of its own has no place to compare and is left out.
        if (runs.isEmpty() || runs.front().positions().isEmpty()) continue;
        seen << qMakePair(runs.front().positions().front().x(), text[i]);
    }
    // From here the order is by x on the line and no longer by index in the string.
    std::sort(seen.begin(), seen.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QString out;
    for (const auto& s : seen) out += s.second;
    return out;
}

}  // namespace

class QuickVisitPageTest : public QuickVisitUiTest {
  protected:
    // The object names of the visible squares, in the order findChildren gives them. Pending
    // events are handled first so that a layout just asked for is in place; hidden squares are not
    // counted.
    QStringList squareKeys() {
        QStringList keys;
        QCoreApplication::processEvents();
        for (QuickSquare* s : nav->top()->findChildren<QuickSquare*>())
            if (s->isVisible()) keys << s->objectName();
        return keys;
    }
    QString chipText(const QString& key) {
        QuickChip* c = nullptr;
        waitFor([&] { return (c = visible<QuickChip>(key)) != nullptr; });
        return c ? c->text() : QStringLiteral("<none>");
    }
};

// Goes through openThrough rather than openQuick, because the choice of the screen is what is
// tested here and openQuick would build the quick visit itself.
TEST_F(QuickVisitPageTest, AVisitOpensInTheQuickVisitOnlyWhenNewMissingOrADraftForADoctorWhoTreats) {
    struct Case {
        const char* name;
        int status;  // -1: no id; -2: an id that is not stored
        std::function<void(MedEssentials&)> who;
        bool quick;
    };
    const auto doctor = [](MedEssentials&) {};
    // The first five cases vary the visit for the same doctor; the last three vary one property of
    // the user on a visit that would otherwise open in quick mode.
    const Case cases[] = {
        {"no id", -1, doctor, true},
        {"missing id", -2, doctor, true},
        {"draft", 0, doctor, true},
        {"closed", 1, doctor, false},
        {"cancelled", 2, doctor, false},
        {"personal access", 0, [](MedEssentials& m) { m.access = "personal"; }, false},
        {"department staff", -1, [](MedEssentials& m) { m.role = "staff"; }, false},
        {"may not treat", -1, [](MedEssentials& m) { m.canTreat = false; }, false},
    };
    const MedEssentials was = AppSession::med();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // essentials() changes the session as it stands, so it is put back first; otherwise the
        // "personal" access of one case would still hold in the next.
        AppSession::setMed(was);
        essentials(c.who);
        std::optional<QString> id;
        // A new id that is not stored: the visit is asked for by id but can't be found.
        if (c.status == -2) id = MedStore::newId();
        if (c.status >= 0)
            id = storeVisit(
                     [&](MedVisit& v) {
                         v.Status = c.status;
                         v.Complaint = "cough";
                     },
                     false)
                     .Id;
        QWidget* top = openThrough(id);
        ASSERT_TRUE(top);
        EXPECT_EQ(top->objectName(), c.quick ? "quickVisit" : "visitPage");
        if (auto* q = qobject_cast<QuickVisitPage*>(top)) {
            // The name of the screen alone would not show whether the stored draft was loaded or a
            // blank visit was started in its place.
            if (c.status == 0) EXPECT_EQ(q->visit().Id, *id) << "the draft itself";
            if (c.status == -2) EXPECT_NE(q->visit().Id, *id) << "a missing visit starts anew";
        }
        nav->pop();
        ASSERT_TRUE(left());
        // The task of openVisit is run to its end once the screen has been left, before the next
        // openThrough replaces it.
        run(std::move(*opening));
    }
    AppSession::setMed(was);
}

TEST_F(QuickVisitPageTest, VitalsAreStoredByTheNumberRulesAndTheUnshownOnesKept) {
    // The closed visit gives the earlier values. It has a systolic pressure only, hence "130/—"
    // below, and no pulse, hence no earlier pulse on the screen.
    storeVisit([](MedVisit& v) {
        v.Status = 1;
        v.Complaint = "old";
        v.BpSys = 130;
    });
    // Saturation and height are stored but not typed in this test, so they show whether Close
    // keeps values that it did not get from the user.
    const MedVisit draft = storeVisit(
        [](MedVisit& v) {
            v.VisitDate = v.CreatedAt = QDateTime::currentDateTime();
            v.SpO2 = 97;
            v.HeightCm = 170;
        },
        false);
    QuickVisitPage* page = openQuick(draft.Id);
    EXPECT_EQ(textOf("qvBpPrev"), L::f("fee.prev", {format::ltrRun("130/—")}));
    EXPECT_FALSE(find("qvPulsePrev", page) && find("qvPulsePrev", page)->isVisible());
    // The typed values cover the number rules: Arabic-Indic digits are read as 120 and 80, a pulse
    // of 72.6 is rounded to 73, a comma works as the decimal sign in 37,5, and a lone minus is no
    // number.
    typeInto(page, "qvBpSys", QStringLiteral("١٢٠"));
    typeInto(page, "qvBpDia", QStringLiteral("٨٠"));
    typeInto(page, "qvPulse", "72.6");
    typeInto(page, "qvTemp", "37,5");
    typeInto(page, "qvWeight", "-");
    typeInto(page, "qvComplaint", "  headache ");
    tapKey("qvClose");
    ASSERT_TRUE(left());
    const auto kept = stored(draft.Id);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Status, 1);
    // The fallback of -1 turns a missing value into a failed comparison, so the remaining checks
    // still run.
    EXPECT_EQ(kept->BpSys.value_or(-1), 120);
    EXPECT_EQ(kept->BpDia.value_or(-1), 80);
    EXPECT_EQ(kept->Pulse.value_or(-1), 73);
    EXPECT_DOUBLE_EQ(kept->TempC.value_or(0), 37.5);
    EXPECT_FALSE(kept->WeightKg.has_value()) << "a lone minus is no weight";
    EXPECT_EQ(kept->SpO2.value_or(-1), 97);
    EXPECT_DOUBLE_EQ(kept->HeightCm.value_or(0), 170);
    EXPECT_EQ(kept->Complaint, "headache");
}

// Runs the same steps with different choices and compares the whole outbox, order included: the
// visit comes first, then the follow-up, then the bill and its payment.
TEST_F(QuickVisitPageTest, CloseQueuesTheVisitTheFollowUpTheBillAndThePaymentAsChosen) {
    struct Case {
        const char* name;
        QString complaint;
        bool week, pay, onlineOnlyOffline;
        QStringList kinds;  // the outbox after closing, in order
        bool leaves;
    };
    const Case cases[] = {
        {"complaint only", "cough", false, false, false, {"visit"}, true},
        {"with a week", "cough", true, false, false, {"visit", "appt"}, true},
        {"pay here in cash", "cough", false, true, false, {"visit", "bill", "pay"}, true},
        {"online-only billing offline", "cough", true, true, true, {"visit", "appt"}, true},
        {"nothing to close on", "", false, false, false, {}, false},
    };
    // One service at 100, which makes the pay chip's amount known. Its number 7 names the square
    // qvFee-7 and has nothing to do with qvFu-7, the follow-up in seven days.
    essentials([](MedEssentials& m) { m.services = {MedServiceItem(7, "Visit fee", {}, 100)}; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Offline, the queued operations stay in the outbox, where they can be compared after
        // Close.
        AppSession::setOffline(true);
        // What the case before left in the outbox is dropped, since the check below takes the
        // outbox as a whole.
        for (const PendingOp& op : run(LocalStore::pending(AppSession::scope())))
            run(MedStore::dropPending(op));
        essentials([&](MedEssentials& m) { m.billOnlineOnly = c.onlineOnlyOffline; });
        // The second value is the pay chip's state. It is set before the screen opens, so the case
        // starts with its own choice and not with the one the last screen left.
        run(QuickMode::setChips(false, c.pay));
        QuickVisitPage* page = openQuick();
        const QString id = page->visit().Id;
        if (!c.complaint.isEmpty()) typeInto(page, "qvComplaint", c.complaint);
        tapKey("qvFee-7");
        if (c.week) {
            tapKey("qvFu-7");
            // The note shows that the follow-up has been worked out; Close is tapped only after
            // that.
            ASSERT_TRUE(waitFor([page] { return !page->followUpNote().isEmpty(); }));
        }
        // The amount is on the chip whether paying is chosen or not, so this check holds in each
        // case.
        EXPECT_EQ(chipText("qvPayChip"), L::f("qk.payChip", {"100"}));
        tapKey("qvClose");
        // Billing is refused but the visit still closes: with paying chosen, this case leaves a
        // visit and an appointment in the outbox and neither a bill nor a payment.
        if (c.onlineOnlyOffline) EXPECT_EQ(answerAlert(), L::t("med.billOnline"));
        if (!c.leaves) {
            EXPECT_EQ(answerAlert(), L::t("med.vNeedDx"));
            EXPECT_EQ(nav->top(), page);
            // A tapped fee is not enough to close on. With neither a complaint nor a diagnosis the
            // screen stays and nothing is stored, not even a draft.
            EXPECT_FALSE(stored(id));
        } else {
            ASSERT_TRUE(left());
            EXPECT_EQ(stored(id)->Status, 1);
        }
        EXPECT_EQ(outboxKinds(), c.kinds);
        if (c.pay && !c.onlineOnlyOffline) {
            const QList<PendingOp> pays = outbox("pay");
            ASSERT_EQ(pays.size(), 1);
            EXPECT_TRUE(pays[0].payloadJson.contains("100")) << pays[0].payloadJson.toStdString();
        }
        if (c.week) {
            const QList<PendingOp> appts = outbox("appt");
            ASSERT_EQ(appts.size(), 1);
            const auto appt = run(MedStore::getAppt(appts[0].recordId));
            ASSERT_TRUE(appt);
            EXPECT_EQ(appt->Kind, "followup");
            EXPECT_EQ(appt->DurationMin, 20) << "the clinic's slot";
            // Seven days from now may be a day on which the clinic is shut, so the expected date
            // goes through workingDay with the clinic's own hours.
            EXPECT_EQ(appt->StartAt.date(),
                      quick_follow_up::workingDay(*AppSession::med().hours, QDate::currentDate().addDays(7)));
        }
        // The refused case is still on its screen and has to be taken off by hand before the next
        // one opens.
        if (!c.leaves) nav->pop(), left();
        closeDialogs();
    }
    EXPECT_FALSE(QuickMode::print()) << "the chips' last states stay the defaults";
}

// The one closing test that stays online to the end: the other tests of Close look at the outbox
// or the local store, this one at what comes back from the server.
TEST_F(QuickVisitPageTest, AClosedVisitIsSyncedToTheStandInWithItsBillAndPayment) {
    essentials([](MedEssentials& m) { m.services = {MedServiceItem(1, "Consultation", {}, 150)}; });
    run(QuickMode::setChips(false, true));
    QuickVisitPage* page = openQuick();
    const QString id = page->visit().Id;
    typeInto(page, "qvComplaint", "fever");
    tapKey("qvFee-1");
    tapKey("qvClose");
    ASSERT_TRUE(left());
    ASSERT_TRUE(onServer(id));
    // An empty outbox means that the visit, its bill and its payment were all taken, not the visit
    // alone.
    EXPECT_TRUE(waitFor([this] { return outboxKinds().isEmpty(); })) << "visit, bill and payment went up";
    const auto kept = stored(id);
    ASSERT_TRUE(kept);
    // Read from the stored visit after the outbox is empty; before that the invoice number may not
    // have been written back yet.
    EXPECT_GT(kept->BillIid, 0) << "the invoice number came back";
}

// Dismissing the question is not the same as staying: the screen is left and the edit is dropped,
// just as when the user answers no.
TEST_F(QuickVisitPageTest, LeavingAsksOnlyAfterAnEditAndKeepsADraftOnlyWhenAskedTo) {
    AppSession::setOffline(true);
    struct Case {
        const char* name;
        bool edit;
        std::optional<bool> keep;  // none: the question is dismissed
        bool stored;
    };
    const Case cases[] = {
        {"nothing edited", false, std::nullopt, false},
        {"edited, save draft", true, true, true},
        {"edited, leave without saving", true, false, false},
        {"edited, dismissed", true, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuickVisitPage* page = openQuick();
        const QString id = page->visit().Id;
        if (c.edit) typeInto(page, "qvPulse", "80");
        // Started without waiting for it, because the pop goes on only after the question is
        // answered, and the answer comes from the lines below.
        Uncaught::spawn(maybePop(page));
        if (c.edit) {
            QDialog* d = dialog("confirm");
            ASSERT_TRUE(d);
            EXPECT_EQ(messageOf(d), L::t("qk.leaveAsk"));
            if (c.keep)
                tapIn(d, *c.keep ? "confirm-yes" : "confirm-no");
            else
                d->reject();
        }
        ASSERT_TRUE(left());
        const auto kept = stored(id);
        EXPECT_EQ(kept.has_value(), c.stored);
        // A kept draft must stay open: leaving with "save draft" stores the visit with status 0
        // and does not close it.
        if (kept) EXPECT_EQ(kept->Status, 0);
    }
}

TEST_F(QuickVisitPageTest, FullVisitOpensTheEditorOnANewVisitOrOnTheStoredDraft) {
    AppSession::setOffline(true);
    for (bool entered : {false, true}) {
        SCOPED_TRACE(entered ? "something entered" : "nothing entered");
        auto* q = qobject_cast<QuickVisitPage*>(openThrough());
        ASSERT_TRUE(q);
        // The id is taken now because the editor replaces this page, which must not be used
        // afterwards.
        const QString id = q->visit().Id;
        if (entered) typeInto(q, "qvComplaint", "rash");
        tapKey("qvFull");
        ASSERT_TRUE(waitFor([this] { return qobject_cast<VisitPage*>(nav->top()) != nullptr; }));
        auto* full = qobject_cast<VisitPage*>(nav->top());
        ASSERT_TRUE(waitFor([full] { return !full->loading(); }));
        // Two screens are home and the editor. A depth of three would mean that the quick visit
        // was still below, and going back from the editor would return to it.
        EXPECT_EQ(nav->depth(), 2) << "the editor replaced the quick visit";
        // Without an entry nothing is stored and the editor starts a visit with an id of its own;
        // with one, the draft is stored first and the editor opens that same visit.
        EXPECT_EQ(stored(id).has_value(), entered);
        if (entered)
            EXPECT_EQ(full->visit().Id, id);
        else
            EXPECT_NE(full->visit().Id, id);
        nav->pop();
        ASSERT_TRUE(left());
        run(std::move(*opening));
    }
}

TEST_F(QuickVisitPageTest, TheClosingBlockAndFollowUpMoveToTheSidePanelFrom1100Wide) {
    // A chronic illness and an allergy on the patient's record; the first is looked for on the
    // screen below.
    MedSafetyItem chronic, allergy;
    chronic.Kind = 2;
    chronic.Text = "Diabetes";
    allergy.Kind = 1;
    allergy.Text = "Penicillin";
    patient.Safety = {chronic, allergy};
    run(MedStore::save(patient));
    // One pixel on either side of the limit, so a change from "from 1100" to "above 1100" would be
    // noticed.
    for (int width : {1099, 1100}) {
        SCOPED_TRACE(width);
        widen(width);
        QuickVisitPage* page = openQuick();
        typeInto(page, "qvComplaint", "sore throat");
        tapKey("qvFee-1");
        QCoreApplication::processEvents();
        auto* side = visible<QWidget>("qvSide");
        auto* block = visible<QWidget>("qvCloseBlock");
        ASSERT_TRUE(block);
        EXPECT_EQ(side != nullptr, width >= 1100);
        // It is not enough that the panel is there: the closing block has to be inside it when
        // wide and outside it when narrow.
        EXPECT_EQ(side && side->isAncestorOf(block), width >= 1100);
        // Wide, the chronic illness stands in at least two places; narrow, one is enough.
        EXPECT_EQ(nav->top()->findChildren<QWidget*>("qvChronic").size() >= (width >= 1100 ? 2 : 1), true);
        quickShots(width >= 1100 ? "wide" : "narrow");
        nav->pop();
        // The complaint and the fee are edits, so if leaving asks, the answer is no and no draft
        // is kept.
        if (dialog("confirm")) answerConfirm(false);
        ASSERT_TRUE(left());
    }
}

// The square for the rest takes up a place itself. At 720 there are 12 places: 12 services fill
// them, while 13 leave 11 services and the extra square. At 1200 there are 18 places, so 19
// services leave 17.
TEST_F(QuickVisitPageTest, TheMostUsedServicesAreSquaresAndTheRestBehindAllServices) {
    struct Case {
        int width, services;
        int squares;
        bool more;
    };
    const Case cases[] = {
        {720, 12, 12, false}, {720, 13, 11, true}, {1200, 18, 18, false}, {1200, 19, 17, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 wide, %2 services").arg(c.width).arg(c.services).toStdString());
        essentials([&](MedEssentials& m) { m.services = qvtServices(c.services); });
        widen(c.width);
        openQuick();
        QStringList keys = squareKeys();
        EXPECT_EQ(keys.contains("qvFeeMore"), c.more);
        // Taken out before counting, because the expected number is that of the services alone.
        keys.removeAll("qvFeeMore");
        EXPECT_EQ(keys.size(), c.squares);
        if (c.more) {
            auto* more = visible<QuickSquare>("qvFeeMore");
            ASSERT_TRUE(more);
            // The number on the square is that of the whole list, for example 13, and not of the
            // two services that have no square.
            EXPECT_EQ(more->subtitle(), L::f("qk.moreFees", {c.services}));
        }
        nav->pop();
        ASSERT_TRUE(left());
    }
}

TEST_F(QuickVisitPageTest, WithInsuranceAndNoBillRuleThePayChipShowsWhatWillBeQueued) {
    InsCover cover;
    cover.id = "p1";
    cover.compId = "c1";
    cover.memberNo = "M-1";
    patient.Covers = {cover};
    run(MedStore::save(patient));
    AppSession::setOffline(true);
    essentials([](MedEssentials& m) {
        // Without a bill rule there is no given split between patient and insurer, so the chip and
        // the queued payment must come to the same amount on their own.
        m.billRule.reset();
        m.services = {MedServiceItem(1, "Consultation", {}, 150)};
    });
    run(QuickMode::setChips(false, true));
    QuickVisitPage* page = openQuick();
    typeInto(page, "qvComplaint", "cough");
    tapKey("qvFee-1");
    // Read before Close, which takes the screen and its chip away.
    const QString shown = chipText("qvPayChip");
    tapKey("qvClose");
    ASSERT_TRUE(left());
    const QList<PendingOp> pays = outbox("pay");
    ASSERT_EQ(pays.size(), 1);
    // A payload without an amount gives -1, which can't pass for the amount on the chip.
    const double queued = OJson::parse(pays[0].payloadJson.toStdString()).value("Amount", -1.0);
    // The chip is compared with what was really queued and not with a fixed number, so the test
    // holds however the 150 is divided.
    EXPECT_EQ(shown, L::f("qk.payChip", {format::n0(queued)})) << pays[0].payloadJson.toStdString();
}

TEST_F(QuickVisitPageTest, ACloseTriedAgainAfterAFailedBookingBooksOnceAndStoresTheVisitOnce) {
    AppSession::setOffline(true);
    QuickVisitPage* page = openQuick();
    const QString id = page->visit().Id;
    typeInto(page, "qvComplaint", "back pain");
    tapKey("qvFu-7");
    ASSERT_TRUE(waitFor([page] { return !page->followUpNote().isEmpty(); }));
    auto db = run(LocalStore::db());
    // Inserting an appointment now fails inside the database, while the visit itself can still be
    // written. This gives a Close that gets half way.
    run(db->exec(
        "CREATE TRIGGER qvt_refuse BEFORE INSERT ON MedAppt BEGIN SELECT RAISE(ABORT, 'book locked'); END"));
    tapKey("qvClose");
    EXPECT_TRUE(answerAlert().contains("book locked"));
    EXPECT_EQ(nav->top(), page);
    // The visit was stored as closed before the booking failed. The screen stays open so that the
    // user can try again from this state.
    EXPECT_EQ(stored(id)->Status, 1);
    run(db->exec("DROP TRIGGER qvt_refuse"));
    // From here the writes to the visits table are logged. The first Close has already stored the
    // visit, so a row in this table can only come from the second one.
    run(db->exec("CREATE TABLE qvt_writes (n INTEGER)"));
    // Both kinds of write are watched, this trigger for updates and the next for inserts, so a
    // save is noticed whichever way it is done.
    run(db->exec(
        "CREATE TRIGGER qvt_count AFTER UPDATE ON MedVisit BEGIN INSERT INTO qvt_writes VALUES (1); END"));
    run(db->exec(
        "CREATE TRIGGER qvt_add AFTER INSERT ON MedVisit BEGIN INSERT INTO qvt_writes VALUES (1); END"));
    tapKey("qvClose");
    ASSERT_TRUE(left());
    EXPECT_EQ(outbox("appt").size(), 1) << "the follow-up is booked on the second try";
    // No rows: the second Close saw that the visit had not changed and went straight on to the
    // booking.
    EXPECT_EQ(run(db->scalarInt("SELECT COUNT(*) FROM qvt_writes")), 0)
        << "the unchanged closed visit is not stored again";
    // The triggers go before the table they write to; otherwise a later write of a visit would
    // fail on the missing table.
    run(db->exec("DROP TRIGGER qvt_count"));
    run(db->exec("DROP TRIGGER qvt_add"));
    run(db->exec("DROP TABLE qvt_writes"));
}

TEST_F(QuickVisitPageTest, AVisitThatCannotBeReadShowsTheErrorAndOffersOnlyLeaving) {
    const MedVisit draft = storeVisit({}, false);
    // Storing the draft may already have queued something, so the outbox is compared with this
    // list and not with an empty one.
    const QList<QString> before = outboxKinds();
    auto db = run(LocalStore::db());
    // With the table renamed, the page's read of the draft fails as it would on a damaged store.
    run(db->exec("ALTER TABLE MedVisit RENAME TO MedVisitAway"));
    auto* page = open(new QuickVisitPage(patient, draft.Id));
    ASSERT_TRUE(waitFor([page] { return !page->loading(); }));
    // Put back as soon as the load has failed, so that what follows tests the screen and not a
    // store that is still broken.
    run(db->exec("ALTER TABLE MedVisitAway RENAME TO MedVisit"));
    EXPECT_TRUE(find("qvLoadError"));
    EXPECT_FALSE(visible<QWidget>("qvClose"));
    auto* fullBtn = visible<Btn>("qvFull");
    ASSERT_TRUE(fullBtn);
    EXPECT_FALSE(fullBtn->isEnabled());
    // Called directly, past the disabled button: even then it must not open the editor or store a
    // visit, as the way back and the outbox show below.
    run(page->full());
    tapKey("qvBack");
    ASSERT_TRUE(left());
    EXPECT_EQ(outboxKinds(), before) << "nothing of no patient is stored";
}

TEST_F(QuickVisitPageTest, AStoredFollowUpPicksItsChipOrShowsItsOwnDate) {
    struct Case {
        int days;
        QString chip;
    };
    // Seven days has a chip of its own. Ten days has none and falls to the chip with the own date,
    // and so does zero, a follow-up on the day of the visit, which must not be taken for no
    // follow-up.
    const Case cases[] = {{7, "qvFu-7"}, {10, "qvFuOwn"}, {0, "qvFuOwn"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        const MedVisit draft = storeVisit(
            [&](MedVisit& v) {
                v.Complaint = "x";
                // The days are counted from the date of the visit, at midnight.
                v.FollowUp = QDateTime(v.VisitDate.date().addDays(c.days), QTime(0, 0));
            },
            false);
        QuickVisitPage* page = openQuick(draft.Id);
        auto* chip = visible<QuickChip>(c.chip);
        ASSERT_TRUE(chip);
        EXPECT_TRUE(chip->selected());
        // A save keeps the follow-up as it was.
        Uncaught::spawn(page->full());
        // Either screen will do here, since the test is about what was saved on the way out and
        // not about where it leads.
        ASSERT_TRUE(waitFor([this] {
            return qobject_cast<VisitPage*>(nav->top()) != nullptr || nav->top()->objectName() == "home";
        }));
        // Compared with the draft as first stored, so picking a chip while loading must not move
        // the date.
        EXPECT_EQ(stored(draft.Id)->FollowUp, draft.FollowUp);
        while (nav->depth() > 1) nav->pop();
    }
}

TEST_F(QuickVisitPageTest, ThePickerRaisesAChargedServiceAndAddsTheOthersAsChipsWithAFreeLine) {
    // Thirteen services are one more than the squares can show at this width, so the square that
    // opens the picker is there.
    essentials([](MedEssentials& m) { m.services = qvtServices(13); });
    QuickVisitPage* page = openQuick();
    tapKey("qvFee-1");
    ASSERT_TRUE(waitFor([page] { return page->charges().size() == 1; }));
    tapKey("qvFeeMore");
    QDialog* picker = dialog("feesPicker");
    ASSERT_TRUE(picker);
    // Two taps here on top of the one on the square give a quantity of 3 on the existing line; the
    // one tap on service 12 makes a second line.
    tapIn(picker, "feeCard-1");
    tapIn(picker, "feeCard-1");
    tapIn(picker, "feeCard-12");
    tapIn(picker, "chPickAdd");
    ASSERT_TRUE(waitFor([page] { return page->charges().size() == 2; }));
    EXPECT_EQ(page->charges()[0].Qty, 3) << "one line for the service, its quantity raised";
    ASSERT_TRUE(waitFor([this] { return visible<TagChip>("qvCharge-1") != nullptr; }));
    // A chip is named after the place of its line in the charges. Service 12 has no square and is
    // the second line, so it is qvCharge-1 and shows 12 × 10 = 120.
    EXPECT_EQ(visible<TagChip>("qvCharge-1")->text(), "S12 · 120");
    EXPECT_FALSE(visible<TagChip>("qvCharge-0")) << "the square shows its own charge";
    ASSERT_TRUE(waitFor([this] { return visible<Pill>("qvTotal") != nullptr; }));
    // Three times 10 for the first service and 120 for the twelfth make 150.
    EXPECT_EQ(visible<Pill>("qvTotal")->text(), L::t("qk.total") + " 150");
    // A free line whose price is not given costs 0.
    tapKey("qvFeeMore");
    picker = dialog("feesPicker");
    ASSERT_TRUE(picker);
    // The free line's square is the grid's last: brought into view first.
    for (QScrollArea* area : picker->findChildren<QScrollArea*>())
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    // The square may not exist until the grid has been scrolled, so the test waits for it before
    // tapping.
    ASSERT_TRUE(waitFor([picker] { return picker->findChild<QWidget*>("chPickFree") != nullptr; }));
    tapIn(picker, "chPickFree");
    // The first prompt takes the text, whose blanks are trimmed; the second asks for the price and
    // is dismissed, which still adds the line.
    answerPrompt(QStringLiteral(" Dressing "));
    answerPrompt(std::nullopt);
    ASSERT_TRUE(waitFor([page] { return page->charges().size() == 3; }));
    // A free line belongs to no service and is marked with the service number 0.
    EXPECT_EQ(page->charges()[2].SrvId, 0);
    EXPECT_EQ(page->charges()[2].Text, "Dressing");
    EXPECT_EQ(page->charges()[2].Price, 0);
    // A tap on the raised square removes its whole charge; a chip's tap removes its line.
    tapKey("qvFee-1");
    ASSERT_TRUE(waitFor([page] { return page->charges().size() == 2; }));
    ASSERT_TRUE(waitFor([this] { return visible<TagChip>("qvCharge-1") != nullptr; }));
    tapKey("qvCharge-1");
    ASSERT_TRUE(waitFor([page] { return page->charges().size() == 1; }));
    EXPECT_EQ(page->charges()[0].Text, "S12");
    EXPECT_TRUE(page->dirty());
}

// The counterpart of the case in which Close is refused: a diagnosis does as well as a complaint,
// even one that is only free text.
TEST_F(QuickVisitPageTest, ADiagnosisAloneWithoutAComplaintClosesTheVisit) {
    AppSession::setOffline(true);
    widen(1100);
    QuickVisitPage* page = openQuick();
    const QString id = page->visit().Id;
    typeInto(page, "qvDxSearch", "Tired");
    // This entry takes the typed words themselves as the diagnosis, with no need for a match in a
    // list.
    ASSERT_TRUE(waitFor([this] { return visible<QWidget>("qvDxFree") != nullptr; }));
    tapKey("qvDxFree");
    ASSERT_TRUE(waitFor([page] { return page->visit().Dx.size() == 1; }));
    EXPECT_TRUE(page->dirty());
    tapKey("qvClose");
    ASSERT_TRUE(left());
    const auto kept = stored(id);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Status, 1);
    ASSERT_EQ(kept->Dx.size(), 1);
    EXPECT_EQ(kept->Dx[0].Text, "Tired");
}

TEST_F(QuickVisitPageTest, TheConsentButtonWaitsForTheVisitThenTakesAConsentBeforeTheSignedInDoctor) {
    AppSession::setOffline(true);
    const MedVisit draft = storeVisit([](MedVisit& v) { v.Complaint = "rash"; }, false);
    // Started but not waited for: the page's read of the draft queues behind it, which keeps the
    // page loading long enough to look at its buttons.
    QCoro::Task<qint64> holding = LocalStore::current()->scalarInt(QString::fromLatin1(kQvtHold));
    auto* page = open(new QuickVisitPage(patient, draft.Id));
    ASSERT_TRUE(page->loading());
    auto* consent = visible<RoundBtn>("qvConsent");
    ASSERT_TRUE(consent);
    EXPECT_FALSE(consent->isEnabled()) << "not while the visit is read";
    EXPECT_FALSE(visible<Btn>("qvFull")->isEnabled());
    EXPECT_EQ(consent->toolTip(), L::t("consent.take"));
    // Waiting for the count lets the page's read go on; the number shows that the query ran to its
    // end.
    EXPECT_EQ(run(std::move(holding)), 3000000);
    ASSERT_TRUE(waitFor([page] { return !page->loading(); }));
    // The button is looked up again on each try, so the test does not depend on the loading
    // screen's button being kept.
    ASSERT_TRUE(waitFor([this] {
        auto* b = visible<RoundBtn>("qvConsent");
        return b && b->isEnabled();
    }));
    EXPECT_FALSE(dialogOpen("consentSheet")) << "a tap while loading took nothing";
    tapKey("qvConsent");
    QDialog* sheet = dialog("consentSheet");
    ASSERT_TRUE(sheet);
    tapIn(sheet, "consentForm-s1");
    ASSERT_TRUE(waitFor([this] { return qobject_cast<ConsentSignPage*>(nav->top()) != nullptr; }));
    auto* signing = qobject_cast<ConsentSignPage*>(nav->top());
    ASSERT_TRUE(waitFor([signing] { return signing->doctor().has_value(); }));
    // The signing page holds the user name in small letters, so the session's name is brought to
    // the same form.
    EXPECT_EQ(signing->doctor()->user, AppSession::userName().toLower());
    // The patient's name in the text shows that the form was filled in for this patient.
    EXPECT_TRUE(signing->filledText().contains(patient.Name)) << signing->filledText().toStdString();
    nav->pop();
    ASSERT_TRUE(waitFor([this, page] { return nav->top() == page; }));
    // So going back does not ask about saving and does not leave a changed draft behind.
    EXPECT_FALSE(page->dirty()) << "a consent is no edit of the visit";
    nav->pop();
    ASSERT_TRUE(left());
}

TEST_F(QuickVisitPageTest, TheScreenIsUsableBeforeItsExtrasAndKeepsWhatWasEnteredWhenTheyCome) {
    AppSession::setOffline(true);
    storeVisit(
        [](MedVisit& v) {
            v.Status = 1;
            v.Complaint = "old";
            v.BpSys = 130;
            v.BpDia = 85;
        },
        false);
    // Queued before the page opens, so the page's own reads come after it. A new visit has nothing
    // to read first, which is why loading can end while the extras are still waiting.
    QCoro::Task<qint64> holding = LocalStore::current()->scalarInt(QString::fromLatin1(kQvtHold));
    auto* page = open(new QuickVisitPage(patient));
    ASSERT_TRUE(waitFor([page] { return !page->loading(); }));
    ASSERT_FALSE(page->extrasDone());
    EXPECT_FALSE(visible<QWidget>("qvBpPrev")) << "the last measured vitals are not read yet";
    typeInto(page, "qvComplaint", "headache");
    tapKey("qvFee-1");
    // Checked again after the entries: had the extras come in the meantime, the rest of the test
    // would prove nothing about keeping what was entered.
    EXPECT_FALSE(page->extrasDone()) << "entered while the extras were on their way";
    EXPECT_EQ(run(std::move(holding)), 3000000);
    ASSERT_TRUE(waitFor([page] { return page->extrasDone(); }));
    EXPECT_EQ(textOf("qvBpPrev"), L::f("fee.prev", {format::ltrRun("130/85")}));
    ASSERT_TRUE(field("qvComplaint"));
    EXPECT_EQ(field("qvComplaint")->text(), "headache");
    // The extras may sort the services anew by use, and the charge taken before must survive that.
    ASSERT_EQ(page->charges().size(), 1);
    EXPECT_EQ(page->charges()[0].SrvId, 1);
    EXPECT_TRUE(page->dirty());
    const QString id = page->visit().Id;
    tapKey("qvClose");
    ASSERT_TRUE(left());
    const auto kept = stored(id);
    // The entries must also reach the store, not just stay on the screen after the extras.
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Complaint, "headache");
    EXPECT_EQ(kept->Charges.size(), 1);
}

TEST_F(QuickVisitPageTest, TheFieldsBeingTypedInStayTheSameWidgetsWhenTheExtrasComeAndAFeeIsTapped) {
    AppSession::setOffline(true);
    storeVisit(
        [](MedVisit& v) {
            v.Status = 1;
            v.BpSys = 130;
            v.BpDia = 85;
        },
        false);
    QCoro::Task<qint64> holding = LocalStore::current()->scalarInt(QString::fromLatin1(kQvtHold));
    auto* page = open(new QuickVisitPage(patient));
    ASSERT_TRUE(waitFor([page] { return !page->loading(); }));
    ASSERT_FALSE(page->extrasDone());
    // A QPointer turns null when its widget is destroyed, so a field that was made anew can be
    // told from the one that was there before.
    QPointer<Field> pulse = field("qvPulse");
    QPointer<Field> complaint = field("qvComplaint");
    ASSERT_TRUE(pulse && complaint);
    typeInto(page, "qvPulse", QStringLiteral("٧٢"));
    EXPECT_EQ(run(std::move(holding)), 3000000);
    ASSERT_TRUE(waitFor([page] { return page->extrasDone(); }));
    // Widgets given to deleteLater go only when this event is handled. Sending it now makes a
    // replaced field disappear before the pointers are compared.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(textOf("qvBpPrev"), L::f("fee.prev", {format::ltrRun("130/85")}));
    EXPECT_EQ(field("qvPulse"), pulse.data()) << "the extras made the field being typed in anew";
    tapKey("qvFee-1");
    ASSERT_TRUE(waitFor([page] { return page->charges().size() == 1; }));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(field("qvComplaint"), complaint.data()) << "a fee tap made the vitals card anew";
    ASSERT_TRUE(pulse);
    // The digits stay as they were typed and are not rewritten when the cards are updated.
    EXPECT_EQ(pulse->text(), QStringLiteral("٧٢"));
    // A single label means that the late value was put into the card once and no second copy was
    // added beside it.
    EXPECT_EQ(page->findChildren<KitText*>(QStringLiteral("qvBpPrev")).size(), 1);
    EXPECT_TRUE(visible<QWidget>("qvTotal")) << "the fees card shows the charge it now holds";
}

TEST_F(QuickVisitPageTest, AnEarlierVisitOfTheRecordOpensInTheFullEditorOverTheQuickVisit) {
    AppSession::setOffline(true);
    const MedVisit old = storeVisit(
        [](MedVisit& v) {
            v.Status = 1;
            v.Complaint = "migraine";
        },
        false);
    widen(1100);
    QuickVisitPage* page = openQuick();
    tapKey("qvHistory");
    // The entries of the record are named after the id of their visit.
    const QString key = "hist-" + old.Id;
    ASSERT_TRUE(waitFor([this, key] { return visible<QWidget>(key) != nullptr; }));
    tapKey(key);
    ASSERT_TRUE(waitFor([this] { return qobject_cast<VisitPage*>(nav->top()) != nullptr; }));
    auto* full = qobject_cast<VisitPage*>(nav->top());
    ASSERT_TRUE(waitFor([full] { return !full->loading(); }));
    EXPECT_EQ(full->visit().Id, old.Id);
    EXPECT_EQ(full->visit().Complaint, "migraine");
    // Home, the quick visit and the editor. Here the editor lies on top, unlike with qvFull, which
    // replaces the quick visit.
    EXPECT_EQ(nav->depth(), 3) << "over the quick visit, which stays";
    nav->pop();
    ASSERT_TRUE(waitFor([this, page] { return nav->top() == page; }));
    // Coming back must find the panel as it was left, without another tap on qvHistory.
    EXPECT_TRUE(waitFor([this, key] { return visible<QWidget>(key) != nullptr; }))
        << "the earlier record is still the side panel's";
    nav->pop();
    ASSERT_TRUE(left());
}

TEST_F(QuickVisitPageTest, TheServicesUsedInTheClocksLastNinetyDaysComeFirst) {
    // A hundred days behind the machine: a use ten days before the clock is outside the machine's window.
    const ShiftedClock clock(-100);
    essentials([](MedEssentials& m) { m.services = qvtServices(3); });
    MedVisit used;
    used.Id = MedStore::newId();
    used.PatientId = patient.Id;
    used.Status = 1;
    // The clock stands 100 days back and the use 10 days before that, 110 days before the
    // machine's date. It counts as recent only if the ninety days are measured from the clock.
    used.VisitDate = used.CreatedAt = Clock::now().addDays(-10);
    MedCharge line;
    line.SrvId = 3;
    line.Text = QStringLiteral("S3");
    used.Charges = {line};
    run(MedStore::saveVisit(used));
    openQuick();
    const auto feeKeys = [this] {
        QStringList keys = squareKeys();
        // Squares that are not a service are left out, so that only the order of the services is
        // compared.
        keys.removeIf([](const QString& k) { return !k.startsWith(QStringLiteral("qvFee-")); });
        return keys;
    };
    // The used service moves to the front; the two unused ones keep their order from the list.
    EXPECT_TRUE(waitFor([&] {
        return feeKeys() == QStringList({"qvFee-3", "qvFee-1", "qvFee-2"});
    })) << feeKeys().join(u' ').toStdString();
}

TEST_F(QuickVisitPageTest, TheSidePanelWritesEachChargeAsQuantityTimesPriceFromTheLeft) {
    page_shots::LanguageKept kept;
    widen(1100);
    const MedVisit draft = storeVisit(
        [](MedVisit& v) {
            // The fields used here are the service, its text, the quantity, the price and the
            // discount: the second line is twice 75 less 10. The first has no discount, so no
            // minus must appear.
            v.Charges = {MedCharge{1, "Consultation", 1, 150, 0}, MedCharge{2, "Dressing", 2, 75, 10}};
        },
        false);
    for (const QString lang : {"ar", "en", "fr"}) {
        SCOPED_TRACE(lang.toStdString());
        page_shots::useLanguage(lang);
        openQuick(draft.Id);
        const QList<KitText*> lines = nav->top()->findChildren<KitText*>("qvSideCharge");
        ASSERT_EQ(lines.size(), 2);
        // Built after the language is set, because the digits that n0 writes may depend on it.
        const QStringList want{format::n0(1) + "×" + format::n0(150),
                               format::n0(2) + "×" + format::n0(75) + "−" + format::n0(10)};
        // Read from the left whichever way the paragraph around the figures runs.
        for (int i = 0; i < 2; ++i)
            for (Qt::LayoutDirection dir : {Qt::LeftToRight, Qt::RightToLeft})
                EXPECT_EQ(qvtVisualOrder(lines[i]->text(), dir), want[i]) << i << " " << dir;
        if (lang == "ar") quickShots("side-charges");
        nav->pop();
        QCoreApplication::processEvents();
    }
}

TEST_F(QuickVisitPageTest, OpeningAVisitTakesAwayTheNoticeOfTheScreenItIsOpenedFrom) {
    struct Case {
        const char* name;
        int status;  // -1: a new visit
        bool withUndo;
        const char* screen;
    };
    for (const Case& c : {Case{"booked, then a new quick visit", -1, true, "quickVisit"},
                          Case{"booked, then a closed visit in the editor", 1, true, "visitPage"},
                          Case{"a plain notice, then a draft", 0, false, "quickVisit"}}) {
        SCOPED_TRACE(c.name);
        std::optional<QString> id;
        if (c.status >= 0)
            id = storeVisit(
                     [&](MedVisit& v) {
                         v.Status = c.status;
                         v.Complaint = "cough";
                     },
                     false)
                     .Id;
        // Counts how often the undo action ran; it must still be 0 after the visit has opened and
        // been tapped where the button was.
        int undone = 0;
        quick_ui::showDone(
            nav->widget(0), "Booked", "Rana · 10:20",
            c.withUndo ? std::function<void()>([&undone] { ++undone; }) : std::function<void()>());
        // Held through QPointers because opening the visit may destroy the notice; the checks
        // below accept both a destroyed and a hidden one.
        QPointer<ToastBar> notice = window.findChild<ToastBar*>("quickDone");
        ASSERT_TRUE(notice);
        QPointer<QWidget> undo = notice->findChild<QWidget*>("quickUndo");
        QWidget* top = openThrough(id);
        ASSERT_TRUE(top);
        EXPECT_EQ(top->objectName(), c.screen);
        EXPECT_TRUE(notice.isNull() || !notice->isVisible()) << "nothing covers the visit's buttons";
        // If the button still exists, a click on it must do nothing: the booking belongs to the
        // screen that was left.
        if (undo) QTest::mouseClick(undo, Qt::LeftButton, {}, undo->rect().center());
        EXPECT_EQ(undone, 0);
        if (c.withUndo) quickShots(QStringLiteral("no-notice-") + c.screen);
        nav->pop();
        ASSERT_TRUE(left());
        run(std::move(*opening));
        EXPECT_FALSE(window.findChild<ToastBar*>("quickDone")) << "nor is it back on return";
    }
}

TEST_F(QuickVisitPageTest, TheFreeLinesCostTakesTheAmountTheLanguageWritesOrSaysWhy) {
    AppSession::setOffline(true);
    // Enough services for the square that opens the whole fee list.
    essentials([](MedEssentials& m) { m.services = qvtServices(13); });
    for (const typed_amounts::TypedAmount& c : typed_amounts::cases()) {
        SCOPED_TRACE(typed_amounts::nameOf(c));
        typed_amounts::useLang(c.lang, &window);
        QuickVisitPage* page = openQuick();
        // Counted before the picker opens, so the waits below are for exactly one line more.
        const qsizetype lines = page->charges().size();
        tapKey("qvFeeMore");
        QDialog* picker = dialog("feesPicker");
        ASSERT_TRUE(picker);
        for (QScrollArea* area : picker->findChildren<QScrollArea*>())
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        ASSERT_TRUE(waitFor([picker] { return picker->findChild<QWidget*>("chPickFree") != nullptr; }));
        tapIn(picker, "chPickFree");
        ASSERT_TRUE(typed_amounts::answerTyped(QStringLiteral("Dressing")));
        ASSERT_TRUE(typed_amounts::answerTyped(c.typed));
        // A refused amount gives the alert and then the same prompt again. Dismissing it there
        // adds the line at 0, which is why a case without an amount is compared with 0 below.
        if (!c.amount) {
            EXPECT_EQ(answerAlert(), typed_amounts::refusalOf("med.txCost"));
            EXPECT_EQ(typed_amounts::promptText(), c.typed) << "asked again with what was typed";
            answerPrompt(std::nullopt);
        }
        ASSERT_TRUE(waitFor([&] { return page->charges().size() == lines + 1; }));
        EXPECT_DOUBLE_EQ(page->charges().last().Price, c.amount.value_or(0));
        // The page is taken off directly, without the question about unsaved edits, so that the
        // next language starts on a new visit.
        nav->pop();
        closeDialogs();
    }
}
