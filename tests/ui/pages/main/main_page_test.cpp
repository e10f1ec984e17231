// The main page driven as a user would: its loads, the search while typing, the reloads on sync
// events and closed screens, the layouts by width, today's figures, the menu and the quick home.
#include <gtest/gtest.h>
#include <algorithm>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "core/log/crash.h"
#include "core/text/format.h"
#include "net/api_client.h"
#include "net/net_state.h"
#include "nuv_ui/cards/square_tile.h"
#include "nuv_ui/cards/stat_tile.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/list_row.h"
#include "nuv_ui/controls/pill.h"
#include "session/demo/demo.h"
#include "support/image_bytes.h"
#include "sync/catalogues/pic_store.h"
#include "sync/sync_service.h"
#include "ui/fields/date_names.h"
#include "ui/pages/main/main_grid.h"
#include "ui/pages/main/main_page_fixture.h"
#include "ui/pages/main/patient_list.h"
#include "ui/pages/sign_in/login_page.h"
#include "ui/start/error_notice.h"
#include "ui/tap.h"

namespace {

using testing_support::run;

// Keeps the order of the list, so a comparison with these names checks the order as well as the
// content. An extra patient on the page makes the comparison fail too, not just a missing one.
QStringList mainPageNames(const QList<MedPatient>& patients) {
    QStringList out;
    for (const MedPatient& p : patients) out << p.Name;
    return out;
}

// Sends one key click per character, so the field passes through every text on the way: "ra" is
// first "r", then "ra". The clicks are delivered directly, with no event loop turn between them.
// toLatin1 limits this to Latin-1 text; a character outside it would arrive as 0.
void typeInto(QLineEdit* field, const QString& text) {
    for (const QChar c : text) QTest::keyClick(field, c.toLatin1());
}

TEST_F(MainPageTest, TheFirstAppearanceLoadsTheListAndWarmsTheSearch) {
    addPatient("Rania Saleh");
    addPatient("Karim Nasser");
    MainPage* page = openPage(800);
    EXPECT_TRUE(page->listReady());
    EXPECT_EQ(mainPageNames(page->patients()).size(), 2);
    // At least one rather than exactly one: the check asks that the day's figures were read, and a
    // further reload during the opening does not break it.
    EXPECT_GE(page->todayGeneration(), 1);
    // The band greets the clinic from the server's essentials.
    EXPECT_TRUE(find("whoClinic"));
    EXPECT_TRUE(find("syncChip"));
    EXPECT_FALSE(find("newPatient"));  // the patient file screen is not provided
    savePng("full-800-en");
}

// The navigator is built by hand here, because the page is expected to be gone soon after it is
// shown. The session is cleared before the page exists, so the page meets the missing session on
// its first appearance.
TEST_F(MainPageTest, WithoutASessionThePageGivesWayToTheStartPage) {
    AppSession::clear();
    nav_ = new Nav;
    nav::setAppNav(nav_);
    nav_->replaceAll(new MainPage);
    nav_->show();
    // The start page takes over and, with nothing saved on the device, soon opens the welcome page.
    ASSERT_TRUE(testing_support::waitUntil([this] {
        // Both names are accepted because the start page may already have handed over to the
        // welcome page by the time the condition is first looked at.
        const QString shown = nav_->top()->objectName();
        return shown == "start-page" || shown == "welcome-page";
    }));
    // A depth of one shows that the main page was replaced, not covered: a page pushed on top of
    // it would make two and leave a way back to a page without a session.
    EXPECT_EQ(nav_->depth(), 1);
    // Its routing is waited for to the end, wherever it leads: it works on the device's files, which
    // the next test makes anew.
    EXPECT_TRUE(
        testing_support::waitUntil([this] { return nav_->top()->objectName() != "start-page"; }, 10000));
}

// Follows one search through its two answers: the instant one from the index in memory, checked
// before the event loop turns, and the full one, checked after settle. "ram" is in Rami Haddad
// alone: Rania departs at the third letter and Karim holds "rim". Clearing must then bring back
// all three patients.
TEST_F(MainPageTest, EachKeystrokeShowsTheIndexAnswerInTheSameFrameThenTheFullSearch) {
    addPatient("Rania Saleh");
    addPatient("Rami Haddad");
    addPatient("Karim Nasser");
    MainPage* page = openPage(800);
    auto* search = find<QLineEdit>("patientSearch");
    ASSERT_TRUE(search);
    // The page loads the index in the background; the instant answers below need it in memory.
    ASSERT_TRUE(testing_support::waitUntil(
        [] { return MedStore::searchNow(AppSession::clinicScope(), QStringLiteral("r")).has_value(); }));
    // Taken after the index is loaded and before the first key, so the rise checked below comes
    // from the keystrokes and not from the opening load.
    const int before = page->generation();
    QTest::keyClick(search, 'r');
    QTest::keyClick(search, 'a');
    QTest::keyClick(search, 'm');
    // No event loop turn yet: the answer came from memory.
    EXPECT_EQ(mainPageNames(page->patients()), QStringList{"Rami Haddad"});
    EXPECT_GT(page->generation(), before);
    EXPECT_FALSE(find("tileGrid")->isVisible());  // the dashboard hides while searching
    // Counted once the instant answer is on screen. The full search then finds the same single
    // patient, and an equal count proves that the list's widgets were left alone; a rebuild here
    // would show as flicker while typing.
    const int rebuilt = page->rebuilds();
    settle();
    EXPECT_EQ(mainPageNames(page->patients()), QStringList{"Rami Haddad"});
    EXPECT_EQ(page->rebuilds(), rebuilt);  // the same result does not rebuild
    tap(find("searchClear"));
    settle();
    EXPECT_EQ(page->patients().size(), 3);
    EXPECT_TRUE(find("tileGrid")->isVisible());
}

// Uses the real keyboard focus instead of sending keys straight to the field, since a field that
// has lost the focus would still accept keys addressed to it and hide the loss.
TEST_F(MainPageTest, ClearingTheSearchKeepsTheKeyboardOnTheLine) {
    addPatient("Rania Saleh");
    addPatient("Karim Nasser");
    MainPage* page = openPage(800);
    nav_->activateWindow();
    // Qt reports a focus widget just for the active window. Without this wait focusWidget() could
    // be null, and the key clicks below would have no target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(nav_));
    auto* search = find<QLineEdit>("patientSearch");
    ASSERT_TRUE(search);
    search->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), "kar");
    settle();
    EXPECT_EQ(mainPageNames(page->patients()), QStringList{"Karim Nasser"});
    tap(find("searchClear"));
    settle();
    EXPECT_TRUE(search->text().isEmpty());
    // Read after the clear button was tapped. It must be the very line typed in before, so the
    // assertion comes before more keys are sent to it.
    QWidget* typing = QApplication::focusWidget();
    ASSERT_EQ(typing, search);
    // What is typed next goes on in the line, as on a keyboard.
    QTest::keyClicks(typing, "ran");
    settle();
    EXPECT_EQ(search->text(), "ran");
    EXPECT_EQ(mainPageNames(page->patients()), QStringList{"Rania Saleh"});
}

// A single space makes the line non-empty but is no search. The two checks keep these conditions
// apart: the clear button goes by the text in the line, the dashboard by whether there is
// something to search for.
TEST_F(MainPageTest, ABlankSearchKeepsTheDashboardWhileTheClearButtonShows) {
    addPatient("Rania Saleh");
    openPage(800);
    QTest::keyClick(find<QLineEdit>("patientSearch"), ' ');
    settle();
    EXPECT_TRUE(find("searchClear")->isVisible());
    EXPECT_TRUE(find("tileGrid")->isVisible());
}

// Sets two answers against each other: a slow reload for "ra", which fits both patients, and the
// newer search for "ran", which fits Rania Saleh alone. Whichever load ends last, the list must
// belong to the text now in the line.
TEST_F(MainPageTest, AnOlderFullSearchFinishingLateDoesNotOverwriteANewerAnswer) {
    addPatient("Rania Saleh");
    addPatient("Rami Haddad");
    MainPage* page = openPage(800);
    auto* search = find<QLineEdit>("patientSearch");
    ASSERT_TRUE(search);
    ASSERT_TRUE(testing_support::waitUntil(
        [] { return MedStore::searchNow(AppSession::clinicScope(), QStringLiteral("r")).has_value(); }));
    typeInto(search, "ra");
    settle();
    // Confirms the starting point: both names hold "ra". If the list already had one entry here,
    // the late answer could not be told from the right one.
    ASSERT_EQ(page->patients().size(), 2);
    // A pull with patients reloads the list of "ra" and then the day's figures, so that load ends
    // well after the search the next keystroke starts; its older list must not come back then.
    SyncService::pulled()->send(PullCounts{1, 0, 0, 0, 0});
    // There is deliberately no settle between the pull event and this key. Waiting here would let
    // the load for "ra" end first, and the overlap the test is about would not occur.
    typeInto(search, "n");
    EXPECT_EQ(mainPageNames(page->patients()), QStringList{"Rania Saleh"}) << "the instant answer";
    settle();
    // Checked again after both loads have ended. If the older one were let through, Rami Haddad
    // would be back in the list although the line says "ran".
    EXPECT_EQ(mainPageNames(page->patients()), QStringList{"Rania Saleh"});
    EXPECT_EQ(search->text(), "ran");
}

