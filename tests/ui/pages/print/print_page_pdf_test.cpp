// The print screen against the clinic server stand-in and the real print engine on the host's view:
// the design picker and the remembered choice, the preview gate on Print and Share PDF, the saved PDF,
// direct printing once, the leave question and the failures it shows.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

#include "core/env/clock.h"
#include "core/env/prefs.h"
#include "core/text/format.h"
#include "data/store/med_store.h"
#include "host/print_view_fixture.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/picker.h"
#include "print/designs/med_print.h"
#include "print/docs/doc_fixture.h"
#include "print/docs/doc_samples.h"
#include "print/printers/print_router.h"
#include "print/printers/printer_settings.h"
#include "print_channel.h"
#include "support/clinic_print.h"
#include "support/pictures.h"
#include "ui/nav/pop_guard.h"
#include "ui/pages/admin/admin_fixture.h"
#include "ui/pages/print/html_view.h"
#include "ui/pages/print/print_page.h"
#include "ui/parts/toast_bar.h"

namespace {

using testing_support::run;
using testing_support::waitUntil;

// A channel that refuses every call, to make a print fail in a way the router does not expect.
class RefusingChannel : public nuv::MethodChannel {
  public:
    // Answers at once with an error, whatever the method or arguments. The message is the text
    // that the failed print test looks for in the alert.
    QCoro::Task<nuv::ChannelReply> invoke(QString, QVariant) override {
        nuv::ChannelReply r;
        r.kind = nuv::ChannelReply::Kind::Error;
        r.code = QStringLiteral("gone");
        r.message = QStringLiteral("The print view has gone away");
        co_return r;
    }
};

// The name goes in twice: as the entry shown in the picker and as a label in the report header.
// Finding it in the page's HTML therefore tells which design was rendered. The layout travels as a
// JSON string inside the JSON object, hence the `dump()`.
OJson bandedDesign(long long rid, const char* name, bool isDefault) {
    const OJson layout{
        {"bands", {{"reportHeader", {{"height", 30}}}, {"detail", {{"height", 8}}}}},
        {"elements",
         OJson::array(
             {{{"band", "reportHeader"}, {"type", "label"}, {"text", name}, {"w", 100}, {"h", 10}},
              {{"band", "detail"}, {"type", "field"}, {"binding", "drug.Name"}, {"w", 100}, {"h", 6}}})}};
    return {{"rid", rid},
            {"name", name},
            {"isDefault", isDefault},
            {"paperSize", "A5"},
            {"layoutJson", layout.dump()}};
}

// Runs the print screen with a Documents folder, a folder opener and printer settings of its own.
// Most of what SetUp changes is static and shared by the process, so it starts from known values
// here, and TearDown takes back what points into a test.
class PrintScreen : public AdminUiTest {
  protected:
    void SetUp() override {
        AdminUiTest::SetUp();
        // The user's Documents folder of this test.
        QFile dirs(config.path() + QStringLiteral("/user-dirs.dirs"));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        // On Linux, Qt finds the Documents folder through this entry, so saved PDFs land in `docs`
        // and not in the real user's folder.
        dirs.write(("XDG_DOCUMENTS_DIR=\"" + docs.path() + "\"\n").toUtf8());
        dirs.close();
        signIn();
        // The calls from here on set static state, which an earlier test in the same process may
        // have left with other values.
        MedPrint::forgetFetch();
        PrintRouter::useChannel(&print_fixture::channel());
        run(PrinterSettings::load());
        run(PrinterSettings::setPrintDirect(false));
        run(PrinterSettings::setSheetPrinter(QString()));
        run(PrinterSettings::setDefaultMac(QString()));
        // Stands in for opening the folder: the path is noted and `revealing` decides the outcome.
        // The lambda holds `this`, so TearDown must remove it before the fixture is gone.
        PrintPage::setRevealer([this](const QString& path) {
            revealed.append(path);
            return revealing;
        });
    }
    void TearDown() override {
        // Tests that freeze the time install a source of their own; an empty one ends that.
        Clock::setSource({});
        PrintPage::setRevealer({});
        // A test may have given the router a channel that lived on its stack, so the shared one
        // returns before the base tears down.
        PrintRouter::useChannel(&print_fixture::channel());
        AdminUiTest::TearDown();
    }
    // Call it before opening the page, which asks for its designs while it loads.
    void designs(const OJson& list) {
        print.setDesigns(testing_support::ClinicPrint::designsReply(QStringLiteral("MEDRX"), list,
                                                                    {{"clinic.Name", "Al Noor"}}));
    }
    PrintPage* openRx() {
        return open(PrintPage::rx(print_docs_test::samplePatient(), print_docs_test::sampleVisit()));
    }
    // True also for a page that ended in an error, so callers look at `error()` themselves. False
    // means that neither state came within 30 s.
    static bool settled(PrintPage* page) {
        return waitUntil([page] { return page->error().has_value() || (page->ready() && !page->busy()); },
                         30000);
    }
    // Texts in the order shown. The list is empty if the page has no picker.
    static QStringList entries(PrintPage* page) {
        QStringList out;
        auto* picker = page->findChild<Picker*>(QStringLiteral("printDesign"));
        if (!picker) return out;
        for (int i = 0; i < picker->combo()->count(); ++i) out.append(picker->combo()->itemText(i));
        return out;
    }
    // Gives no value both when the preferences were not opened yet and when the key is absent.
    static std::optional<QString> stored(const QString& key) {
        const Prefs* prefs = Prefs::opened();
        return prefs ? prefs->getString(key) : std::nullopt;
    }
    static Btn* button(PrintPage* page, const char* key) {
        return page->findChild<Btn*>(QString::fromLatin1(key));
    }
    void shot(PrintPage* page, const QString& name) {
        // Lets pending layout and paint events through, so the picture shows the current state.
        QCoreApplication::processEvents();
        EXPECT_FALSE(pictures::save(window.grab().toImage(), QStringLiteral("pages"),
                                    QStringLiteral("print-") + name, L::lang())
                         .isEmpty());
        (void)page;
    }

