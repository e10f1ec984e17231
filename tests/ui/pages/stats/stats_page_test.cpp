// The statistics screen against the clinic server stand-in: the request of each choice, the stored
// choices, native cards or the server's page, the CSV file, the error panel and an older reply that
// arrives after a newer one.
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include "core/env/prefs.h"
#include "core/log/net_log.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/round_btn.h"
#include "print/engine/print_font.h"
#include "support/clinic_stats.h"
#include "ui/pages/admin/admin_fixture.h"
#include "ui/pages/print/html_view.h"
#include "ui/pages/print/print_page.h"
#include "ui/pages/stats/stats_csv.h"
#include "ui/pages/stats/stats_html.h"
#include "ui/pages/stats/stats_page.h"

using testing_support::ClinicFault;
using testing_support::run;

class StatsPageTest : public AdminUiTest {
  protected:
    void SetUp() override {
        AdminUiTest::SetUp();
        StatsPage::setToday([] { return QDate(2024, 3, 15); });
        // Neither docs nor the folder inside it exists yet, so saving a CSV also has to create
        // both levels.
        stats_csv::setFolder(folder.path() + QStringLiteral("/docs/NUV Clinic"));
        stats_csv::setShower([this](const QString& path) { shown = path; });
    }
    void TearDown() override {
        // These settings are static and outlive the fixture. The shower lambda holds a pointer to
        // this test object, so leaving it in place would let a later save write into a destroyed
        // object.
        StatsPage::setToday({});
        stats_csv::setFolder(std::nullopt);
        stats_csv::setShower({});
        AdminUiTest::TearDown();
    }
    void storePref(const QString& key, const QString& value) {
        Prefs* prefs = run(Prefs::instance());
        run(prefs->setString(key, value));
    }
    std::optional<QString> pref(const QString& key) { return run(Prefs::instance())->getString(key); }
    // The argument is the total number of requests the server must have seen, not how many this
    // page adds. A test that opens a second page passes the current count plus one; with the
    // default of 1, the first page's request would already satisfy the count.
    StatsPage* openStats(int requests = 1) {
        auto* page = open(new StatsPage);
        EXPECT_TRUE(waitFor([&] { return server.count("Med/Stats") >= requests && !page->busy(); }));
        return page;
    }
    // Two different marks keep apart "no request was sent" and "the request had no such field", so
    // a field sent with an empty value, such as q without a condition, is told from both.
    QString lastField(const QString& name) {
        const auto all = sent("Med/Stats");
        return all.isEmpty() ? QStringLiteral("<none>") : all.last().field(name).value_or("<absent>");
    }
    static void withServerBuild(OJson& e, int build) { e["serverBuild"] = build; }

    testing_support::ClinicStats stats{standIn.server(), standIn.reference()};
    QTemporaryDir folder;
    // The path last handed to the shower; it stays empty as long as no file was presented to the
    // user.
    QString shown;
};

TEST_F(StatsPageTest, WithNothingStoredItAsksForTheLast12MonthsOfTheClinicWithTheData) {
    signIn();
    StatsPage* page = openStats();
    // Period 2 counts the current month as one of the twelve: April 2023 to March 2024, hence a
    // start on 2023-04-01 rather than 2023-03-15.
    EXPECT_EQ(page->period(), 2);
    // The whole list is compared, so an additional field in the request fails the test as well as
    // a wrong value.
    EXPECT_EQ(sentFields(sent("Med/Stats")[0]),
              (QStringList{"from=2023-04-01", "to=2024-03-15", "q=", "view=clinic", "data=1"}));
    ASSERT_NE(find("statsNative"), nullptr);
    EXPECT_NE(find("stVisits"), nullptr);
    EXPECT_EQ(nav->top()->findChild<HtmlView*>("statsHtml"), nullptr);
    picture("stats-native");
}