// The patient is stored after the page has loaded, so the page does not know her yet. That makes
// the list itself a witness: it stays empty as long as it is not read again and shows her as soon
// as it is.
TEST_F(MainPageTest, APullWithPatientsReloadsTheListAndOneWithResultsOnlyTheFigures) {
    MainPage* page = openPage(800);
    addPatient("Huda Karam");
    const int gen = page->generation();
    // The last count stands for results and the first for patients. The event with results goes
    // first: had the order been reversed, the list would already show the patient and could not
    // prove that it was left unread.
    SyncService::pulled()->send(PullCounts{0, 0, 0, 0, 2});
    settle();
    EXPECT_EQ(page->generation(), gen);
    EXPECT_TRUE(page->patients().isEmpty());
    SyncService::pulled()->send(PullCounts{1, 0, 0, 0, 0});
    settle();
    EXPECT_GT(page->generation(), gen);
    EXPECT_EQ(mainPageNames(page->patients()), QStringList{"Huda Karam"});
}

// Leaving the page and coming back counts as a reason to reload, because the screen on top may
// have changed the data. The stub gives the tile a screen to open, and the patient added meanwhile
// stands for such a change.
TEST_F(MainPageTest, AScreenOpenedFromThePageReloadsItWhenItCloses) {
    provideStub(main_screens::due);
    MainPage* page = openPage(800);
    tap(find("dueTile"));
    ASSERT_TRUE(testing_support::waitUntil([this] { return nav_->top()->objectName() == "stub-due"; }));
    addPatient("Nour Aziz");
    const int gen = page->generation();
    // An event while covered does not reload; closing the screen does.
    SyncService::pulled()->send(PullCounts{1, 0, 0, 0, 0});
    // One round of events gives a reload the chance to start if the covered page reacted to the
    // pull; without it the unchanged generation would prove little.
    QCoreApplication::processEvents();
    EXPECT_EQ(page->generation(), gen);
    nav_->pop();
    settle();
    EXPECT_GT(page->generation(), gen);
    EXPECT_EQ(mainPageNames(page->patients()), QStringList{"Nour Aziz"});
}

TEST_F(MainPageTest, TheEndOfAnExplicitSyncReloadsThePageAndShowsItsSummary) {
    MainPage* page = openPage(800);
    const int gen = page->generation();
    // Both counters are taken before the tap. They are compared with "greater than", since one
    // sync may ask for changes more than once and the page may reload more than once.
    const int changes = server.count("Med/Changes");
    tap(find("bandSync"));
    QDialog* summary = dialog("alert");
    ASSERT_TRUE(summary);
    EXPECT_GT(server.count("Med/Changes"), changes);
    EXPECT_GT(page->generation(), gen);
    EXPECT_EQ(summary->findChild<KitText*>("alert-title")->text(), L::t("med.sync"));
    // The summary has to be answered before the chip is read, so that the sync's whole course,
    // dialog included, is over when the chip says online.
    answer(summary, "alert-ok");
    settle();
    EXPECT_EQ(find<Pill>("syncChip")->text(), L::t("med.online"));
}

// Runs the same failed sync in two ways, a server that holds the request and a connection that is
// cut, and follows the chip through three texts: the waiting count before, "syncing · 2" during,
// and the reason with " · 2" after. Nothing was sent, so the count must survive the failure.
TEST_F(MainPageTest, TheChipKeepsWhatWaitsWhileASyncRunsAndThenSaysWhetherTheServerIsSilentOrGone) {
    struct Case {
        ClinicFault::Kind fault;
        const char* after;  // the chip's text once the sync gave up, before " · 2"
        const char* picture;
    };
    const Case cases[] = {
        // The connection is taken and held without a word, until the request's limit.
        {ClinicFault::Kind::Hang, "med.noAnswer", "chip-no-answer-800-en"},
        // The connection is cut at once.
        {ClinicFault::Kind::Drop, "med.offline", "chip-offline-800-en"},
    };
    // The limit is shared by all requests of the process. It is shortened so that the held
    // connection gives up after 1.5 seconds instead of the default time, and put back at the end
    // for the tests that follow.
    ApiClient::_requestLimit = std::chrono::milliseconds(1500);
    addPatient("Huda Ali");
    addPatient("Nour Aziz");
    // The chip shows a stored count, so the outbox is counted again after the two patients are
    // added. Both are unsent, which gives the 2 expected in each text below.
    run(SyncService::refreshPending());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        // The earlier case leaves its verdict behind in these two process-wide flags. Both are
        // reset before the page is opened, so that the second case also starts from the plain
        // waiting count.
        AppSession::setOffline(false);
        NetState::setSilent(false);
        openPage(800);
        ASSERT_EQ(chipText(), L::f("med.pending", {2}));
        server.inject("MedAccount/Ping", {c.fault});
        tap(find("bandSync"));
        // The wait of 1000 ms is shorter than the request limit of 1500 ms, so with the held
        // connection this text must be seen while the request is still open, not after it gave up.
        EXPECT_TRUE(
            testing_support::waitUntil([this] { return chipText() == L::t("med.syncing") + " · 2"; }, 1000));
        QDialog* summary = dialog("alert");
        ASSERT_TRUE(summary);
        answer(summary, "alert-ok");
        settle();
        // Taken away before the next round, so that the next page opens against a server that
        // answers and meets its own fault only after it is injected.
        server.clearFaults();
        EXPECT_EQ(chipText(), L::t(c.after) + " · 2");
        savePng(c.picture);
    }
    ApiClient::_requestLimit = ApiClient::defaultTimeout;
    NetState::setSilent(false);
}

// Opens the page on both sides of each width at which its layout changes. 759 and 760 part the
// narrow band from the wide one, 999 and 1000 the page without a desk column from the one with it.
TEST_F(MainPageTest, LayoutsFollowTheWidth) {
    // Parts of the layout are left out when their screen does not exist. These stubs fill the desk
    // column, the band and the squares, so that the differences between the cases come from the
    // width alone.
    for (const QString& key : {main_screens::deskQueue, main_screens::appts, main_screens::stats,
                               main_screens::claims, main_screens::services, main_screens::labs})
        provideStub(key);
    struct Case {
        int width;
        int tiles;
        int squares;
        bool desk;
        int listColumns;
        bool wideBand;
    };
    // The desk column takes 420 of the width, which explains the step back at 1000: 580 remain and
    // the list falls to one column. At 1180 the rest is 760, and tiles and list have the same
    // columns as on the undivided page of 760.
    const QList<Case> cases{{759, 3, 4, false, 1, false},
                            {760, 3, 4, false, 2, true},
                            {999, 4, 4, false, 2, true},
                            {1000, 3, 4, true, 1, true},
                            {1180, 3, 4, true, 2, true}};
    addPatient("Rania Saleh");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        openPage(c.width);
        auto* tiles = find<MainGrid>("tileGrid");
        auto* squares = find<MainGrid>("squareGrid");
        ASSERT_TRUE(tiles && squares);
        EXPECT_EQ(tiles->columns(), c.width == 759 ? 3 : c.tiles);
        EXPECT_EQ(squares->columns(), c.squares);
        // The name of the desk queue ends with the generation of the day's figures, so it is put
        // together from the current value. A name remembered from an earlier load would find
        // nothing and look like a missing desk.
        QWidget* desk = find(QStringLiteral("deskQueue") + QString::number(page_->todayGeneration()));
        EXPECT_EQ(bool(desk), c.desk);
        if (desk) EXPECT_EQ(desk->width(), 420);
        // True for 760 and 999 alone: the narrow band has no room for the button, and from 1000 on
        // the desk column shows the appointments itself.
        EXPECT_EQ(bool(find("bandAppts")), c.wideBand && !c.desk);
        EXPECT_EQ(bool(find("whoClinic")), c.wideBand);
        EXPECT_EQ(page_->findChild<PatientList*>("patientList")->columns(), c.listColumns);
        savePng(QStringLiteral("full-%1-en").arg(c.width));
    }
}

// Goes through three states of the same user: full rights, billing only, and a registration still
// pending. The page is opened anew after each change, and the stubs stay the same, so a square
// that disappears does so because of the session.
TEST_F(MainPageTest, SquaresAreOfferedByRightsAndLeaveOutTheSubjectsOfTiles) {
    for (const QString& key : {main_screens::appts, main_screens::stats, main_screens::claims,
                               main_screens::services, main_screens::labs, main_screens::cash})
        provideStub(key);
    openPage(800);
    // An administrator with every right; cash shows as a square while no cash copy is loaded yet.
    for (const char* key : {"sq-book", "sq-walkIn", "sq-services", "sq-labs", "sq-stats", "sq-claims"})
        EXPECT_TRUE(find(key)) << key;
    // Works on a copy of the essentials and sets it back whole; changing the copy alone would
    // leave the session as it was.
    MedEssentials med = AppSession::med();
    med.rights = 4;  // billing only
    AppSession::setMed(med);
    openPage(800);
    EXPECT_FALSE(find("sq-book"));
    EXPECT_FALSE(find("sq-walkIn"));
    EXPECT_FALSE(find("sq-stats"));
    // Stronger than the rights: while the registration is pending even the squares that billing
    // rights would leave are gone, cash included.
    AppSession::setPendingReg(true);
    openPage(800);
    for (const char* key :
         {"sq-book", "sq-walkIn", "sq-services", "sq-labs", "sq-stats", "sq-claims", "sq-cash"})
        EXPECT_FALSE(find(key)) << key;
}