    QTemporaryDir docs;
    QStringList revealed;
    bool revealing = true;  // whether the folder could be shown
    // `server` comes from the base class, so it already exists when this member is built.
    testing_support::ClinicPrint print{server};
};

// The reply lists Plain A5 before Green A5, which is the default. The picker must show 5, 3 and
// then the built-in layout, so the order comes from the page and not from the server.
TEST_F(PrintScreen, ThePickerListsTheDefaultDesignFirstThenTheBuiltInLayoutAndRemembersTheShownOne) {
    designs(OJson::array({bandedDesign(3, "Plain A5", false), bandedDesign(5, "Green A5", true)}));
    PrintPage* page = openRx();
    // Nothing to print before the preview exists.
    EXPECT_FALSE(button(page, "printNow")->isEnabled());
    EXPECT_FALSE(button(page, "printShare")->isEnabled());
    ASSERT_TRUE(settled(page));
    ASSERT_FALSE(page->error()) << page->error()->toStdString();
    EXPECT_EQ(entries(page), (QStringList{QStringLiteral("Green A5"), QStringLiteral("Plain A5"),
                                          QStringLiteral("Built-in layout")}));
    EXPECT_EQ(page->index(), 0);
    EXPECT_TRUE(page->html().contains(QStringLiteral("Green A5")));
    EXPECT_TRUE(page->html().contains(QStringLiteral("initial-scale=1")));
    // What is stored is the design's `rid`, 5, and not its position, 0. A later change in the
    // list's order then keeps the choice.
    EXPECT_EQ(stored(QStringLiteral("print.MEDRX")), QStringLiteral("5"));
    EXPECT_TRUE(button(page, "printNow")->isEnabled());
    EXPECT_TRUE(button(page, "printShare")->isEnabled());
    shot(page, QStringLiteral("design"));

    // The built-in layout: the last entry, stored as -1; the job does not run again.
    QComboBox* combo = page->findChild<Picker*>(QStringLiteral("printDesign"))->combo();
    combo->setCurrentIndex(2);
    // Qt emits `activated` when a user picks an entry, not when code sets the index, so the test
    // sends it by hand.
    emit combo->activated(2);
    EXPECT_EQ(page->index(), 2);
    EXPECT_EQ(stored(QStringLiteral("print.MEDRX")), QStringLiteral("-1"));
    // Checked before any waiting: the choice must disable the button at once, or the previous
    // preview could be printed under the new selection.
    EXPECT_FALSE(button(page, "printNow")->isEnabled()) << "the new document has no preview yet";
    ASSERT_TRUE(settled(page));
    EXPECT_FALSE(page->html().contains(QStringLiteral("Green A5")));
    EXPECT_EQ(page->html().indexOf(QStringLiteral("initial-scale=1")), -1)
        << "built-in documents are not refitted";
    // Choosing the shown entry again changes nothing.
    const int loads = page->loads();
    emit combo->activated(2);
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->ready());
    // An equal load count shows that the preview was kept, not loaded again quickly.
    EXPECT_EQ(page->loads(), loads);
    // Still one request after two documents: switching entries works on the designs already
    // fetched.
    EXPECT_EQ(server.count(QStringLiteral("Med/PrintDesigns")), 1);
    shot(page, QStringLiteral("builtin"));
}

