// A patient card issued from the patient file against the clinic server stand-in: its print screen
// with the PIN note, the sheet that reaches a printer of the tests' own print scheduler, the leave
// question, and the printed number and PIN opening the same file again.
#include <QDialog>
#include <QPointer>
#include <memory>

#include "host/print_view_fixture.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/kit_text.h"
#include "print/docs/documents.h"
#include "print/printers/print_router.h"
#include "print/printers/printer_settings.h"
#include "print/spool/cups_test_queue.h"
#include "print_channel.h"
#include "support/pictures.h"
#include "ui/nav/pop_guard.h"
#include "ui/pages/patient/patient_fixture.h"
#include "ui/pages/print/print_page.h"
#include "ui/pages/print/print_rules.h"

namespace {

using testing_support::run;
using testing_support::waitUntil;

// Ties the clinic window to a print queue made for each test. SetUp signs in and saves the queue's
// name as the sheet printer, tests issue a card through `issue()` and read the sheet back from
// `queue`, and TearDown clears the saved name before the queue goes.
class CardPrint : public PatientUiTest {
  protected:
    void SetUp() override {
        PatientUiTest::SetUp();
        // A fatal assertion here ends SetUp and the test body is skipped, but TearDown still runs,
        // so `queue` can be null there.
        ASSERT_TRUE(CupsTestQueue::schedulerReady()) << CupsTestQueue::failure();
        // The constructor reports trouble by throwing. Turning that into a fatal failure stops
        // SetUp before `queue->name()` below would use a null pointer.
        ASSERT_NO_THROW(queue = std::make_unique<CupsTestQueue>());
        signIn([](OJson& e) { e["registryAllowed"] = true; });
        PrintRouter::useChannel(&print_fixture::channel());
        run(PrinterSettings::load());
        // With direct printing on, the page would print by itself after its first preview, and the
        // job read later would not be the one started by the tap on `printNow`.
        run(PrinterSettings::setPrintDirect(false));
        run(PrinterSettings::setDefaultMac(QString()));
        run(PrinterSettings::setSheetPrinter(queue->name()));
    }
    void TearDown() override {
        // The saved name goes first, so the settings never name a queue that has been destroyed.
        run(PrinterSettings::setSheetPrinter(QString()));
        PatientUiTest::TearDown();
        // Last, so the queue outlives whatever the base tears down. On a null pointer this does
        // nothing.
        queue.reset();
    }
    // A numbered file linked to the registry, so its card may be issued.
    MedPatient linkedPatient() {
        MedPatient p = storedPatient(QStringLiteral("Rana Khalil"));
        p.NameEn = QStringLiteral("Rana Khalil");
        p.BirthDate = QDateTime(QDate(1990, 5, 4), QTime(0, 0));
        p.FileNo = 12;
        p.RegistryState = 1;
        // The editor is opened by Id alone, so fields changed on this local copy count only once
        // they are saved.
        run(MedStore::save(p));
        return p;
    }
    // Needs the patient's editor on top. Confirms the question, then waits up to 10 s for a print
    // page and up to 30 s for its preview. Returns null if no print page came, and a page that
    // failed is returned too, so callers check both the pointer and `error()`.
    PrintPage* issue() {
        tapKey(QStringLiteral("patientCardIssue"));
        EXPECT_EQ(answerConfirm(true), L::t(QStringLiteral("med.cardIssueAsk")));
        PrintPage* page = nullptr;
        // The assignment inside the condition is intended: the cast gives null while another page
        // is on top, and the last value is what the code below works with.
        waitUntil([&] { return (page = qobject_cast<PrintPage*>(nav->top())) != nullptr; }, 10000);
        if (page)
            waitUntil([page] { return page->error().has_value() || (page->ready() && !page->busy()); },
                      30000);
        return page;
    }
    // The assertion inside leaves this helper, not the calling test.
    void answerPrompt(const QString& text) {
        QDialog* asking = dialog(QStringLiteral("prompt"));
        ASSERT_NE(asking, nullptr);
        typeInto(asking, QStringLiteral("prompt-field"), text);
        tapIn(asking, QStringLiteral("prompt-ok"));
        // Two prompts with the same object name can follow each other. Waiting for this one to
        // close keeps the next call from typing into it again.
        waitUntil([] { return !dialogOpen(QStringLiteral("prompt")); });
    }

