// The pay sheet: the open debts it lists, the spread of an amount oldest first with each bill queued
// before its payment, the amounts it refuses, online-only billing, the invoices printed after the
// sync, and a take retried after a failure.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "core/text/format.h"
#include "data/store/med_store_internal.h"
#include "nuv_ui/controls/chip_face.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/rebuild.h"
#include "nuv_ui/controls/round_btn.h"
#include "support/pictures.h"
#include "ui/pages/page_shots.h"
#include "ui/pages/print/print_page.h"
#include "ui/quick/quick_pay_fixture.h"

using QuickPaySheetTest = QuickPayUiTest;

TEST(QuickPaySplit, AnAmountPaysTheOldestDuesFirst) {
    struct Case {
        QList<double> dues;
        double amount;
        QList<double> parts;
    };
    // 60 covers the first 30 and leaves 30 of the 50, so the third due gets 0. The amount is
    // rounded to cents before it is spread: 29.999 pays a full 30, while 0.004 pays nothing. What
    // exceeds the dues is dropped, as 40 over 15 shows, and there is one part per due, even when
    // that part is zero. The lists are compared exactly, without a tolerance.
    const QList<Case> cases{
        {{30, 50, 20}, 60, {30, 30, 0}},
        {{30, 50, 20}, 100, {30, 50, 20}},
        {{30, 50, 20}, 29.999, {30, 0, 0}},
        {{10.25, 5}, 12.5, {10.25, 2.25}},
        {{10, 5}, 0.004, {0, 0}},
        {{10, 5}, 40, {10, 5}},
        {{}, 10, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(quick_pay::splitOldestFirst(c.dues, c.amount), c.parts) << c.amount;
}

TEST_F(QuickPaySheetTest, SixtyOverThirtyFiftyAndTwentyBillsAndPaysTheTwoOldest) {
    const MedVisit oldest = owingVisit(5, 30);
    const MedVisit middle = owingVisit(3, 50);
    const MedVisit newest = owingVisit(1, 20);
    settleSync();
    AppSession::setOffline(true);
    QuickPaySheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_DOUBLE_EQ(sheet->total(), 100);
    ASSERT_EQ(sheet->owed().size(), 3);
    // The sheet lists the debts oldest first, the same order in which the amount is spread.
    EXPECT_EQ(sheet->owed()[0].id(), oldest.Id);
    EXPECT_EQ(sheet->owed()[2].id(), newest.Id);
    // Before anything is typed the button offers the whole total.
    EXPECT_EQ(takeLabel(sheet), "Take 100");
    typeAmount(sheet, "60");
    EXPECT_EQ(takeLabel(sheet), "Take 60");
    picture(QStringLiteral("quick-pay-sheet"));
    take(sheet);
    ASSERT_TRUE(finished());
    EXPECT_EQ(outcome->taken, 60);
    // Each bill stands directly before its own payment, and a visit is finished before the next
    // one starts. The middle visit is billed although only 30 of its 50 is paid.
    EXPECT_EQ(money(), QStringList({"bill " + oldest.Id, "pay " + oldest.Id + " 30", "bill " + middle.Id,
                                    "pay " + middle.Id + " 30"}));
    // The amount ran out before the newest visit, so it must be left without a bill as well as
    // without a payment.
    const std::optional<MedVisit> third = run(MedStore::getVisit(newest.Id));
    EXPECT_FALSE(third->BillQueued);
    EXPECT_EQ(third->PendingPaid, 0);
}

TEST_F(QuickPaySheetTest, AnAmountIsRoundedToCentsAndRefusedAboveTheTotal) {
    owingVisit(2, 100);
    settleSync();
    AppSession::setOffline(true);
    QuickPaySheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    // An empty field and a zero are ignored quietly: no alert and nothing queued, unlike the
    // unreadable text further down.
    for (const char* nothing : {"", "0"}) {
        typeAmount(sheet, nothing);
        EXPECT_EQ(takeLabel(sheet), "Take 0") << nothing;
        take(sheet);
        // That no alert appears can't be waited for as a condition, so the event loop gets a short
        // time in which one could open.
        QTest::qWait(50);
        EXPECT_FALSE(dialogOpen(QStringLiteral("alert"))) << nothing;
        EXPECT_TRUE(money().isEmpty()) << nothing;
    }
    // A text that is no amount says why.
    typeAmount(sheet, "abc");
    EXPECT_EQ(takeLabel(sheet), "Take 0");
    take(sheet);
    EXPECT_EQ(answerAlert(), "Amount: type an amount such as 50,000 or 12.5.");
    EXPECT_TRUE(money().isEmpty());
    // One cent above the total is already too much; the refusal must leave the sheet open for
    // another try.
    typeAmount(sheet, "100.01");
    take(sheet);
    EXPECT_EQ(answerAlert(), "The amount is more than what is due (100).");
    EXPECT_TRUE(money().isEmpty());
    EXPECT_FALSE(outcome->done);
    // Arabic-Indic digits and the Arabic decimal separator read as a number.
    typeAmount(sheet, QStringLiteral("١٠٠٫٠٠٤"));
    // 100.004 rounds to 100.00, which is not above the total. Compared before rounding it would
    // have been refused.
    take(sheet);
    ASSERT_TRUE(finished());
    EXPECT_EQ(outcome->taken, 100);
    EXPECT_EQ(money().size(), 2);
    EXPECT_TRUE(money().last().endsWith(" 100"));
}

namespace {

// The pixels of a picture of a field that are clearly darker than its background: the drawn text.
int inkOf(const QImage& shot) {
    // The background is sampled near the left edge at half height, so that spot has to be free of
    // text and border. The difference is signed: only pixels more than 80 grey levels darker
    // count, and light text on a dark ground would give 0.
    const QRgb ground = shot.pixel(2, shot.height() / 2);
    int ink = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (qGray(ground) - qGray(shot.pixel(x, y)) > 80) ++ink;
    return ink;
}
// grab() makes the widget paint itself, so the result is the same when another window covers it.
// Whether the user can see it needs a picture of the screen instead.
int inkOf(QWidget* w) {
    return inkOf(w->grab().toImage());
}

}  // namespace

// The amount stays in view, as typed, while the alert says it is too much: the alert leaves the
// field uncovered (centred on the sheet it sat over the amount), and the screen shows the amount.
TEST_F(QuickPaySheetTest, TheAmountStaysShownWhileTheTooMuchAlertIsOpen) {
    owingVisit(2, 100);
    settleSync();
    AppSession::setOffline(true);
    QuickPaySheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    typeAmount(sheet, "250");
    auto* field = sheet->findChild<Field*>(QStringLiteral("qkPayAmount"));
    ASSERT_NE(field, nullptr);
    const int typedInk = inkOf(field);
    // The later checks compare with half of this count, which would mean little if the field had
    // drawn next to nothing to begin with.
    ASSERT_GT(typedInk, 50);
    take(sheet);
    ASSERT_TRUE(waitFor([this] { return dialogOpen(QStringLiteral("alert")); }));
    QTest::qWait(50);
    // The field is looked up again, so the checks hold for whichever field the sheet has now, even
    // if the one measured before was replaced.
    field = sheet->findChild<Field*>(QStringLiteral("qkPayAmount"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "250");
    EXPECT_GT(inkOf(field), typedInk / 2) << "the amount is not drawn while the alert is open";
    // The alert is a window of its own, so the field's rectangle is moved to global coordinates
    // before the two are compared.
    const QRect onScreen(field->mapToGlobal(QPoint(0, 0)), field->size());
    EXPECT_FALSE(dialog(QStringLiteral("alert"))->frameGeometry().intersects(onScreen))
        << "the alert covers the amount";
    // Window id 0 grabs from the screen rather than from one widget, so this picture includes
    // whatever lies on top of the field.
    const QImage screen = QGuiApplication::primaryScreen()
                              ->grabWindow(0, onScreen.x(), onScreen.y(), onScreen.width(), onScreen.height())
                              .toImage();
    EXPECT_GT(inkOf(screen), typedInk / 2) << "the screen does not show the amount";
    picture(QStringLiteral("quick-pay-too-much"));
    EXPECT_EQ(answerAlert(), "The amount is more than what is due (100).");
    EXPECT_EQ(sheet->findChild<Field*>(QStringLiteral("qkPayAmount"))->text(), "250");
}

namespace {

// What the sheet shows in words: its visible kit texts and pills.
QStringList wordsOf(QWidget* sheet) {
    // isVisibleTo leaves out texts hidden inside the sheet without requiring the sheet itself to
    // be on screen. Texts come first and pills after them, not in reading order, so callers should
    // look for a word and not for a position.
    QStringList words;
    for (KitText* t : sheet->findChildren<KitText*>())
        if (t->isVisibleTo(sheet)) words << t->text();
    for (ChipFace* c : sheet->findChildren<ChipFace*>())
        if (c->isVisibleTo(sheet)) words << c->text();
    return words;
}

}  // namespace

// A language chosen while the sheet is open relabels it and turns it the way the language reads; the
// amount typed as the language before writes it keeps its value.
TEST_F(QuickPaySheetTest, TheOpenSheetFollowsTheInterfaceLanguage) {
    page_shots::LanguageKept kept;
    owingVisit(0, 1250.5);
    settleSync();
    AppSession::setOffline(true);
    QuickPaySheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    typeAmount(sheet, "1,000.5");
    // The button shows no decimals, so 1000.5 reads as 1,001. The exact value has to be checked
    // through typed().
    ASSERT_EQ(takeLabel(sheet), "Take 1,001");
    struct Case {
        const char* lang;
        const char* take;     // the button for the amount typed before the switch
        const char* written;  // 1200.5 as the language writes it
    };
    // The cases run in order on one open sheet, each starting from the language of the row before:
    // English to French, French to Arabic, Arabic back to English. The amount on the button stays
    // 1,001 in all three, while the typed form has its own separators and digits.
    const Case cases[] = {
        {"fr", "Encaisser 1,001", "1 200,5"},
        {"ar", "قبض 1,001", "١٬٢٠٠٫٥"},
        {"en", "Take 1,001", "1,200.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        QDialog* frame = dialog(QStringLiteral("qkPaySheet"));
        ASSERT_NE(frame, nullptr);
        page_shots::useLanguage(QString::fromLatin1(c.lang));
        // The language has to be switched before the texts are read again, and pending events run
        // before the sheet is looked up. It is found anew through its dialog so that a rebuilt
        // sheet is the one examined.
        retranslateAll();
        QCoreApplication::processEvents();
        sheet = frame->findChild<QuickPaySheet*>();
        ASSERT_NE(sheet, nullptr);
        const QStringList words = wordsOf(sheet);
        // The expected words are looked up in the language now active, so a label left in the
        // previous language fails here.
        for (const char* key : {"qk.amount", "qk.payRule", "qk.total", "qk.billWith"})
            EXPECT_TRUE(words.contains(L::t(QString::fromLatin1(key))))
                << key << ": " << words.join(" | ").toStdString();
        EXPECT_TRUE(words.contains(format::joinDot({L::t("qk.today"), QStringLiteral("Consultation")})))
            << words.join(" | ").toStdString();
        EXPECT_EQ(frame->layoutDirection(), L::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
        EXPECT_EQ(sheet->findChild<RoundBtn*>(QStringLiteral("qkPayClose"))->toolTip(), L::t("cancel"));
        // The field was filled in the previous language's notation. Read by the new language's
        // rules alone, its separators could give another number or none.
        EXPECT_DOUBLE_EQ(sheet->typed(), 1000.5);
        EXPECT_EQ(takeLabel(sheet), QString::fromUtf8(c.take));
        pictures::save(frame->grab().toImage(), QStringLiteral("quick"),
                       QStringLiteral("quick-pay-relabelled"), L::lang());
        // The next switch starts from an amount typed as this language writes it.
        typeAmount(sheet, QString::fromUtf8(c.written));
        EXPECT_DOUBLE_EQ(sheet->typed(), 1200.5);
        // Back to 1000.5 in this language's own notation, since the next case expects that value
        // and the label 1,001 again.
        typeAmount(sheet, format::fmtNum(1000.5));
    }
}

TEST_F(QuickPaySheetTest, OnlineOnlyBillingOfflineRefusesWhileAnyItemIsUnbilled) {
    onlineOnlyBilling();
    MedVisit billed = owingVisit(4, 40);
    run(MedStore::queueBill(billed));
    settleSync();
    // The bill must have its number from the sync before going offline; a merely queued bill would
    // leave this visit unbilled too, and the test would no longer tell the two debts apart.
    ASSERT_GE(run(MedStore::getVisit(billed.Id))->BillIid, 1);
    owingVisit(1, 60);
    settleSync();
    AppSession::setOffline(true);
    QuickPaySheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    // Forty would reach only the billed visit: still refused.
    typeAmount(sheet, "40");
    take(sheet);
    EXPECT_EQ(answerAlert(), L::t(QStringLiteral("med.billOnline")));
    EXPECT_TRUE(money().isEmpty());
    // A refusal has to release the sheet, or its button would stay blocked for the next try.
    EXPECT_FALSE(sheet->busy());
}

TEST_F(QuickPaySheetTest, OnlineOnlyBillingPrintsEachNewInvoiceAfterTheSync) {
    onlineOnlyBilling();
    const MedVisit first = owingVisit(3, 30);
    const MedAppt second = owingTicket(1, 40);
    settleSync();
    QuickPaySheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    // Nothing was typed, so the full 30 + 40 = 70 is taken, and the session is still online.
    take(sheet);
    // The invoices come one at a time in the order of the debts: the second page opens only after
    // the first is closed.
    for (const QString& id : {first.Id, second.Id}) {
        ASSERT_TRUE(waitFor([this] { return qobject_cast<PrintPage*>(nav->top()) != nullptr; }))
            << id.toStdString();
        auto* print = qobject_cast<PrintPage*>(nav->top());
        EXPECT_EQ(print->title(), "Print invoice");
        // Both pages have the same title, so the first eight characters of the id in the job name
        // tell which invoice this is.
        EXPECT_TRUE(print->jobName().contains("Invoice-" + id.left(8))) << print->jobName().toStdString();
        // The take is not reported as done while an invoice page is still open.
        EXPECT_FALSE(outcome->done);
        nav->pop();
        // Lets the flow go on after the closed page before the next round looks for a print page
        // on top.
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(finished());
    EXPECT_EQ(outcome->taken, 70);
    EXPECT_GE(run(MedStore::getVisit(first.Id))->BillIid, 1);
    EXPECT_GE(run(MedStore::getAppt(second.Id))->BillIid, 1);
}

TEST_F(QuickPaySheetTest, OnlyOpenVisitsAndReferralTicketsAreOwed) {
    const MedVisit open = owingVisit(9, 30);
    // Closed visits are left out even though they still carry an unpaid price.
    owingVisit(8, 30, [](MedVisit& v) { v.Status = 2; });
    // These two lab tickets differ from the referral below in their state, and for that they must
    // not be listed.
    owingTicket(7, 20, QStringLiteral("lab"), 4);
    owingTicket(6, 20, QStringLiteral("lab"), 5);
    const MedAppt referral = owingTicket(5, 25);
    // A clinical department's ticket with a doctor belongs to a visit; without one it is a referral.
    owingTicket(4, 15, QStringLiteral("gen"), 3, QStringLiteral("sami"));
    const MedAppt noDoctor = owingTicket(3, 15, QStringLiteral("gen"));
    // An open visit with a price of 0 owes nothing and gets no line.
    owingVisit(2, 0);
    const QList<quick_pay::Owe> owed = run(quick_pay::_owed(patient.Id));
    QStringList ids;
    for (const quick_pay::Owe& o : owed) ids << o.id();
    // The three that remain come oldest first, visits and tickets in one sequence: 9, 5 and 3 days
    // old.
    EXPECT_EQ(ids, QStringList({open.Id, referral.Id, noDoctor.Id}));
    EXPECT_EQ(owed[1].what(), "Laboratory · Blood count");
    EXPECT_EQ(owed[0].what(), "Consultation");
}

TEST_F(QuickPaySheetTest, ABilledVisitOwesItsBillLessPaymentsAndOldDebtsBeyondFiveHundredVisitsCount) {
    const MedVisit oldest = owingVisit(900, 35);
    AppSession::setOffline(true);
    // These visits are at most 299 days old and owe nothing, so all 500 are newer than the debt of
    // 900 days ago. A read that stopped at the latest 500 visits would lose that debt.
    for (int i = 0; i < 500; ++i) owingVisit(i % 300, 0);
    MedVisit billed = owingVisit(1, 80);
    // The bill is written straight into the table with a total that differs from the visit's
    // price. The debt must follow the bill, 120 - 50 = 70; reckoned from the price of 80 it would
    // be 30.
    behindThePage("UPDATE MedVisit SET BillIid = 7, BillTotal = 120, Paid = 50 WHERE Id = ?", {billed.Id});
    const QList<quick_pay::Owe> owed = run(quick_pay::_owed(patient.Id));
    ASSERT_EQ(owed.size(), 2);
    EXPECT_EQ(owed[0].id(), oldest.Id);
    EXPECT_DOUBLE_EQ(owed[1].due(), 70);
    EXPECT_TRUE(owed[1].billed());
}

TEST_F(QuickPaySheetTest, ATakeRetriedAfterAFailureTakesOnlyWhatIsStillOwed) {
    const MedVisit first = owingVisit(4, 30);
    const MedVisit second = owingVisit(2, 50);
    settleSync();
    AppSession::setOffline(true);
    std::shared_ptr<ClinicDb> db = run(LocalStore::db());
    // The trigger aborts only updates of PendingPaid on the second visit, so its bill can still be
    // queued and the failure falls between bill and payment. A temporary trigger exists only on
    // the connection that made it, so this has to be the connection the store writes through.
    run(db->exec("CREATE TEMP TRIGGER refusePay BEFORE UPDATE OF PendingPaid ON MedVisit WHEN NEW.Id = '" +
                 second.Id + "' BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    QuickPaySheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    take(sheet);
    EXPECT_TRUE(answerAlert().contains("disk full"));
    // The alert can be answered before the failed take has wound up; a second tap while the sheet
    // is busy would not test the retry.
    ASSERT_TRUE(waitFor([sheet] { return !sheet->busy(); }));
    EXPECT_FALSE(outcome->done);
    // The first visit's part is queued; the sheet now offers what is still owed.
    EXPECT_EQ(money(), QStringList({"bill " + first.Id, "pay " + first.Id + " 30", "bill " + second.Id}));
    // What was paid before the failure is not rolled back: the first visit drops off the list, and
    // the second stays at its full 50 although its bill is already queued.
    ASSERT_EQ(sheet->owed().size(), 1);
    EXPECT_DOUBLE_EQ(sheet->total(), 50);
    EXPECT_EQ(takeLabel(sheet), "Take 50");
    run(db->exec("DROP TRIGGER refusePay"));
    take(sheet);
    ASSERT_TRUE(finished());
    // The result counts the take that succeeded, 50, and not the 30 queued by the failed one. The
    // second visit gets its payment without a second bill.
    EXPECT_EQ(outcome->taken, 50);
    EXPECT_EQ(money(), QStringList({"bill " + first.Id, "pay " + first.Id + " 30", "bill " + second.Id,
                                    "pay " + second.Id + " 50"}));
}

TEST_F(QuickPaySheetTest, APatientWhoOwesNothingIsToldSoAndNoSheetOpens) {
    owingVisit(1, 0);
    outcome = std::make_shared<Outcome>();
    // The outcome is passed as a shared pointer, so the coroutine keeps it alive. The task is held
    // by the fixture and can outlast this local lambda, which is why nothing is captured.
    auto job = [](std::shared_ptr<Outcome> o, QWidget* context, MedPatient p) -> QCoro::Task<> {
        QCoro::Task<std::optional<double>> paying = quick_pay::quickPaySheet(context, p);
        o->taken = co_await paying;
        o->done = true;
    };
    sheetRun = std::make_unique<QCoro::Task<>>(job(outcome, nav->top(), patient));
    EXPECT_EQ(answerAlert(), "Rana Khalil owes nothing.");
    ASSERT_TRUE(finished());
    // The empty optional means that no payment was made; an amount of 0 would be a different
    // answer.
    EXPECT_FALSE(outcome->taken);
    EXPECT_FALSE(dialogOpen(QStringLiteral("qkPaySheet")));
}