TEST_F(StatsPageTest, OnANarrowScreenThePeriodsScrollSidewaysWithTheirScrollBarUnderThem) {
    window.resize(420, 900);
    signIn();
    openStats();
    QWidget* seg = find("stP0");
    ASSERT_NE(seg, nullptr);
    QScrollArea* strip = nullptr;
    // The scroll area is not the button's direct parent, so the walk climbs until a parent casts
    // to QScrollArea, or ends with strip still null.
    for (QWidget* w = seg->parentWidget(); w && !strip; w = w->parentWidget())
        strip = qobject_cast<QScrollArea*>(w);
    ASSERT_NE(strip, nullptr);
    ASSERT_TRUE(waitFor([&] { return strip->horizontalScrollBar()->isVisible(); }))
        << "the periods fit in 420";
    // A viewport lower than its content would cut off the bottom of the buttons once the bar takes
    // its share of the height.
    EXPECT_GE(strip->viewport()->height(), strip->widget()->height());
    // The viewport's geometry is already in the strip's coordinates, while the bar's origin has to
    // be mapped into them. The strict comparison means that the two don't share a single row of
    // pixels.
    EXPECT_LT(strip->viewport()->geometry().bottom(),
              strip->horizontalScrollBar()->mapTo(strip, QPoint(0, 0)).y());
    picture("stats-narrow");
}

TEST_F(StatsPageTest, EachPeriodAsksForItsRangeAndIsStoredWhenChosen) {
    signIn();
    StatsPage* page = openStats();
    // On 15 March the three months of stP1 and the year of stP3 both start on 1 January. stP2
    // comes last because the page opens on it: only after another choice is tapping it a change.
    const QList<std::pair<QString, QString>> cases{
        {"stP0", "2024-03-01"}, {"stP1", "2024-01-01"}, {"stP3", "2024-01-01"}, {"stP2", "2023-04-01"}};
    // The opening request is number 1 and each tap adds one, so every wait is for the reply to its
    // own tap and not for an earlier one.
    int n = 1;
    for (const auto& [key, from] : cases) {
        tapKey(key);
        ++n;
        ASSERT_TRUE(waitFor([&] { return server.count("Med/Stats") >= n && !page->busy(); }))
            << key.toStdString();
        EXPECT_EQ(lastField("from"), from) << key.toStdString();
        EXPECT_EQ(lastField("to"), "2024-03-15");
        EXPECT_EQ(pref("stats.period"), QString::number(page->period()));
    }
    tapKey("stNetwork");
    ASSERT_TRUE(waitFor([&] { return server.count("Med/Stats") >= n + 1 && !page->busy(); }));
    EXPECT_EQ(lastField("view"), "network");
    EXPECT_EQ(pref("stats.view"), "1");
}

TEST_F(StatsPageTest, StoredChoicesAreReadBackWithinTheirLimitsAndNotWrittenBack) {
    // A number outside 0 to 3 is moved to the nearest limit: 7 becomes 3 and -1 becomes 0.
    const QList<std::pair<QString, int>> cases{{"7", 3}, {"-1", 0}};
    for (const auto& [stored, period] : cases) {
        signIn();
        storePref("stats.period", stored);
        StatsPage* page = openStats(server.count("Med/Stats") + 1);
        EXPECT_EQ(page->period(), period);
        // Opening the page is not a choice by the user, so the stored text must still be the odd
        // value and not the limited one.
        EXPECT_EQ(pref("stats.period"), stored);
        // The page is taken off before the next round, which signs in again and opens its own page
        // on another stored value.
        nav->pop();
        QCoreApplication::processEvents();
    }
}

TEST_F(StatsPageTest, PersonalAccessGetsTheClinicViewWithNoConditionWhateverIsStored) {
    signIn([](OJson& e) { e["access"] = "personal"; });
    // For other users "1" selects the network view, so the stored choice would show if access
    // didn't overrule it.
    storePref("stats.view", "1");
    StatsPage* page = openStats();
    EXPECT_EQ(page->view(), 0);
    EXPECT_EQ(lastField("view"), "clinic");
    EXPECT_EQ(lastField("q"), "");
    EXPECT_EQ(nav->top()->findChild<QWidget*>("stNetwork"), nullptr);
    // The field may be missing altogether or exist hidden; both satisfy this check.
    EXPECT_FALSE(find<Field>("statsQ", page) && find<Field>("statsQ", page)->isVisible());
}