// Five appointments with different states are placed around one moment, and every figure is then
// checked against them. The moment is read once, so the distances between the appointments are
// exact however long the saving takes.
TEST_F(MainPageTest, TodaysFiguresAreRightForTheDay) {
    const QDateTime now = Clock::now();
    const MedPatient rania = addPatient("Rania Saleh");
    const MedPatient karim = addPatient("Karim Nasser");
    const MedPatient huda = addPatient("Huda Karam");
    // The arrival lies 12 minutes and 5 seconds back, 725 seconds, which is 12 whole minutes. The
    // 5 seconds keep it from being a bare 12, and it stays 12 for another 55 seconds, enough for
    // the page to open.
    addAppt(rania, 1, now.addSecs(-1800), now.addSecs(-12 * 60 - 5));
    // Already with the doctor after arriving 50 minutes ago. Were this patient counted as waiting,
    // the longest wait would read 50 instead of 12.
    addAppt(karim, 2, now.addSecs(-3600), now.addSecs(-50 * 60));
    addAppt(huda, 0, now.addSecs(600));
    // A second appointment of the same patient, later and in another state. The status shown for
    // her must remain 0, that of the earlier one.
    addAppt(huda, 5, now.addSecs(1200));
    addAppt(std::nullopt, 4, now.addSecs(-7200));
    MainPage* page = openPage(800);
    EXPECT_EQ(page->statusOf().value(rania.Id), 1);
    EXPECT_EQ(page->statusOf().value(karim.Id), 2);
    EXPECT_EQ(page->statusOf().value(huda.Id), 0);
    ASSERT_TRUE(page->myNext());
    // The waiting patient goes before the one with the doctor, although the latter's appointment
    // began half an hour earlier.
    EXPECT_EQ(page->myNext()->PatientId, rania.Id);
    EXPECT_TRUE(page->nextLine().endsWith("Huda Karam"));
    EXPECT_EQ(page->dueText(), "0");
    EXPECT_EQ(page->dueLine(), L::t("med.tdDue"));

    auto* queue = find<StatTile>("tileQueue");
    ASSERT_TRUE(queue);
    // Waiting and with the doctor count; only the waiting one's wait is the note.
    EXPECT_TRUE(queue->findChild<QWidget*>() != nullptr);
    // The texts are gathered from the whole tile, so the check does not depend on where in it the
    // words stand. On failure they are joined into the message, which shows what the tile said
    // instead.
    QStringList texts;
    for (KitText* t : queue->findChildren<KitText*>()) texts << t->text();
    EXPECT_TRUE(texts.contains(L::f("dash.longestWait", {12}))) << texts.join('|').toStdString();
    texts.clear();
    for (KitText* t : find("tileAppts")->findChildren<KitText*>()) texts << t->text();
    // Of the five appointments those with status 0, 1 and 2 are left, one each; the ones with 4
    // and 5 are not counted.
    EXPECT_TRUE(texts.contains(L::n("dash.left", 3))) << texts.join('|').toStdString();
    // The next-patient card shows the waiting patient.
    ASSERT_TRUE(find("nextPatient"));
    EXPECT_EQ(find<KitText>("nextName")->text(), "Rania Saleh");
    EXPECT_EQ(find<Pill>("nextState")->text(), L::f("dash.waitMin", {12}));
    // The list marks each patient's status of the day.
    savePng("figures-800-en");
}

TEST_F(MainPageTest, CashTotalsComeFromTheServerAndAreAskedAtMostOncePerMinute) {
    standIn.server().handle("Med/CashDays", [](const testing_support::ClinicRequest&) {
        // Two days are sent, yesterday's first. The page has to choose by date: the first entry
        // would give 100 and the sum 1350, where today's figure is 1250.
        OJson days = OJson::array();
        days.push_back({{"day", format::ymd(Clock::now().date().addDays(-1)).toStdString()},
                        {"total", 100},
                        {"count", 2}});
        days.push_back(
            {{"day", format::ymd(Clock::now().date()).toStdString()}, {"total", 1250}, {"count", 3}});
        return testing_support::ClinicReply::ok({{"days", days}});
    });
    provideStub(main_screens::cash);
    MainPage* page = openPage(800);
    // The totals come by their own request, which may end after the list is shown, so they are
    // waited for before anything is compared.
    ASSERT_TRUE(testing_support::waitUntil([&] { return page->cash().has_value(); }))
        << server.count("Med/CashDays");
    EXPECT_EQ(page->cash()->todayTotal, 1250);
    EXPECT_EQ(page->cash()->todayCount, 3);
    settle();
    ASSERT_TRUE(find("tileCash"));
    EXPECT_TRUE(find("cashChart"));
    // Once the totals are known the tile takes over the subject, and the square for cash has to
    // go, or it would be offered twice.
    EXPECT_FALSE(find("sq-cash"));
    EXPECT_EQ(server.count("Med/CashDays"), 1);
    // Another reload within the minute asks nothing.
    SyncService::pulled()->send(PullCounts{1, 0, 0, 0, 0});
    settle();
    tap(find("tileCash"));
    ASSERT_TRUE(testing_support::waitUntil([this] { return nav_->top()->objectName() == "stub-cash"; }));
    nav_->pop();
    settle();
    EXPECT_EQ(server.count("Med/CashDays"), 1);
    savePng("cash-800-en");
}

// A payment taken on this device counts at once, before the server has it; once synced, the day's
// figure is the server's, asked again at once, and the payment counts once in it.
TEST_F(MainPageTest, CollectedTodayFollowsAPaymentTakenHereAndThenTheServersFigure) {
    provideStub(main_screens::cash);
    MedPatient patient;
    patient.Name = "Rana Khalil";
    testing_support::run(MedStore::save(patient));
    MedVisit visit;
    visit.PatientId = patient.Id;
    visit.VisitDate = Clock::now();
    MedCharge exam;
    exam.Text = "Exam";
    exam.Price = 4000;
    visit.Charges = {exam};
    testing_support::run(MedStore::saveVisit(visit));
    // Sends the patient and the visit before the page opens. Afterwards the payment is the one
    // thing the server does not know, and the difference between its figure and the shown one is
    // the payment alone.
    testing_support::run(SyncService::trySync());
    MainPage* page = openPage(800);
    ASSERT_TRUE(testing_support::waitUntil([&] { return page->cash().has_value(); }));
    settle();
    // Looks the tile up again at each call, because a reload may replace it and a kept pointer
    // would dangle. Without a tile the result is an empty list, so the waits below simply go on.
    // The amount sits in a FitValue, not in a KitText, hence the two loops.
    const auto tileTexts = [this] {
        QStringList texts;
        if (QWidget* tile = find("tileCash")) {
            for (KitText* t : tile->findChildren<KitText*>()) texts << t->text();
            for (FitValue* v : tile->findChildren<FitValue*>()) texts << v->value();
        }
        return texts;
    };
    // The visit carries a charge of 4000, but a charge is not a payment: nothing has been
    // collected yet.
    EXPECT_TRUE(tileTexts().contains("0")) << tileTexts().join('|').toStdString();
    const int asked = server.count("Med/CashDays");

    // What the Pay button does: the payment queued, the outbox count read again.
    testing_support::run(MedStore::queuePay(visit, 1500));
    testing_support::run(SyncService::refreshPending());
    ASSERT_TRUE(testing_support::waitUntil([&] { return tileTexts().contains("1,500"); }))
        << tileTexts().join('|').toStdString();
    // The two figures are kept apart: cash() is what the server said and stays 0, shownCash() adds
    // the payment still held on this device. The unchanged request count below shows that the new
    // amount was worked out here.
    EXPECT_EQ(page->shownCash()->todayCount, 1);
    EXPECT_EQ(page->cash()->todayTotal, 0);
    EXPECT_EQ(server.count("Med/CashDays"), asked);
    savePng("cash-held-800-en");

    testing_support::run(SyncService::trySync());
    // The server is asked again although less than a minute may have passed; the sync that
    // delivered the payment has made the earlier answer out of date.
    ASSERT_TRUE(testing_support::waitUntil([&] { return page->cash()->todayTotal == 1500; }))
        << server.count("Med/CashDays");
    settle();
    // The held payment has to leave the sum at the moment the server's figure includes it. Counted
    // in both places it would show 3000 and two payments.
    EXPECT_EQ(page->shownCash()->todayTotal, 1500);
    EXPECT_EQ(page->shownCash()->todayCount, 1);
    EXPECT_TRUE(tileTexts().contains("1,500")) << tileTexts().join('|').toStdString();
}