// One saved choice and its outcome. An empty `stored` means that nothing was saved before, `index`
// is the entry expected to be shown, and `storedAfter` is what the preference holds afterwards.
// `name` becomes part of the test's name, so it may hold only letters, digits and underscores.
struct StoredCase {
    const char* name;
    std::optional<const char*> stored;
    bool withDesigns;
    int index;
    const char* storedAfter;
};

class PrintScreenChoice : public PrintScreen, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(PrintScreenChoice, TheStoredChoiceSelectsItsEntry) {
    const StoredCase& c = GetParam();
    designs(c.withDesigns
                ? OJson::array({bandedDesign(3, "Plain A5", false), bandedDesign(5, "Green A5", true)})
                : OJson::array());
    Prefs* prefs = run(Prefs::instance());
    // Written before the page opens, because the page picks its first entry from it.
    if (c.stored) run(prefs->setString(QStringLiteral("print.MEDRX"), QString::fromLatin1(*c.stored)));
    PrintPage* page = openRx();
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(page->index(), c.index);
    EXPECT_EQ(stored(QStringLiteral("print.MEDRX")), QString::fromLatin1(c.storedAfter));
    // With no designs the built-in layout is the sole choice, so the picker stays hidden.
    EXPECT_EQ(page->findChild<Picker*>(QStringLiteral("printDesign"))->isVisible(), c.withDesigns);
}

// With designs the entries are 5, 3 and built-in, so -1 gives index 2 and 3 gives index 1. The
// unknown 99 falls back to the default at index 0, and 5 is written over it. Without designs the
// built-in layout itself is index 0, stored as -1.
INSTANTIATE_TEST_SUITE_P(All, PrintScreenChoice,
                         ::testing::Values(StoredCase{"builtIn", "-1", true, 2, "-1"},
                                           StoredCase{"gone", "99", true, 0, "5"},
                                           StoredCase{"second", "3", true, 1, "3"},
                                           StoredCase{"none", std::nullopt, true, 0, "5"},
                                           StoredCase{"noDesigns", std::nullopt, false, 0, "-1"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintScreen, ARefusedBillShowsTheServersMessageOrTheUnexpectedReplyText) {
    // The second reply has no message, which brings up the general text.
    const std::vector<std::pair<OJson, QString>> cases{
        {OJson{{"ok", false}, {"message", "The bill is locked"}}, QStringLiteral("The bill is locked")},
        {OJson{{"ok", false}}, QStringLiteral("Unexpected server response")}};
    for (const auto& [reply, shown] : cases) {
        print.setBillDoc(QStringLiteral("visit-12345678"), reply);
        PrintPage* page = open(PrintPage::invoice(QStringLiteral("visit-12345678")));
        // The job name takes the first eight characters of the visit's id: `visit-12345678` gives
        // `visit-12`.
        EXPECT_EQ(page->jobName(), QStringLiteral("NUV-Clinic-Invoice-visit-12"));
        ASSERT_TRUE(settled(page));
        EXPECT_EQ(page->error(), shown);
        auto* text = find<KitText>(QStringLiteral("printError"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), shown);
        // With no document there is nothing to print or choose, so the bar and the picker are
        // hidden and the error stands alone.
        EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("printBar"))->isVisible());
        EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("printDesign"))->isVisible());
        shot(page, QStringLiteral("refused"));
        // Closes the page so that the lookup of `printError` in the next round cannot meet this
        // round's text.
        nav->pop();
    }
}