TEST_F(StatsPageTest, TheConditionIsSentTrimmed) {
    signIn();
    StatsPage* page = openStats();
    typeInto(page, "statsQ", "  E11  ");
    tapKey("statsGo");
    ASSERT_TRUE(waitFor([&] { return server.count("Med/Stats") >= 2 && !page->busy(); }));
    EXPECT_EQ(lastField("q"), "E11");
}

TEST_F(StatsPageTest, AnOlderServerGetsNoDataFieldAndItsPageIsShown) {
    signIn([](OJson& e) { withServerBuild(e, 13); });
    StatsPage* page = openStats();
    // The field has to be left out, not sent empty or as 0: lastField would return those values
    // instead of the mark.
    EXPECT_EQ(lastField("data"), "<absent>");
    EXPECT_FALSE(page->data());
    auto* html = find<HtmlView>("statsHtml");
    ASSERT_NE(html, nullptr);
    EXPECT_TRUE(html->html().contains("Visits: 12"));
    // This suite has no print view: the view settles on telling so, which the pictures show.
    ASSERT_TRUE(waitFor([&] { return html->hasPreview() || html->error(); }));
    picture("stats-html");
}

TEST_F(StatsPageTest, AReplyWithoutDataShowsTheServersPageWithoutItsScripts) {
    signIn();
    // The request still asks for data here; it is the reply that lacks it, so the choice between
    // cards and page must follow what came back.
    stats.setReply(OJson::parse(R"({"ok": true, "csv": "a,b",
        "html": "<p onclick=\"steal()\">Visits 7</p><script>document.title='owned'</script>"})"));
    StatsPage* page = openStats();
    EXPECT_FALSE(page->data());
    auto* html = find<HtmlView>("statsHtml");
    ASSERT_NE(html, nullptr);
    EXPECT_TRUE(html->html().contains("Visits 7"));
    EXPECT_FALSE(html->html().contains("owned"));
    EXPECT_FALSE(html->html().contains("steal"));
    // Beyond the missing words, the view's text must be exactly what inert makes of the page's
    // html(), with no other change on the way.
    EXPECT_EQ(html->html(), stats_html::inert(*page->html()));
}

// Data the cards cannot show: nothing of it is a section they know.
struct StatsCardlessCase {
    const char* name;
    // JSON text, parsed into the reply's data field, so each case does send data and still has to
    // end without cards.
    const char* data;
};

TEST_F(StatsPageTest, DataWithoutAnySectionOfTheCardsShowsTheServersPageInstead) {
    signIn();
    // The right names are not enough: with practice as a number and network as an array, neither
    // is a section. A title alone doesn't count either, nor does an object under a name the cards
    // don't know.
    for (const StatsCardlessCase& c : {StatsCardlessCase{"empty", R"({})"},
                                       StatsCardlessCase{"titleOnly", R"({"title": "Al-Noor Clinic"})"},
                                       StatsCardlessCase{"notObjects", R"({"practice": 12, "network": []})"},
                                       StatsCardlessCase{"otherNames", R"({"clinic": {"visits": 12}})"}}) {
        OJson reply = OJson::parse(R"({"ok": true, "csv": "a,b", "html": "<p>Visits 12</p>"})");
        reply["data"] = OJson::parse(c.data);
        stats.setReply(reply);
        StatsPage* page = openStats(server.count("Med/Stats") + 1);
        EXPECT_FALSE(page->data()) << c.name;
        // Falling back to the server's page is a normal result and must not raise the error panel.
        EXPECT_FALSE(page->error()) << c.name;
        EXPECT_EQ(nav->top()->findChild<QWidget*>("statsNative"), nullptr) << c.name;
        auto* html = find<HtmlView>("statsHtml");
        ASSERT_NE(html, nullptr) << c.name;
        EXPECT_TRUE(html->html().contains("Visits 12")) << c.name;
        EXPECT_NE(find("statsPrint"), nullptr) << c.name;
        if (QLatin1String(c.name) == QLatin1String("empty")) picture("stats-cardless");
        nav->pop();
        QCoreApplication::processEvents();
    }
}