// The offline state is set before the page is opened, so that the very first load has to respect
// it. The chip then names the state by itself, with no request needed to find it out.
TEST_F(MainPageTest, OfflineNoEssentialsOrCashAreAsked) {
    AppSession::setOffline(true);
    openPage(800);
    EXPECT_EQ(server.count("Med/Essentials"), 0);
    EXPECT_EQ(server.count("Med/CashDays"), 0);
    EXPECT_EQ(find<Pill>("syncChip")->text(), L::t("med.offline"));
}

// The sign-in of the fixture has just brought the essentials, and the page accepts them as fresh.
// The test with the slow essentials clears that memory first, and there the same opening does ask.
TEST_F(MainPageTest, EssentialsAreNotAskedAgainRightAfterTheSignIn) {
    openPage(800);
    EXPECT_EQ(server.count("Med/Essentials"), 0);
}

TEST_F(MainPageTest, TheMenuListsOnlyEntriesWhoseScreensExistInTheirOrder) {
    provideStub(main_screens::theme);
    provideStub(main_screens::mode);
    provideStub(main_screens::accounts);
    MainPage* page = openPage(800);
    // Three screens are provided, so the list shows both kinds of entries: those that need a
    // screen and those, like signing out, that are there without one. The whole list is compared,
    // which fixes the order too.
    QStringList keys;
    for (const MenuEntry& e : page->menuEntries()) keys << e.key;
    EXPECT_EQ(keys,
              (QStringList{"qk.toQuick", "theme.title", "qk.way", "sw.title", "join.menu", "acct.signOut"}));
    AppSession::setPendingReg(true);
    keys.clear();
    // The entries are worked out at each call from the present session, so the same page answers
    // differently without being opened again. Just the "sw.title" entry disappears.
    for (const MenuEntry& e : page->menuEntries()) keys << e.key;
    EXPECT_EQ(keys, (QStringList{"qk.toQuick", "theme.title", "qk.way", "join.menu", "acct.signOut"}));
}

TEST_F(MainPageTest, SignOutIsRefusedWhileChangesWaitToBeSent) {
    MainPage* page = openPage(800);
    // Being offline keeps the new patient in the outbox, which makes the one pending change named
    // in the refusal.
    AppSession::setOffline(true);
    addPatient("Unsent Patient");
    QList<MenuEntry> entries = page->menuEntries();
    ASSERT_FALSE(entries.isEmpty());
    ASSERT_EQ(entries.last().key, "acct.signOut");
    auto done = std::make_shared<bool>(false);
    // Captures nothing and takes both values as parameters: parameters are copied into the
    // coroutine's frame and live until it ends, whereas captures would belong to the lambda
    // object. The entry must outlive the wait, since its action may still use what it holds.
    auto signingOut = [](MenuEntry entry, std::shared_ptr<bool> flag) -> QCoro::Task<> {
        QCoro::Task<> running = entry.action();
        co_await running;
        *flag = true;
    };
    // Started but not awaited: the action stops at its dialog, and the test itself has to answer
    // that dialog before the flag can be set.
    auto job = signingOut(entries.last(), done);
    QDialog* refusal = dialog("alert");
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->findChild<QWidget*>("dialog-message")->findChild<KitText*>()->text(),
              L::n("acct.signOutPending", 1));
    answer(refusal, "alert-ok");
    ASSERT_TRUE(testing_support::waitUntil([&] { return *done; }));
    EXPECT_TRUE(AppSession::hasSession());
    // Refusing leaves everything in place: the session is still there and the page was neither
    // replaced nor covered.
    EXPECT_EQ(nav_->top(), page);
}

// The menu entry of that key, run without waiting; `done` is set once it completes.
QCoro::Task<> runEntry(QList<MenuEntry> entries, QString key, std::shared_ptr<bool> done) {
    // A key that is not in the list runs nothing, yet `done` is set all the same, so a caller
    // should also check for the dialog it expects. The entries are held by value in the
    // coroutine's frame, which keeps `e` valid while its action is awaited.
    for (const MenuEntry& e : entries)
        if (e.key == key) {
            QCoro::Task<> running = e.action();
            co_await running;
        }
    *done = true;
}

// Walks through both dialogs of the entry: the first shows the code and is confirmed, the second
// tells that it was copied. Between them the clipboard is read for the clinic's name and the code.
TEST_F(MainPageTest, TheClinicCodeIsSharedByTheClipboardAndTheUserIsToldSo) {
    main_screens::provideBuiltIns();
    MedEssentials med = AppSession::med();
    med.clinic.joinCode = "K7Q2M9";
    AppSession::setMed(med);
    MainPage* page = openPage(800);
    // Emptied first, because the clipboard is shared with whatever ran before; text left there
    // could otherwise pass for the shared code.
    QGuiApplication::clipboard()->clear();
    auto done = std::make_shared<bool>(false);
    auto job = runEntry(page->menuEntries(), "join.menu", done);
    QDialog* code = dialog("confirm");
    ASSERT_TRUE(code);
    savePng("join-code-800-en");
    code->grab().save(QCoreApplication::applicationDirPath() + "/kit-png/main-page/join-code-dialog-en.png");
    answer(code, "confirm-yes");
    QDialog* told = dialog("alert");
    ASSERT_TRUE(told);
    EXPECT_EQ(told->findChild<QWidget*>("dialog-message")->findChild<KitText*>()->text(), L::t("net.copied"));
    const QString shared = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(shared.contains(AppSession::med().clinic.name)) << shared.toStdString();
    // The code is looked for in two pieces, since it may be written with a gap for easier reading.
    // The pieces leave out the "2" between them, so a gap on either side of it is accepted.
    EXPECT_TRUE(shared.contains("K7Q") && shared.contains("M9")) << shared.toStdString();
    answer(told, "alert-ok");
    ASSERT_TRUE(testing_support::waitUntil([&] { return *done; }));
    EXPECT_EQ(nav_->top(), page);
}

// Closes the repair dialog twice, first without a check and then after one. The first must leave
// the session alone, the second must end it and show the sign-in page, which needs a main page
// that is opened anew for each round.
TEST_F(MainPageTest, ARepairThatSaysToSignInAgainLeavesTheSessionForTheSignInPage) {
    main_screens::provideBuiltIns();
    for (const bool checked : {false, true}) {
        MainPage* page = openPage(800);
        ASSERT_TRUE(AppSession::hasSession());
        auto done = std::make_shared<bool>(false);
        auto job = runEntry(page->menuEntries(), "rep.title", done);
        QDialog* repair = dialog("repair-dialog");
        ASSERT_TRUE(repair) << checked;
        if (checked) {
            answer(repair, "repair-check");
            ASSERT_TRUE(testing_support::waitUntil([&] { return repair->findChild<QWidget*>("repair-ok"); }));
            QCoreApplication::processEvents();
        }
        ASSERT_TRUE(testing_support::waitUntil([&] { return repair->findChild<QWidget*>("repair-close"); }));
        // The second round deletes the page. A QPointer turns null at that moment and can be asked
        // about it, where the plain pointer would be left pointing at freed memory.
        QPointer<MainPage> shown(page);
        answer(repair, "repair-close");
        ASSERT_TRUE(testing_support::waitUntil([&] { return *done; }, 15000)) << checked;
        if (!checked) {
            // Closed unchecked: nothing was said, nothing changes.
            EXPECT_TRUE(AppSession::hasSession());
            EXPECT_EQ(nav_->top(), page);
            continue;
        }
        EXPECT_FALSE(AppSession::hasSession());
        EXPECT_TRUE(testing_support::waitUntil([&] { return !shown; }));
        // The fixture still holds the page that has just been deleted; its pointer is cleared so
        // that nothing later reaches through it.
        page_ = nullptr;
        EXPECT_TRUE(qobject_cast<LoginPage*>(nav_->top()));
        // The account stays remembered, so signing in again is a tap away.
        const QList<SavedCred> remembered = run(Accounts::all());
        EXPECT_TRUE(std::any_of(remembered.begin(), remembered.end(),
                                [](const SavedCred& c) { return c.userName == "omar"; }));
    }
}

// With an empty outbox the same entry asks for confirmation instead of refusing, which is why a
// "confirm" dialog is expected here and an "alert" in the test with an unsent patient.
TEST_F(MainPageTest, SignOutWithNothingPendingAsksAndGivesWayToTheStartPage) {
    MainPage* page = openPage(800);
    QList<MenuEntry> entries = page->menuEntries();
    auto job = entries.last().action();
    QDialog* asking = dialog("confirm");
    ASSERT_TRUE(asking);
    answer(asking, "confirm-yes");
    // Without the account screens provided, a fresh start page routes the signed-out device.
    QPointer<MainPage> gone(page);
    ASSERT_TRUE(testing_support::waitUntil([&] { return !gone; }, 10000));
    // Both the page and the fixture's pointer to it are done with: the wait above proved the
    // deletion, and helpers that look inside the page must not use the old address.
    page_ = nullptr;
    EXPECT_FALSE(AppSession::hasSession());
    EXPECT_TRUE(nav_->top());
}