TEST_F(PrintScreen, AnInvoiceRendersTheBillDocument) {
    // A valid reply without any design kinds leads to the built-in layout, so -1 is stored under
    // the invoice's own key.
    print.setDesigns(OJson{{"ok", true}, {"kinds", OJson::object()}});
    print.setBillDoc(QStringLiteral("v-abcdefgh-1"), print_docs_test::plainBill().raw());
    PrintPage* page = open(PrintPage::invoice(QStringLiteral("v-abcdefgh-1")));
    ASSERT_TRUE(settled(page));
    ASSERT_FALSE(page->error()) << page->error()->toStdString();
    EXPECT_TRUE(page->html().contains(QStringLiteral("INV-1001")));
    EXPECT_EQ(stored(QStringLiteral("print.MEDINV")), QStringLiteral("-1"));
}

// The screen may go while the bill is fetched: what the fetch goes on with is its own.
TEST_F(PrintScreen, AnInvoiceScreenClosedWhileItsBillIsFetchedLeavesTheRestOfItsWorkSound) {
    print.setBillDoc(QStringLiteral("v-abcdefgh-2"), print_docs_test::plainBill().raw());
    // Holds the bill's reply back for 500 ms, so the screen is closed well before it arrives.
    server.inject("Med/BillDoc", {ClinicFault::Kind::Delay, "", true, 0, std::chrono::milliseconds(500), 1});
    open(PrintPage::invoice(QStringLiteral("v-abcdefgh-2")));
    nav->pop();
    // Shows that the request did go out although its screen was closed right after opening.
    ASSERT_TRUE(waitFor([this] { return server.count("Med/BillDoc") >= 1; }));
    // Longer than the 500 ms delay, so the late reply is handled within this test, with the page
    // already closed.
    QTest::qWait(700);
    // The visit is not in the store. The point is that the store still answers after the late
    // reply.
    EXPECT_FALSE(testing_support::run(MedStore::getVisit(QStringLiteral("v-abcdefgh-2"))).has_value());
}

TEST_F(PrintScreen, SharePdfWritesTheFileNamedAfterTheJobSaysWhereAndShowsItsFolder) {
    const QDateTime at(QDate(2026, 12, 19), QTime(9, 5, 0));
    // A fixed time makes the file name predictable: 19 December 2026, 09:05:00 ends it with
    // `20261219-090500`.
    Clock::setSource([at] { return at; });
    PrintPage* page =
        open(PrintPage::claimBatch(print_docs_test::claimBatch(), QStringLiteral("Shifa/Insurance")));
    EXPECT_EQ(page->jobName(), QStringLiteral("NUV-Clinic-ClaimBatch-17"));
    ASSERT_TRUE(settled(page));
    ASSERT_FALSE(page->error());
    tapKey(QStringLiteral("printShare"));
    ASSERT_TRUE(waitUntil([&] { return !page->savedPdf().isEmpty() && !page->busy(); }, 30000));
    const QString expected =
        docs.path() + QStringLiteral("/NUV Clinic/NUV-Clinic-ClaimBatch-17-20261219-090500.pdf");
    EXPECT_EQ(page->savedPdf(), expected);
    QFile pdf(expected);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
    EXPECT_EQ(revealed, QStringList{expected});
    auto* toast = window.findChild<ToastBar*>();
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->text(), QStringLiteral("PDF saved: ") + QDir::toNativeSeparators(expected));
    EXPECT_FALSE(dialogOpen(QStringLiteral("alert"))) << "a shown folder needs no more words";
    // A second save in the same second keeps the first file and numbers the new one.
    pdf.close();
    tapKey(QStringLiteral("printShare"));
    // `savedPdf()` is already filled by the first save, so a wait like the one above could end too
    // early. The second reveal marks the end of the second save.
    ASSERT_TRUE(waitUntil([&] { return revealed.size() == 2 && !page->busy(); }, 30000));
    const QString second =
        docs.path() + QStringLiteral("/NUV Clinic/NUV-Clinic-ClaimBatch-17-20261219-090500-2.pdf");
    EXPECT_EQ(page->savedPdf(), second);
    EXPECT_EQ(revealed.value(1), second);
    // Exactly two files: no partial or temporary file stays behind.
    EXPECT_EQ(QDir(docs.path() + QStringLiteral("/NUV Clinic")).entryList(QDir::Files).size(), 2);
    EXPECT_TRUE(QFile::exists(expected));
}