TEST_F(StatsPageTest, TheServersPageKeepsItsViewAcrossReloadsAndGivesWayToTheCards) {
    signIn();
    stats.setReply(OJson{{"ok", true}, {"csv", "a,b"}, {"html", "<p>From {from}</p>"}});
    StatsPage* page = openStats();
    // A QPointer turns null when its widget is destroyed. The repeated checks of it therefore
    // prove that the same view lives on, which a plain pointer could not show.
    QPointer<HtmlView> view = find<HtmlView>("statsHtml");
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitFor([&] { return view->hasPreview() || view->error(); }));
    // Taken only once the first page has settled into a preview or an error, so that later counts
    // measure new loads alone.
    const int loads = view->loads();
    EXPECT_GE(loads, 1);

    // The same page again, and a change of language: the view and what it shows stay, nothing is loaded.
    tapKey("statsGo");
    ASSERT_TRUE(waitFor([&] { return server.count("Med/Stats") >= 2 && !page->busy(); }));
    relabel();
    ASSERT_TRUE(view);
    EXPECT_EQ(find<HtmlView>("statsHtml"), view.data());
    EXPECT_EQ(view->loads(), loads);

    // Another period: the old page shows while the new one is asked for, then replaces it in the same view.
    stats.setDelayFor("2024-03-01", std::chrono::milliseconds(800));
    tapKey("stP0");
    ASSERT_TRUE(page->busy());
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(view->html().contains("From 2023-04-01"));
    ASSERT_TRUE(waitFor([&] { return server.count("Med/Stats") >= 3 && !page->busy(); }));
    ASSERT_TRUE(view);
    EXPECT_EQ(find<HtmlView>("statsHtml"), view.data());
    EXPECT_EQ(view->html(), "<p>From 2024-03-01</p>");
    EXPECT_TRUE(waitFor([&] { return view->loads() == loads + 1; })) << view->loads();

    // A reply with a data object: the cards take the content area and the view goes.
    stats.setReply(OJson{{"ok", true}, {"html", "<p>x</p>"}, {"data", {{"practice", {{"visits", 3}}}}}});
    tapKey("stP1");
    ASSERT_TRUE(waitFor([&] { return server.count("Med/Stats") >= 4 && !page->busy(); }));
    ASSERT_TRUE(page->data());
    EXPECT_NE(find("statsNative"), nullptr);
    EXPECT_EQ(page->findChild<HtmlView*>("statsHtml"), nullptr);
    // The view is already out of the page's tree but is destroyed by a deferred delete. Sending
    // those events here makes the destruction happen before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(view.isNull());
}

TEST_F(StatsPageTest, ANewerChoiceWinsOverAnOlderReplyThatArrivesLater) {
    signIn();
    // Only the default period is held back, so the reply to the second request overtakes the first
    // by far.
    stats.setDelayFor("2023-04-01", std::chrono::milliseconds(1500));
    // openStats can't be used here: it waits until the page is idle, and the older reply would
    // then be in before the second choice is made.
    auto* page = open(new StatsPage);
    ASSERT_TRUE(waitFor([&] { return server.count("Med/Stats") >= 1; }));
    tapKey("stP0");
    // Both replies have come back once the network log holds both exchanges.
    ASSERT_TRUE(waitFor([&] {
        int n = 0;
        for (const NetLogEntry& e : NetLog::snapshot())
            n += e.path.endsWith(QLatin1String("Med/Stats")) ? 1 : 0;
        return n >= 2;
    }));
    ASSERT_TRUE(waitFor([&] { return !page->busy(); }));
    QTest::qWait(50);  // lets the older reply's resumption run, if it is still queued
    EXPECT_EQ(page->period(), 0);
    EXPECT_FALSE(page->busy());
    ASSERT_TRUE(page->html());
    // The page holds the start date of stP0; had the late reply been applied, it would hold
    // 2023-04-01.
    EXPECT_TRUE(page->html()->contains("2024-03-01")) << page->html()->toStdString();
}