// Takes one booking through the quick home: it is counted under 0, its button offers the arrival,
// and after the tap it is counted under 1. A second opening with fewer rights then shows a
// different set of squares.
TEST_F(MainPageTest, TheQuickHomeOffersSquaresByRightsAndActsOnTheQueue) {
    provideStub(main_screens::appts);
    const QDateTime now = Clock::now();
    const MedPatient rania = addPatient("Rania Saleh");
    const MedAppt booked = addAppt(rania, 0, now.addSecs(600));
    // The mode is set before the page is opened, so that it is built as the quick home from the
    // start.
    run(main_quick::set(true));
    MainPage* page = openPage(800);
    ASSERT_TRUE(find("quickHome"));
    // Without the quick flows the front-desk squares are not offered; the menu square always is.
    EXPECT_FALSE(find("qs-walkIn"));
    EXPECT_TRUE(find("qs-more"));
    EXPECT_FALSE(find("qs-appts"));  // booking is allowed, so no appointments square
    ASSERT_TRUE(find("qkQueue"));
    EXPECT_EQ(find("qkCount-0")->property("count").toInt(), 1);
    ASSERT_TRUE(find(QStringLiteral("qkRow-") + booked.Id));
    const QuickAction action = page->queueAction(booked);
    EXPECT_EQ(action.kind, QuickActionKind::arrived);
    tap(find(QStringLiteral("qkAct-") + booked.Id));
    settle();
    // Read from the store and not from the page, to prove that the tap was saved. Both fields
    // matter: the new status puts the entry among those waiting, and the arrival time is what a
    // wait is measured from.
    const std::optional<MedAppt> moved = run(MedStore::getAppt(booked.Id));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->Status, 1);
    EXPECT_TRUE(moved->ArrivedAt.has_value());
    EXPECT_EQ(find("qkCount-1")->property("count").toInt(), 1);
    savePng("quick-800-en");
    // A reception user without the booking right gets the appointments square.
    MedEssentials med = AppSession::med();
    med.rights = 4;
    AppSession::setMed(med);
    openPage(800);
    EXPECT_TRUE(find("qs-appts"));
}

TEST_F(MainPageTest, TheQueueActionTableGivesEachEntryItsOneAction) {
    run(main_quick::set(true));
    MainPage* page = openPage(800);
    // Builds an entry in memory that is not saved, since queueAction judges the entry it is handed
    // together with the session. The patient's id and name are fixed because the table does not
    // turn on them.
    const auto make = [](int status, const QString& dept = {}, const QString& doctor = {}) {
        MedAppt a;
        a.Id = MedStore::newId();
        a.PatientId = QStringLiteral("p1");
        a.PatientName = "P";
        a.Status = status;
        a.DeptId = dept;
        a.DoctorUser = doctor;
        return a;
    };
    // omar is an approved doctor who may treat, in quick mode: quick visits apply.
    EXPECT_EQ(page->queueAction(make(0)).kind, QuickActionKind::arrived);
    EXPECT_EQ(page->queueAction(make(1)).kind, QuickActionKind::startVisit);
    EXPECT_EQ(page->queueAction(make(2)).kind, QuickActionKind::openVisit);
    EXPECT_EQ(page->queueAction(make(1, "lab")).kind, QuickActionKind::openTicket);
    // Finished department work with a result: opening the ticket is still the action, now drawn
    // filled. The same status without a department and without a result, checked below, offers
    // nothing.
    MedAppt ready = make(3, "lab");
    ready.HasResult = true;
    EXPECT_EQ(page->queueAction(ready).kind, QuickActionKind::openTicket);
    EXPECT_TRUE(page->queueAction(ready).filled);
    EXPECT_EQ(page->queueAction(make(3)).kind, QuickActionKind::none);
    MedEssentials med = AppSession::med();
    // The page is not opened again; the action follows the session at each call. A waiting
    // patient, for whom this user could start a visit a moment ago, can now merely be called in.
    med.canTreat = false;
    AppSession::setMed(med);
    EXPECT_EQ(page->queueAction(make(1)).kind, QuickActionKind::callIn);
    med.access = "personal";
    med.rights = 4;
    AppSession::setMed(med);
    ready.Phone = "0991";
    EXPECT_EQ(page->queueAction(ready).kind, QuickActionKind::tell);
    // The same kind of waiting lab ticket gave openTicket to the doctor above. With personal
    // access and billing rights alone there is nothing left for this user to do with it.
    EXPECT_EQ(page->queueAction(make(1, "lab")).kind, QuickActionKind::none);
    EXPECT_EQ(page->queueAction(make(0)).kind, QuickActionKind::none);  // no booking right
}

TEST_F(MainPageTest, ArabicPagesMirror) {
    for (const QString& key : {main_screens::deskQueue, main_screens::appts, main_screens::stats})
        provideStub(key);
    run(L::setLang(QStringLiteral("ar")));
    // The language and the direction are two separate settings, and the direction belongs to the
    // whole application: widgets take it over unless they set their own. It is therefore set
    // before the first page is built.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    const QDateTime now = Clock::now();
    const MedPatient rania = addPatient("رانيا صالح", "0944000111");
    addPatient("كريم ناصر");
    addAppt(rania, 1, now.addSecs(-600), now.addSecs(-5 * 60));
    // One width for the narrow layout and one with the desk column, so that both forms are seen
    // mirrored. The quick home follows below at a width of its own.
    for (int width : {759, 1180}) {
        openPage(width);
        ASSERT_TRUE(find("nextPatient"));
        EXPECT_EQ(find("mainBand")->layoutDirection(), Qt::RightToLeft);
        savePng(QStringLiteral("full-%1-ar").arg(width));
    }
    run(main_quick::set(true));
    openPage(1000);
    savePng("quick-1000-ar");
}

}  // namespace

namespace {

TEST_F(MainPageTest, ThePageStaysResponsiveAndShowsItsListWhileTheEssentialsAreSlow) {
    // The essentials are no longer fresh, neither by the sign-in nor by an earlier page: the page asks.
    SignIn::clearMemory();
    MainPage::clearMemory();
    server.inject("Med/Essentials",
                  {ClinicFault::Kind::Delay, {}, true, 0, std::chrono::milliseconds(1500), 1});
    addPatient("Rania Saleh");
    // Assembled by hand because the checks have to look at the page in the middle of its loading,
    // while the request for the essentials is still held back.
    nav_ = new Nav;
    nav::setAppNav(nav_);
    page_ = new MainPage;
    nav_->replaceAll(page_);
    nav_->resize(800, 900);
    nav_->show();
    int ticks = 0;
    // A heartbeat every 20 ms. During the delay of 1500 ms a free event loop has room for about 75
    // beats and a blocked one for none; asking for more than 20 leaves slow machines a margin.
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] { ++ticks; });
    beat.start(20);
    ASSERT_TRUE(testing_support::waitUntil([this] { return page_->listReady(); }));
    // Has to stand before settle: the list is ready while something is still running, which shows
    // that the list did not wait for the essentials.
    EXPECT_GT(page_->busy(), 0);  // the essentials are still on their way
    EXPECT_EQ(page_->patients().size(), 1);
    settle();
    EXPECT_GT(ticks, 20);  // the event loop kept running throughout
    EXPECT_EQ(server.count("Med/Essentials"), 1);
}

// Breaks the database under an open page and lets a pull trigger the reload. The failure has to
// reach both the user, as a notice, and the log, under the tag of the reload that failed.
TEST_F(MainPageTest, AFailedReloadShowsTheErrorNoticeAndIsLoggedUnderItsTag) {
    MainPage* page = openPage(800);
    ErrorNotice::resetForTests();
    // Dropped after the page has opened, so that the first load succeeds and the failure belongs
    // to the reload alone.
    run(LocalStore::current()->exec("DROP TABLE MedPatientIdent"));
    run(LocalStore::current()->exec("DROP TABLE MedPatient"));
    const int gen = page->generation();
    SyncService::pulled()->send(PullCounts{1, 0, 0, 0, 0});
    ASSERT_TRUE(testing_support::waitUntil(
        [this] { return nav_->window()->findChild<QWidget*>("error-notice") != nullptr; }));
    settle();
    // The generation rises although the reading failed, so it counts reloads that were begun or
    // ended and is no proof of a good result.
    EXPECT_GT(page->generation(), gen);
    // The log is written apart from the caller. Without this wait the tail could be read before
    // the entry has arrived there.
    Crash::waitForWrites();
    const QStringList log = run(Crash::tail());
    EXPECT_TRUE(log.join('\n').contains("MainPage.Pulled")) << log.join('\n').toStdString();
}

}  // namespace