// Visit, day and clock are the same for both patients, so the name alone keeps the files apart.
// Blanks and slashes in it become underscores, so the slash in the second name does not start a
// subfolder, and the Arabic letters stay as they are.
TEST_F(PrintScreen, TwoPatientsPrescriptionsOfOneDayAreSavedAsTwoFilesNamedAfterEach) {
    const QDateTime at(QDate(2026, 12, 19), QTime(9, 5, 0));
    Clock::setSource([at] { return at; });
    const MedVisit visit = print_docs_test::sampleVisit();
    QStringList saved;
    for (const QString& name : {QStringLiteral("Rana Khalil"), QStringLiteral("سامي/الحلبي")}) {
        MedPatient patient = print_docs_test::samplePatient();
        patient.Name = name;
        PrintPage* page = open(PrintPage::rx(patient, visit));
        ASSERT_TRUE(settled(page));
        ASSERT_FALSE(page->error());
        tapKey(QStringLiteral("printShare"));
        ASSERT_TRUE(waitUntil([&] { return !page->savedPdf().isEmpty() && !page->busy(); }, 30000));
        saved << page->savedPdf();
        // The next round gets a new page whose `savedPdf()` is empty again, which the wait above
        // relies on.
        nav->pop();
        QCoreApplication::processEvents();
    }
    const QString folder = docs.path() + QStringLiteral("/NUV Clinic/");
    // The day in the name is the visit's local date, which can differ from its UTC date around
    // midnight. The stamp at the end comes from the fixed clock.
    const QString day = visit.VisitDate.toLocalTime().date().toString(QStringLiteral("yyyyMMdd"));
    EXPECT_EQ(saved, (QStringList{folder + "NUV-Clinic-Rx-" + day + "-Rana_Khalil-20261219-090500.pdf",
                                  folder + "NUV-Clinic-Rx-" + day + "-" + QStringLiteral("سامي_الحلبي") +
                                      "-20261219-090500.pdf"}));
    for (const QString& path : saved) EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
}

TEST_F(PrintScreen, SharePdfWithoutAFileManagerSaysInTheScreensLanguageWhichFolderHoldsTheFile) {
    revealing = false;
    const QString folder = QDir::toNativeSeparators(docs.path() + QStringLiteral("/NUV Clinic"));
    for (const char* lang : {"en", "ar"}) {
        run(L::setLang(QString::fromLatin1(lang)));
        window.setLayoutDirection(QLatin1String(lang) == QLatin1String("ar") ? Qt::RightToLeft
                                                                             : Qt::LeftToRight);
        PrintPage* page =
            open(PrintPage::claimBatch(print_docs_test::claimBatch(), QStringLiteral("Shifa/Insurance")));
        ASSERT_TRUE(settled(page));
        ASSERT_FALSE(page->error());
        // `revealed` keeps growing over both languages, so the count is compared with its value
        // before the tap.
        const int before = revealed.size();
        tapKey(QStringLiteral("printShare"));
        ASSERT_TRUE(waitUntil([&] { return dialogOpen(QStringLiteral("alert")); }, 30000))
            << "the failed reveal was not told";
        EXPECT_EQ(revealed.size(), before + 1);
        EXPECT_TRUE(QFile::exists(page->savedPdf()));
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog(QStringLiteral("alert"))
                        ->grab()
                        .toImage()
                        .save(print_fixture::outPath(QStringLiteral("share-no-file-manager-") +
                                                     QLatin1String(lang) + QStringLiteral(".png"))));
        const QString told = answerAlert();
        // The folder reads left to right also inside the Arabic sentence.
        EXPECT_EQ(told, L::f(QStringLiteral("prn.noFolderShown"), {format::ltrRun(folder)})) << lang;
        // The path must appear in one piece, so direction marks may stand around it but not inside
        // it.
        EXPECT_TRUE(told.contains(folder)) << told.toStdString();
        // The page finishes its work after the alert is answered, so the screen is closed only
        // then.
        ASSERT_TRUE(waitUntil([&] { return !page->busy(); }));
        nav->pop();
        QCoreApplication::processEvents();
    }
    run(L::setLang(QStringLiteral("en")));
}