TEST_F(StatsPageTest, TheCsvIsSavedWithAByteOrderMarkAndTheUserIsToldWhere) {
    signIn();
    // The reply's text has no byte order mark, so the one found in the file was added while
    // saving.
    stats.setReply(OJson::parse(R"({"ok": true, "html": "<p>x</p>", "csv": "التشخيص,العدد\r\nE11,4\r\n"})"));
    openStats();
    tapKey("statsCsv");
    const QString path = folder.path() + "/docs/NUV Clinic/NUVClinic-stats-2023-04-01-2024-03-15.csv";
    // The path contains the dates of the period shown, here the default one, and the wait ends
    // when the shower is called with it.
    ASSERT_TRUE(waitFor([&] { return shown == path; })) << shown.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The mark is three bytes in UTF-8 and lets spreadsheet programs recognise the encoding of the
    // Arabic headings. What follows it must equal the reply, including its \r\n line ends.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(QString::fromUtf8(bytes.mid(3)), QString::fromUtf8("التشخيص,العدد\r\nE11,4\r\n"));
}

TEST_F(StatsPageTest, AFolderThatCannotBeMadeIsToldInAnAlert) {
    signIn();
    QFile blocker(folder.path() + "/docs");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should go
    blocker.close();
    openStats();
    tapKey("statsCsv");
    EXPECT_TRUE(answerAlert().contains("NUV Clinic"));
    // The shower must not be called when there is no file to present.
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(StatsPageTest, OfflineAndDemoShowTheErrorPanelAndSendNothing) {
    signIn();
    AppSession::setOffline(true);
    auto* page = open(new StatsPage);
    // openStats would wait here for a request that is never sent, so the test waits for the error
    // itself.
    ASSERT_TRUE(waitFor([&] { return page->error().has_value(); }));
    EXPECT_EQ(*page->error(), L::t("med.stOffline"));
    EXPECT_NE(find("statsMsg"), nullptr);
    EXPECT_NE(find("emptyAction", find("statsMsg")), nullptr);
    picture("stats-offline");
    nav->pop();
    // Cleared before demo mode starts, so that the second message can only come from demo mode.
    // Both flags are static and would otherwise carry over into what runs next.
    AppSession::setOffline(false);
    AppSession::setDemo(true);
    page = open(new StatsPage);
    ASSERT_TRUE(waitFor([&] { return page->error().has_value(); }));
    EXPECT_EQ(*page->error(), L::t("demo.noServer"));
    ASSERT_NE(find("statsMsg"), nullptr);
    // Offline the panel has an action button; in demo mode it has none.
    EXPECT_EQ(find("statsMsg")->findChild<QWidget*>("emptyAction"), nullptr);
    // Counted once at the end, so it covers both pages.
    EXPECT_EQ(server.count("Med/Stats"), 0);
    AppSession::setDemo(false);
}

TEST_F(StatsPageTest, ARefusalWithoutMessageKeepsTheEarlierFiguresBehindTheError) {
    signIn();
    StatsPage* page = openStats();
    ASSERT_TRUE(page->html());
    const QString earlier = *page->html();
    // The fault strikes one request only: the retry through emptyAction further down gets a normal
    // reply.
    server.inject("Med/Stats", ClinicFault{ClinicFault::Kind::Refuse, {}, false, 0, {}, 1});
    tapKey("stP0");
    ASSERT_TRUE(waitFor([&] { return page->error().has_value(); }));
    // A refusal that brings no message of its own gets this general text.
    EXPECT_EQ(*page->error(), "Unexpected server response");
    // The earlier page is still held, but its CSV button is gone while the error panel shows. A
    // successful retry brings the button back.
    EXPECT_EQ(page->html(), earlier);
    EXPECT_EQ(nav->top()->findChild<QWidget*>("statsCsv"), nullptr);
    tapKey("emptyAction");
    ASSERT_TRUE(waitFor([&] { return !page->error() && !page->busy(); }));
    EXPECT_NE(find("statsCsv"), nullptr);
}

TEST_F(StatsPageTest, ALostConnectionSaysStatisticsNeedOne) {
    signIn();
    server.inject("Med/Stats", ClinicFault{ClinicFault::Kind::Drop, {}, true, 0, {}, -1});
    auto* page = open(new StatsPage);
    ASSERT_TRUE(waitFor([&] { return page->error().has_value(); }));
    // The session was never set offline here; a connection that breaks off leads to the same
    // message as the offline state.
    EXPECT_EQ(*page->error(), L::t("med.stOffline"));
}

TEST_F(StatsPageTest, PrintOpensThePrintScreenOnTheServersPageWithoutItsScriptsAlsoUnderTheCards) {
    signIn();
    const QString serverPage = QStringLiteral(
        "<html><head><title>S</title></head><body><p onclick=\"steal()\">Visits 7</p>"
        "<script>document.title='owned'</script></body></html>");
    OJson reply{{"ok", true},
                {"csv", "a,b"},
                {"html", serverPage.toStdString()},
                {"data", {{"title", "Al-Noor"}, {"practice", {{"visits", 7}}}}}};
    stats.setReply(reply);
    StatsPage* page = openStats();
    ASSERT_TRUE(page->data()) << "the native cards show";
    ASSERT_NE(find("statsPrint"), nullptr);
    EXPECT_EQ(find<RoundBtn>("statsPrint")->toolTip(), QStringLiteral("Print"));
    tapKey("statsPrint");
    ASSERT_TRUE(waitFor([&] { return qobject_cast<PrintPage*>(nav->top()) != nullptr; }));
    auto* print = qobject_cast<PrintPage*>(nav->top());
    EXPECT_EQ(print->title(), QStringLiteral("Statistics"));
    EXPECT_EQ(print->jobName(), QStringLiteral("NUVClinic-Stats"));
    // Waiting for an error too ends the wait early if loading fails, and the comparisons below
    // then report it.
    ASSERT_TRUE(waitFor([&] { return !print->html().isEmpty() || print->error(); }));
    EXPECT_TRUE(print->designs().isEmpty());
    // The order matters for the expected text: the page is made inert first, then gets the print
    // font. The cards on screen play no part in what is printed.
    EXPECT_EQ(print->html(), PrintFont::apply(stats_html::inert(serverPage)));
    EXPECT_TRUE(print->html().contains(QStringLiteral("Visits 7")));
    EXPECT_FALSE(print->html().contains(QStringLiteral("owned")));
    EXPECT_FALSE(print->html().contains(QStringLiteral("steal")));
    EXPECT_EQ(server.count("Med/PrintDesigns"), 0) << "the statistics have no designs";
    nav->pop();
    // Leaving the print screen must bring back the very same page object, not a new one.
    ASSERT_TRUE(waitFor([&] { return nav->top() == page; }));
}

TEST_F(StatsPageTest, PrintIsOfferedForAnyHeldPageAndNotBehindTheErrorPanel) {
    signIn();
    // A success without a page holds an empty one: Print is there, CSV is not.
    stats.setReply(OJson{{"ok", true}});
    StatsPage* page = openStats();
    EXPECT_NE(find("statsPrint"), nullptr);
    EXPECT_EQ(nav->top()->findChild<QWidget*>("statsCsv"), nullptr);
    // The page still holds its empty document after this refusal, so Print disappears because of
    // the error panel and not for want of something to print.
    server.inject("Med/Stats", ClinicFault{ClinicFault::Kind::Refuse, {}, false, 0, {}, 1});
    tapKey("stP0");
    ASSERT_TRUE(waitFor([&] { return page->error().has_value(); }));
    EXPECT_EQ(nav->top()->findChild<QWidget*>("statsPrint"), nullptr);
    // Offline nothing was ever held.
    nav->pop();
    QCoreApplication::processEvents();
    AppSession::setOffline(true);
    auto* offline = open(new StatsPage);
    ASSERT_TRUE(waitFor([&] { return offline->error().has_value(); }));
    EXPECT_EQ(nav->top()->findChild<QWidget*>("statsPrint"), nullptr);
    AppSession::setOffline(false);
}