namespace {

// The picture arrives while the page is open, and the page has to change over by itself. Both
// names are checked before and after, so initials and photo can neither both show nor both be
// missing.
TEST_F(MainPageTest, TheUsersPhotoTakesThePlaceOfTheInitialsOnceThePictureStoreHasIt) {
    openPage(800);
    EXPECT_TRUE(find("whoAvatar"));
    EXPECT_FALSE(find("whoPic"));
    QImage photo(48, 48, QImage::Format_RGB32);
    photo.fill(QColor(0xC0, 0x40, 0x30));
    const QByteArray bytes = testing_support::imageBytes(photo);
    MedPic mine;
    mine.kind = "user";
    mine.ref = "omar";
    mine.tag = "v1";
    // Kept under the current clinic and the name of the signed-in user; the page looks for its
    // user's picture there.
    run(PicStore::keepSaved(AppSession::clinicScope(), "user", "omar", {mine}, bytes));
    settle();
    EXPECT_TRUE(find("whoPic"));
    EXPECT_FALSE(find("whoAvatar"));
    savePng("photo-800-en");
}

}  // namespace

namespace {

// Three follow-ups at -3, 2 and 30 days. The first two are due, which makes 2, and the first is
// also late, which makes 1; the one in 30 days is too far off to count at all.
TEST_F(MainPageTest, FollowUpsDueCountThoseAlreadyOverdue) {
    const QDateTime now = Clock::now();
    const auto visitWithFollowUp = [this, now](const QString& name, int days) {
        const MedPatient p = addPatient(name);
        MedVisit v;
        v.Id = MedStore::newId();
        v.PatientId = p.Id;
        // The visit lies 20 days back so that even the overdue follow-up comes after it: with -3
        // it falls 17 days after the visit.
        v.VisitDate = now.addDays(-20);
        v.FollowUp = now.addDays(days);
        v.Status = 1;
        run(MedStore::saveVisit(v));
    };
    visitWithFollowUp("Late Patient", -3);
    visitWithFollowUp("Soon Patient", 2);
    visitWithFollowUp("Far Patient", 30);
    MainPage* page = openPage(800);
    EXPECT_EQ(page->followDue(), 2);
    EXPECT_EQ(page->followLate(), 1);
    ASSERT_TRUE(find("tileFollowUps"));
    QStringList texts;
    for (Pill* p : find("tileFollowUps")->findChildren<Pill*>()) texts << p->text();
    // All pills of the tile are compared, not just searched, so a second pill beside the overdue
    // one would fail.
    EXPECT_EQ(texts, QStringList{L::f("dash.overdue", {1})});
}

TEST_F(MainPageTest, TheNextPatientCardTagsAllergiesTheFirstTwoChronicDiseasesAndOffersTheFile) {
    provideStub(main_screens::patientDash);
    const QDateTime now = Clock::now();
    MedPatient p;
    p.Id = MedStore::newId();
    p.Name = "Samir Aziz";
    // Two entries of kind 1 and three of kind 2. The allergies are joined in one tag, while each
    // chronic disease has its own and the third, Gout, is left out, so the order given here
    // decides which two appear.
    p.Safety = {
        {1, "Penicillin", {}}, {1, "Latex", {}}, {2, "Diabetes", {}}, {2, "Asthma", {}}, {2, "Gout", {}}};
    run(MedStore::save(p));
    addAppt(p, 2, now.addSecs(-1200), now.addSecs(-25 * 60));
    MainPage* page = openPage(800);
    ASSERT_TRUE(page->myNext());
    EXPECT_EQ(find<KitText>("nextHead")->text(), L::t("dash.withDoctor"));
    // The patient arrived 25 minutes ago but is already with the doctor, so the pill names the
    // state instead of a wait in minutes.
    EXPECT_EQ(find<Pill>("nextState")->text(), L::t("med.apS2"));
    EXPECT_EQ(find<Pill>("tagAllergy")->text(), QStringLiteral("Penicillin، Latex"));
    QStringList chronic;
    for (Pill* t : find("nextPatient")->findChildren<Pill*>("tagChronic")) chronic << t->text();
    EXPECT_EQ(chronic, (QStringList{"Diabetes", "Asthma"}));
    EXPECT_FALSE(find("nextVisit"));  // the visit screens are not provided
    ASSERT_TRUE(find("nextFile"));
    tap(find("nextFile"));
    ASSERT_TRUE(
        testing_support::waitUntil([this] { return nav_->top()->objectName() == "stub-patientDash"; }));
    // The file opens for the right patient only if the id travels with the navigation; the stub
    // keeps the arguments it was given so that they can be read here.
    EXPECT_EQ(nav_->top()->property("args").toMap().value("id").toString(), p.Id);
    nav_->pop();
    settle();
    savePng("next-800-en");
}

TEST_F(MainPageTest, AnAppointmentWithoutAPatientFileShowsItsNameWithoutTagsOrButtons) {
    provideStub(main_screens::patientDash);
    const QDateTime now = Clock::now();
    MedAppt a;
    a.Id = MedStore::newId();
    // An id that no stored patient has. The card must then live on what the appointment itself
    // carries, its name, and offer nothing that would need the file.
    a.PatientId = QStringLiteral("gone-patient");
    a.PatientName = "Booked By Phone";
    a.Status = 1;
    a.StartAt = now.addSecs(-600);
    // 40 seconds give no full minute, so the pill falls back to the name of the state instead of
    // showing a wait of 0 minutes.
    a.ArrivedAt = now.addSecs(-40);
    run(MedStore::saveAppt(a));
    openPage(800);
    ASSERT_TRUE(find("nextPatient"));
    EXPECT_EQ(find<KitText>("nextName")->text(), "Booked By Phone");
    EXPECT_EQ(find<Pill>("nextState")->text(), L::t("med.apS1"));  // under a minute
    EXPECT_FALSE(find("tagAllergy"));
    EXPECT_FALSE(find("nextFile"));
    EXPECT_FALSE(find("nextVisit"));
}

// The demo is entered before the page is built, and the page then drops the lock and the user
// switch. Trying another role replaces the page with a new one, so everything after that works
// with the new page.
TEST_F(MainPageTest, TheDemoShowsItsChipBannerAndMenuWithoutTheLockAndChangesRole) {
    main_screens::provideBuiltIns();
    run(Demo::enter());
    MainPage* page = openPage(800);
    EXPECT_EQ(find<Pill>("syncChip")->text(), L::t("demo.chip"));
    EXPECT_FALSE(find("bandLock"));
    EXPECT_FALSE(find("whoSwitch"));
    ASSERT_TRUE(find("mainBanner"));
    EXPECT_TRUE(find("banner-exitDemo"));
    QStringList keys;
    for (const MenuEntry& e : page->menuEntries()) keys << e.key;
    // Exactly the working mode, appearance, demo entries and the printers.
    EXPECT_EQ(keys, (QStringList{"qk.toQuick", "theme.title", "qk.way", "demo.tryAs", "demo.register",
                                 "demo.exit", "med.mnPrinters"}));
    savePng("demo-800-en");

    const QString before = Demo::role();
    // Index 3 is "demo.tryAs" in the list compared just above; a change to the order of the menu
    // has to be followed here.
    auto job = page->menuEntries()[3].action();
    QDialog* sheet = dialog("actionSheet");
    ASSERT_TRUE(sheet);
    // Picks the role that is not in use now. Choosing the present one would change nothing, and
    // the wait for another page would run out.
    answer(sheet, before == "reception" ? "sheet-item-0" : "sheet-item-1");
    ASSERT_TRUE(testing_support::waitUntil([&] { return nav_->top() != page; }, 10000));
    EXPECT_NE(Demo::role(), before);
    // The old page is gone from the top, so the fixture has to be pointed at its successor before
    // settle and the clean-up use it.
    page_ = qobject_cast<MainPage*>(nav_->top());
    ASSERT_TRUE(page_);
    settle();
    // The demo outlasts the page; it is left here so that the next test does not start inside it.
    run(Demo::leave());
}

// The counterpart to the demo: the same built-in screens are provided, so the two buttons missing
// there are missing because of the demo and not for want of their screens.
TEST_F(MainPageTest, TheLockButtonAndTheUserSwitchAreOfferedOutsideTheDemo) {
    main_screens::provideBuiltIns();
    openPage(800);
    EXPECT_TRUE(find("bandLock"));
    EXPECT_TRUE(find("whoSwitch"));
}

}  // namespace