// The direct print belongs to the first preview. A failing printer makes the attempt visible as a
// question, and the later resize loads the preview again without a second attempt.
TEST_F(PrintScreen, DirectPrintingPrintsOnceAfterTheFirstPreviewAndNotAfterAResize) {
    run(PrinterSettings::setPrintDirect(true));
    // A sheet printer the system does not have: the router's failure text comes with the offer of the dialog.
    run(PrinterSettings::setSheetPrinter(QStringLiteral("No Such Printer 7")));
    PrintPage* page = open(PrintPage::debtors(print_docs_test::debtors(), false, true));
    QDialog* asked = dialog(QStringLiteral("confirm"));
    ASSERT_NE(asked, nullptr) << "the direct print reported its failure";
    // The attempt is counted even though it failed.
    EXPECT_EQ(page->prints(), 1);
    // Declining ends the print here, without opening the system's dialog.
    EXPECT_FALSE(answerConfirm(false).isEmpty());
    ASSERT_TRUE(settled(page));
    const int loads = page->loads();
    window.resize(760, 900);
    ASSERT_TRUE(waitUntil([&] { return page->loads() > loads && !page->busy(); }, 30000));
    EXPECT_EQ(page->prints(), 1);
    // A second direct print would fail in the same way and show this question again.
    EXPECT_FALSE(dialogOpen(QStringLiteral("confirm")));
}

TEST_F(PrintScreen, AWidthChangeOfOnePixelKeepsThePreviewAndTwoLoadItAgain) {
    PrintPage* page = open(PrintPage::debtors(print_docs_test::debtors(), true, false));
    ASSERT_TRUE(settled(page));
    const int loads = page->loads();
    // The height may change here as well, and that must not load the preview either.
    window.resize(window.width() + 1, 900);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(page->loads(), loads);
    // The page compares with the width of its last load, not of the last resize. From a load at
    // width w, w + 1 is ignored and w + 2 loads again, so two steps of one pixel add up.
    window.resize(window.width() + 1, 900);
    ASSERT_TRUE(waitUntil([&] { return page->loads() == loads + 1 && !page->busy(); }, 30000));
}

TEST_F(PrintScreen, AFailedPrintShowsWhatFailed) {
    PrintPage* page = open(PrintPage::debtors(print_docs_test::debtors(), false, true));
    ASSERT_TRUE(settled(page));
    RefusingChannel gone;
    // Swapped after the preview is up, so that the print is refused and not the preview.
    PrintRouter::useChannel(&gone);
    tapKey(QStringLiteral("printNow"));
    const QString message = answerAlert();
    EXPECT_TRUE(message.contains(QStringLiteral("The print view has gone away"))) << message.toStdString();
    // The cause has to reach the user, not just the general sentence about the dialog.
    EXPECT_NE(message, QStringLiteral("Could not open the print dialog."));
    ASSERT_TRUE(waitUntil([&] { return !page->busy(); }));
}

TEST_F(PrintScreen, ALeaveQuestionIsAskedOnBackAndNoKeepsTheScreen) {
    // A page can be built from any job that returns a source. This one captures nothing, so the
    // coroutine depends on no local of the test.
    auto job = [](PrintValues) -> QCoro::Task<PrintSource> {
        PrintSource s;
        s.builtIn = QStringLiteral("<html><head></head><body><p>PIN 4821</p></body></html>");
        co_return s;
    };
    PrintPage* page = open(new PrintPage(QStringLiteral("Patient card"), QStringLiteral("NUV-Clinic-Card-1"),
                                         std::nullopt, job, QStringLiteral("The PIN shows only now."),
                                         QStringLiteral("Leave without printing the PIN?")));
    ASSERT_TRUE(settled(page));
    EXPECT_TRUE(find(QStringLiteral("printNote")) != nullptr);
    QPointer<PrintPage> alive(page);
    // The question is answered while the task is pending, and `run` then lets the task finish.
    auto leaving = maybePop(page);
    EXPECT_EQ(answerConfirm(false), QStringLiteral("Leave without printing the PIN?"));
    run(std::move(leaving));
    EXPECT_EQ(nav->top(), page);
    auto again = maybePop(page);
    answerConfirm(true);
    run(std::move(again));
    // The page may be deleted once it is popped. The guarded pointer then reads as null, where the
    // plain one would dangle.
    EXPECT_NE(nav->top(), alive.data());
}

TEST_F(PrintScreen, AScreenWithoutALeaveQuestionClosesOnBack) {
    PrintPage* page = open(PrintPage::debtors(print_docs_test::debtors(), false, false));
    // Can be run straight to its end, because no question is expected. A question here would leave
    // the task waiting.
    run(maybePop(page));
    EXPECT_FALSE(dialogOpen(QStringLiteral("confirm")));
    EXPECT_NE(nav->top(), page);
}