    std::unique_ptr<CupsTestQueue> queue;
};

TEST_F(CardPrint, AnIssuedCardPrintsWithItsPinSlipAndItsNumberAndPinOpenTheSameFile) {
    const MedPatient p = linkedPatient();
    PatientPage* editor = openEditor(p.Id);
    PrintPage* page = issue();
    ASSERT_NE(page, nullptr);
    ASSERT_FALSE(page->error()) << page->error()->toStdString();
    const QString cardNo = standIn.registry().cardOf(p.Id);
    // Ten characters are needed for the split below: `left(5)` and `right(5)` cover the number
    // exactly once, so 1234567890 becomes TM-12345-67890.
    ASSERT_EQ(cardNo.size(), 10);
    EXPECT_EQ(sentFields(sent(QStringLiteral("Med/CardIssue")).last()), QStringList{"patientId=" + p.Id});
    EXPECT_EQ(page->title(), L::t(QStringLiteral("med.cardTitle")));
    EXPECT_EQ(page->jobName(), print_rules::jobBase() + QStringLiteral("Card-") + cardNo);
    const QString pretty = documents::cardPretty(cardNo);
    EXPECT_EQ(pretty, QStringLiteral("TM-") + cardNo.left(5) + QLatin1Char('-') + cardNo.right(5));
    EXPECT_TRUE(page->html().contains(pretty));
    const QString pin = standIn.registry().pinOf(p.Id);
    ASSERT_EQ(pin.size(), 6);
    // The markup before the PIN ties the match to the slip's own element, as the six characters
    // alone might also occur elsewhere in the document.
    EXPECT_TRUE(page->html().contains(QStringLiteral("class=\"pin\" dir=\"ltr\">") + pin))
        << "the slip shows the PIN";
    auto* note = find<KitText>(QStringLiteral("printNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), L::t(QStringLiteral("med.cardPinOnce")));
    EXPECT_FALSE(pictures::save(window.grab().toImage(), QStringLiteral("pages"),
                                QStringLiteral("print-card"), L::lang())
                     .isEmpty());

    tapKey(QStringLiteral("printNow"));
    // A print that fails may ask a question while the page is still busy. Ending the wait on
    // either lets the next assertion report the dialog's words instead of running into the 60 s
    // limit.
    waitUntil([page] { return !page->busy() || dialogOpen(QStringLiteral("confirm")); }, 60000);
    ASSERT_FALSE(dialogOpen(QStringLiteral("confirm")))
        << messageOf(dialog(QStringLiteral("confirm"))).toStdString();
    const std::optional<QByteArray> job = queue->printer().nextJob(std::chrono::seconds(60));
    ASSERT_TRUE(job.has_value()) << "no sheet reached the printer";
    EXPECT_TRUE(job->startsWith("%PDF")) << job->left(40).toStdString();
    ASSERT_TRUE(waitUntil([page] { return !page->busy(); }));

    // Leaving hides the PIN for good: asked first; no keeps the screen.
    QPointer<PrintPage> alive(page);
    // The task is held while its question is open, answered, and then run to its end. Running it
    // at once would wait for an answer that comes only afterwards.
    auto staying = maybePop(page);
    EXPECT_EQ(answerConfirm(false), L::t(QStringLiteral("med.cardLeave")));
    run(std::move(staying));
    EXPECT_EQ(nav->top(), page);
    auto leaving = maybePop(page);
    answerConfirm(true);
    run(std::move(leaving));
    ASSERT_TRUE(waitUntil([&] { return nav->top() == editor; }));

    // The card as printed opens this very file.
    tapKey(QStringLiteral("patientRegByCard"));
    // The number goes in first and the PIN second, and the number is typed as printed, with its
    // prefix and dashes.
    answerPrompt(pretty);
    answerPrompt(pin);
    EXPECT_EQ(answerAlert(), L::t(QStringLiteral("med.regLinked")));
    EXPECT_EQ(nav->top(), editor);
}

}  // namespace

TEST_F(CardPrint, TheCardScreenInArabicAndFrench) {
    const MedPatient p = linkedPatient();
    for (const char* lang : {"ar", "fr"}) {
        run(L::setLang(QString::fromLatin1(lang)));
        window.setLayoutDirection(QLatin1String(lang) == QLatin1String("ar") ? Qt::RightToLeft
                                                                             : Qt::LeftToRight);
        PatientPage* editor = openEditor(p.Id);
        PrintPage* page = issue();
        ASSERT_NE(page, nullptr);
        ASSERT_FALSE(page->error()) << page->error()->toStdString();
        EXPECT_EQ(page->title(), L::t(QStringLiteral("med.cardTitle")));
        // Read after `issue()` in this round, so the comparison uses the number the registry holds
        // now.
        EXPECT_TRUE(page->html().contains(documents::cardPretty(standIn.registry().cardOf(p.Id))));
        EXPECT_FALSE(pictures::save(window.grab().toImage(), QStringLiteral("pages"),
                                    QStringLiteral("print-card"), QString::fromLatin1(lang))
                         .isEmpty());
        auto leaving = maybePop(page);
        answerConfirm(true);
        run(std::move(leaving));
        ASSERT_TRUE(waitUntil([&] { return nav->top() == editor; }));
        // Closes the editor as well, so the next round opens a new one in its own language.
        nav->pop();
        QCoreApplication::processEvents();
    }
    // The language is shared by the whole process, so it is set back for the tests that follow.
    run(L::setLang(QStringLiteral("en")));
}