namespace {

// Three results are added behind an open page: a critical one for Karim Nasser, a mild one for the
// waiting Rania Saleh, and a critical one whose appointment is not stored. They separate what
// counts as new, what counts as critical and whose name can be given.
TEST_F(MainPageTest, NewResultsShowTheStripWithTheNamesOfCriticalPatientsAndMarkTheNextPatient) {
    provideStub(main_screens::results);
    const QDateTime now = Clock::now();
    const MedPatient rania = addPatient("Rania Saleh");
    const MedPatient karim = addPatient("Karim Nasser");
    const MedAppt waiting = addAppt(rania, 1, now.addSecs(-900), now.addSecs(-300));
    const MedAppt ticket = addAppt(karim, 3, now.addSecs(-3600), std::nullopt, {}, "lab");
    MainPage* page = openPage(800);  // the first look marks every current result seen
    EXPECT_FALSE(find("inboxStrip"));
    // Writes the row straight into the table, as if a sync had brought it, so the page learns of
    // it only through the pull event sent later.
    const auto result = [&](const QString& id, const MedAppt& appt, const QString& lab) {
        insertRow(*LocalStore::current(), "MedResult",
                  {{"Id", id},
                   {"Scope", "clinic-a"},
                   {"ApptId", appt.Id},
                   {"PatientId", *appt.PatientId},
                   {"DeptId", "lab"},
                   {"Text", "text"},
                   {"CreatedBy", "sara"},
                   {"CreatedByName", "Sara"},
                   {"Lab", lab},
                   {"CreatedAt", format::iso(now.addSecs(-60))}});
    };
    result("r1", ticket, R"({"v":[{"n":"K","ne":"Potassium","f":"HH"}],"note":""})");
    // A single "L" is out of range but not critical, unlike "HH" and "LL". This is why the strip
    // does not name Rania Saleh although her result is new.
    result("r2", waiting, R"({"v":[{"n":"Hb","f":"L"}],"note":""})");
    const MedAppt orphan = [&] {
        MedAppt a;
        a.Id = "not-on-this-device";
        a.PatientId = "nobody";
        return a;
    }();
    result("r3", orphan, R"({"v":[{"n":"Na","f":"LL"}],"note":""})");
    SyncService::pulled()->send(PullCounts{0, 0, 0, 0, 3});
    settle();
    // All three are new, including the one without an appointment: it counts and can make the
    // strip critical, though it has no name to add.
    ASSERT_EQ(page->unseen().size(), 3);
    QWidget* strip = find("inboxStrip");
    ASSERT_TRUE(strip);
    EXPECT_TRUE(strip->property("critical").toBool());
    // The result without its appointment on the device adds no name.
    EXPECT_EQ(find<KitText>("inboxCritical")->text(), L::f("inbox.critical", {"Karim Nasser"}));
    EXPECT_TRUE(find("tagResult"));  // the waiting patient has a new result
    ASSERT_TRUE(find("tileResults"));
    EXPECT_TRUE(find("tileResults")->findChild<Pill*>());  // the critical pill
    savePng("results-800-en");
    tap(strip);
    ASSERT_TRUE(testing_support::waitUntil([this] { return nav_->top()->objectName() == "stub-results"; }));
    nav_->pop();
    settle();
}

}  // namespace

namespace {

// Both actions are replaced by counters that report success, so the test sees how often the page
// called them and what it does afterwards: it reloads after the sheet and takes the row away after
// the telling.
TEST_F(MainPageTest, AReceptionistTellsAReadyResultAndTheRowLeavesTheQueue) {
    int told = 0;
    main_screens::provideAction("tellResult", [&told](QWidget*, QVariantMap) -> QCoro::Task<bool> {
        ++told;
        co_return true;
    });
    int sheets = 0;
    main_screens::provideAction("apptActions", [&sheets](QWidget*, QVariantMap) -> QCoro::Task<bool> {
        ++sheets;
        co_return true;
    });
    const QDateTime now = Clock::now();
    const MedPatient karim = addPatient("Karim Nasser", "0944000222");
    MedAppt ticket = addAppt(karim, 3, now.addSecs(-3600), std::nullopt, {}, "lab");
    ticket.Phone = "0944000222";
    run(MedStore::saveAppt(ticket));
    // Set by a statement after the last save of the ticket. The copy in hand does not carry the
    // flag, so a save after this point could write the old value over it.
    run(LocalStore::current()->exec("UPDATE MedAppt SET HasResult = 1 WHERE Id = ?", {ticket.Id}));
    asReceptionistOnTheQuickHome();
    MainPage* page = openPage(800);
    ASSERT_TRUE(find(QStringLiteral("qkRow-") + ticket.Id));
    EXPECT_TRUE(find("qkReady"));
    EXPECT_TRUE(find("qkDept"));
    // Goes the way the page goes, from the source through the rows to the action, so the entry
    // judged is the one read from the store and not the local copy.
    EXPECT_EQ(page->queueAction(page->queueRows(page->queueSource()).first()).kind, QuickActionKind::tell);
    const int gen = page->generation();
    tap(find(QStringLiteral("qkMore-") + ticket.Id));
    settle();
    EXPECT_EQ(sheets, 1);
    // The sheet may have changed the appointment, and its answer of true makes the page read its
    // list again.
    EXPECT_GT(page->generation(), gen);
    savePng("quick-tell-800-en");
    tap(find(QStringLiteral("qkAct-") + ticket.Id));
    settle();
    EXPECT_EQ(told, 1);
    // The telling leaves the stored ticket as it is in this test, for the replaced action only
    // counts. The row disappears because the page remembers that it was told.
    EXPECT_FALSE(find(QStringLiteral("qkRow-") + ticket.Id));
    EXPECT_TRUE(find("qkQueueEmpty"));
}

}  // namespace

namespace {

TEST_F(MainPageTest, SearchingOnTheQuickHomeShowsOnlyThePatients) {
    addPatient("Rania Saleh");
    addPatient("Karim Nasser");
    run(main_quick::set(true));
    MainPage* page = openPage(800);
    // On the quick home the patient list exists but is hidden until something is searched for; it
    // then changes places with the quick home.
    EXPECT_FALSE(page->findChild<PatientList*>("patientList")->isVisible());
    EXPECT_TRUE(find("qkQueue")->isVisible());
    // The page loads the index in the background; the instant answer below needs it in memory.
    ASSERT_TRUE(testing_support::waitUntil(
        [] { return MedStore::searchNow(AppSession::clinicScope(), QStringLiteral("k")).has_value(); }));
    QTest::keyClick(find<QLineEdit>("patientSearch"), 'k');
    EXPECT_EQ(mainPageNames(page->patients()), QStringList{"Karim Nasser"});
    EXPECT_TRUE(page->findChild<PatientList*>("patientList")->isVisible());
    EXPECT_FALSE(find("quickHome")->isVisible());
    settle();
    EXPECT_EQ(mainPageNames(page->patients()), QStringList{"Karim Nasser"});
    savePng("quick-search-800-en");
}

}  // namespace

namespace {

TEST_F(MainPageTest, AnAdministratorsMenuFollowsTheTableWithTheScreensThatExist) {
    main_screens::provideBuiltIns();
    MainPage* page = openPage(800);
    QStringList keys;
    for (const MenuEntry& e : page->menuEntries()) keys << e.key;
    EXPECT_EQ(keys,
              (QStringList{"qk.toQuick",    "theme.title",    "qk.way",    "sw.title",      "fu.title",
                           "cash.title",    "med.stTitle",    "clm.title", "join.menu",     "med.mnApply",
                           "pic.mine",      "med.mnPrinters", "mat.title", "users.title",   "dev.title",
                           "dept.title",    "lab.listTitle",  "srv.title", "ins.companies", "med.mnPending",
                           "med.mnSyncLog", "med.mnNetLog",   "rep.title", "pin.change",    "acct.signOut"}));
    // A registration under review: no switching, no application, no administration.
    AppSession::setPendingReg(true);
    // The same page is asked again with the registration pending, and 25 entries shrink to 12. The
    // whole list is compared, so an entry that is wrongly kept shows up as clearly as one that is
    // wrongly lost.
    keys.clear();
    for (const MenuEntry& e : page->menuEntries()) keys << e.key;
    EXPECT_EQ(keys, (QStringList{"qk.toQuick", "theme.title", "qk.way", "fu.title", "join.menu",
                                 "med.mnPrinters", "med.mnPending", "med.mnSyncLog", "med.mnNetLog",
                                 "rep.title", "pin.change", "acct.signOut"}));
    AppSession::setPendingReg(false);
    // The working-mode entry switches the mode and the page turns into the quick home.
    auto switching = page->menuEntries().first().action();
    // The page is not opened again: it notices the new mode and rebuilds itself. Its first entry
    // then offers the way back, so the switch works in both directions.
    ASSERT_TRUE(testing_support::waitUntil([this] { return find("quickHome") != nullptr; }));
    EXPECT_TRUE(main_quick::on());
    EXPECT_EQ(page->menuEntries().first().key, "qk.toFull");
}

// The entry stays in the menu for a user who may not use it; choosing it explains why instead of
// opening the settings. The page must be the top one afterwards.
TEST_F(MainPageTest, TheSettingsEntryExplainsToAUserWhoIsNotAnAdministrator) {
    main_screens::provideBuiltIns();
    notAdministrator();
    MainPage* page = openPage(800);
    const QList<MenuEntry> entries = page->menuEntries();
    const auto printers = std::find_if(entries.begin(), entries.end(),
                                       [](const MenuEntry& e) { return e.key == "med.mnPrinters"; });
    // Asserted before the entry is used, since an iterator at the end must not be dereferenced.
    ASSERT_NE(printers, entries.end());
    auto job = printers->action();
    QDialog* told = dialog("alert");
    ASSERT_TRUE(told);
    EXPECT_EQ(told->findChild<QWidget*>("dialog-message")->findChild<KitText*>()->text(),
              L::t("set.adminOnly"));
    answer(told, "alert-ok");
    EXPECT_EQ(nav_->top(), page);
}

}  // namespace