TEST_F(PrintScreen, ArabicScreenPicture) {
    testing_support::run(L::setLang(QStringLiteral("ar")));
    window.setLayoutDirection(Qt::RightToLeft);
    // One design and the built-in layout give the two entries counted below.
    designs(OJson::array({bandedDesign(5, "Green A5", true)}));
    PrintPage* page = openRx();
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(entries(page).size(), 2);
    shot(page, QStringLiteral("design"));
}

// Covers two ways a document can start code: a `script` element and an `onload` attribute. Each
// would leave its own mark on the body, and both marks are read from the loaded view, not from the
// HTML text.
TEST_F(PrintScreen, ADocumentsOwnScriptsNeverRunInTheView) {
    auto job = [](PrintValues) -> QCoro::Task<PrintSource> {
        PrintSource s;
        s.builtIn = QStringLiteral(
            "<html><head></head><body onload=\"document.body.dataset.load='1'\"><p>x</p>"
            "<script>document.body.dataset.ran='1'</script></body></html>");
        co_return s;
    };
    PrintPage* page =
        open(new PrintPage(QStringLiteral("Script"), QStringLiteral("NUV-Clinic-S"), std::nullopt, job));
    ASSERT_TRUE(settled(page));
    // An unset mark is undefined, and `||null` turns it into a value that JSON can carry.
    EXPECT_EQ(print_fixture::evalJson(QStringLiteral("document.body.dataset.ran||null")), QByteArray("null"));
    EXPECT_EQ(print_fixture::evalJson(QStringLiteral("document.body.dataset.load||null")),
              QByteArray("null"));
}

TEST_F(PrintScreen, AnHtmlViewShowsServerHtmlAndLoadsAgainOnlyForADifferentText) {
    auto* view =
        new HtmlView(QStringLiteral("<table><tr><td>Visits</td><td>12</td></tr></table>"
                                    "<script>document.body.dataset.ran='1'</script>"));
    open(view);
    ASSERT_TRUE(waitUntil([&] { return view->hasPreview() || view->error(); }, 30000));
    ASSERT_FALSE(view->error()) << view->error()->toStdString();
    // The script element is gone from the loaded document, not merely kept from running.
    EXPECT_EQ(print_fixture::evalJson(QStringLiteral("document.querySelector('script')===null")),
              QByteArray("true"));
    const int loads = view->loads();
    view->setHtml(view->html());
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->hasPreview());
    EXPECT_EQ(view->loads(), loads);
    view->setHtml(QStringLiteral("<p>Patients 9</p>"));
    // Different text drops the old preview at once, before the new one has loaded.
    EXPECT_FALSE(view->hasPreview());
    ASSERT_TRUE(waitUntil([&] { return view->hasPreview(); }, 30000));
    // One load for one new text, so the equal text set earlier did not cause a late one either.
    EXPECT_EQ(view->loads(), loads + 1);
}

}  // namespace

// The result is opened with its patient and ticket as plain values that are not stored first, and
// the job name ends with the day the result was created, 2026-03-10.
TEST_F(PrintScreen, ADepartmentResultIsBuiltOnTheDeviceWithoutDesigns) {
    MedAppt ticket;
    ticket.Id = QStringLiteral("t-result-1");
    ticket.PatientName = print_docs_test::samplePatient().Name;
    ticket.DeptId = QStringLiteral("lab");
    MedResult result;
    result.Id = QStringLiteral("r-result-1");
    result.ApptId = ticket.Id;
    result.Text = QStringLiteral("No growth after 48 hours");
    result.CreatedBy = QStringLiteral("sara");
    result.CreatedAt = QDateTime(QDate(2026, 3, 10), QTime(11, 20));
    PrintPage* page = open(PrintPage::result(print_docs_test::samplePatient(), ticket, result));
    ASSERT_TRUE(settled(page));
    ASSERT_FALSE(page->error()) << page->error()->toStdString();
    EXPECT_EQ(page->title(), QStringLiteral("Print the result"));
    EXPECT_TRUE(page->jobName().endsWith(QStringLiteral("Result-20260310"))) << page->jobName().toStdString();
    EXPECT_TRUE(page->html().contains(QStringLiteral("No growth after 48 hours")));
    EXPECT_TRUE(page->designs().isEmpty());
    // No designs are requested for this kind of document, so the screen does not depend on that
    // reply.
    EXPECT_EQ(server.count(QStringLiteral("Med/PrintDesigns")), 0);
}