namespace {

// A receptionist of an active clinic on the quick home, with one department ticket done today.
class QuickHomeTest : public MainPageTest {
  protected:
    // Stores a finished lab ticket from an hour ago, moved back by whole days if asked, then sets
    // result and charges directly in the table. The ticket returned was made before that
    // statement, so it is good for its ids but does not show the result or the charges.
    MedAppt readyTicket(const QString& name, const QString& charges = {}, int daysAgo = 0) {
        const MedPatient patient = addPatient(name, "0944000222");
        MedAppt ticket =
            addAppt(patient, 3, Clock::now().addSecs(-3600).addDays(-daysAgo), std::nullopt, {}, "lab");
        run(LocalStore::current()->exec("UPDATE MedAppt SET HasResult = 1, ChargesJson = ? WHERE Id = ?",
                                        {charges.isEmpty() ? QStringLiteral("[]") : charges, ticket.Id}));
        return ticket;
    }
};

TEST_F(QuickHomeTest, AResultToldTodayStaysOutOfTheQueueAfterAReopenButOneToldYesterdayIsBack) {
    main_screens::provideAction("tellResult",
                                [](QWidget*, QVariantMap) -> QCoro::Task<bool> { co_return true; });
    const MedAppt told = readyTicket("Karim Nasser");
    const MedAppt waiting = readyTicket("Rania Saleh");
    asReceptionistOnTheQuickHome();
    const QString today = format::ymd(format::today());
    const QString yesterday = format::ymd(format::today().addDays(-1));
    // The remembered ids hold for the day they are stored with. Today's list hides the ticket,
    // even with its id in it twice; the same id under yesterday's date hides nothing, and neither
    // does an empty list of today.
    struct Case {
        QString day;
        OJson ids;
        bool toldShown;
    };
    const Case cases[] = {
        {today, OJson::array({told.Id.toStdString(), told.Id.toStdString()}), false},
        {yesterday, OJson::array({told.Id.toStdString()}), true},
        {today, OJson::array(), true},
    };
    for (const Case& c : cases) {
        // Written before the page is opened, because this stands for what an earlier run of the
        // program left behind.
        run(LocalStore::setJson("ui.told", OJson{{"day", c.day.toStdString()}, {"ids", c.ids}}));
        MainPage* page = openPage(800);
        EXPECT_EQ(page->told().contains(told.Id), !c.toldShown) << c.day.toStdString();
        EXPECT_EQ(bool(find(QStringLiteral("qkRow-") + told.Id)), c.toldShown) << c.day.toStdString();
        // The other ticket has the same state and was not told. It proves that the queue was
        // filled, so the missing row is missing because of the telling.
        EXPECT_TRUE(find(QStringLiteral("qkRow-") + waiting.Id)) << c.day.toStdString();
    }
}

TEST_F(QuickHomeTest, APageThatWidensToADeskReadsTheDebtorsOnceAndShowsThePayCard) {
    main_screens::provideAction("quickFlow",
                                [](QWidget*, QVariantMap) -> QCoro::Task<bool> { co_return true; });
    // One item at 5000 without a discount, and no payment: a debt of 5000, which makes this
    // patient the one debtor expected below.
    const MedAppt owing =
        readyTicket("Karim Nasser", R"([{"SrvId":1,"Text":"Lab","Qty":1,"Price":5000,"Discount":0}])");
    asReceptionistOnTheQuickHome();
    MedEssentials med = AppSession::med();
    med.clinic.state = 2;
    AppSession::setMed(med);
    MainPage* page = openPage(800);
    EXPECT_TRUE(page->debtors().isEmpty());  // too narrow for the pay card: not asked
    EXPECT_FALSE(find("qkPayCard"));
    // The page stays open and is only made wider. Crossing into the desk layout has to start the
    // reading of the debtors, which the narrow page had no use for.
    nav_->resize(1200, 900);
    ASSERT_TRUE(testing_support::waitUntil([&] { return !page->debtors().isEmpty(); }));
    settle();
    ASSERT_EQ(page->debtors().size(), 1);
    EXPECT_EQ(page->debtors().first().patientId, *owing.PatientId);
    ASSERT_TRUE(find("qkPayCard"));
    EXPECT_TRUE(find(QStringLiteral("qkPay-") + *owing.PatientId));
    savePng("quick-pay-1200-en");
}

TEST_F(QuickHomeTest, ThePayCardSaysTodayForABillOfTheClocksDayAndTheDayOfAnOlderOne) {
    main_screens::provideAction("quickFlow",
                                [](QWidget*, QVariantMap) -> QCoro::Task<bool> { co_return true; });
    // Three days behind the machine's calendar (and behind whatever the fixture set), still running.
    const qint64 shift = QDateTime::currentDateTime().secsTo(Clock::now()) - 3 * 86400;
    Clock::setSource([shift] { return QDateTime::currentDateTime().addSecs(shift); });
    const QString charges = R"([{"SrvId":1,"Text":"Lab","Qty":1,"Price":5000,"Discount":0}])";
    // Made after the clock was moved, so both bills are dated by the moved clock: one an hour
    // before its present, the other two days further back.
    const MedAppt today = readyTicket("Karim Nasser", charges);
    const MedAppt older = readyTicket("Rania Saleh", charges, 2);
    asReceptionistOnTheQuickHome();
    MedEssentials med = AppSession::med();
    med.clinic.state = 2;
    AppSession::setMed(med);
    MainPage* page = openPage(1200);
    ASSERT_TRUE(testing_support::waitUntil([&] { return page->debtors().size() == 2; }));
    settle();
    // The name belongs to the pay button, but the date stands in the row around it. The way up
    // through the parents finds the nearest ListRow; without one the test is marked as failed and
    // an empty text is returned, so the comparison has something to work on.
    const auto subtitleOf = [this](const QString& patientId) -> QString {
        QWidget* pay = find(QStringLiteral("qkPay-") + patientId);
        for (QWidget* w = pay; w; w = w->parentWidget())
            if (auto* row = qobject_cast<ListRow*>(w)) return row->subtitleText()->text();
        ADD_FAILURE() << "no pay row for " << patientId.toStdString();
        return {};
    };
    // By the machine's calendar this bill is about three days old. "Today" can come out only if
    // the card asks the program's clock.
    EXPECT_EQ(subtitleOf(*today.PatientId), L::t("qk.today"));
    // The expected day is worked out in the same steps as in readyTicket, an hour back and then
    // two days, so both agree even when the hour crosses midnight.
    EXPECT_EQ(subtitleOf(*older.PatientId),
              L::f("due.since", {dash::dayMonth(Clock::now().addSecs(-3600).addDays(-2).date())}));
    savePng("quick-pay-clock-1200-en");
}

}  // namespace

TEST_F(MainPageTest, TheQuickQueueListsTheDayInQueueOrderThenBookingsByTime) {
    const QDate today = Clock::now().date();
    const auto at = [today](int h, int m) { return QDateTime(today, QTime(h, m)); };
    const MedPatient p = addPatient("Rania Saleh");
    // Saved in the order they came in: each arrival takes the next queue number.
    const MedAppt first = addAppt(p, 1, at(10, 0), at(7, 50));
    // Booked for 09:15, before the first one's 10:00, but arrived after it. Ordering by the booked
    // time would swap the two; the queue number keeps them as they came.
    const MedAppt second = addAppt(p, 1, at(9, 15), at(8, 5));
    const MedAppt third = addAppt(p, 2, at(10, 30), at(8, 20));
    // The three bookings are saved out of order, 18:30 first, so a list that merely kept the order
    // of saving would be told apart from one sorted by time.
    const MedAppt late = addAppt(p, 0, at(18, 30));
    const MedAppt early = addAppt(p, 0, at(8, 0));
    const MedAppt next = addAppt(p, 0, at(8, 10));
    run(main_quick::set(true));
    openPage(800);
    ASSERT_TRUE(find("qkQueue"));
    QList<QPair<int, QString>> rows;
    for (const MedAppt& a : {first, second, third, late, early, next}) {
        QWidget* row = find(QStringLiteral("qkRow-") + a.Id);
        ASSERT_TRUE(row) << a.StartAt.toString("HH:mm").toStdString();
        // The order is read from the screen. The positions are mapped to the window because rows
        // may sit in different parents, where their own y values could not be compared; sorting
        // the pairs by y then gives the times from top to bottom.
        rows << qMakePair(row->mapTo(row->window(), QPoint()).y(), a.StartAt.toString("HH:mm"));
    }
    std::sort(rows.begin(), rows.end());
    QStringList shown;
    for (const auto& r : rows) shown << r.second;
    // Those in the clinic by their queue number, then the bookings by their time.
    EXPECT_EQ(shown, (QStringList{"10:00", "09:15", "10:30", "08:00", "08:10", "18:30"}));
    savePng("quick-queue-order-en");
}
