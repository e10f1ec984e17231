// Telling a patient that a result is ready: the message in each language handed to the chat link,
// the refusal of a phone that gives no number, and the day's told tickets kept per account.
#include <gtest/gtest.h>

#include <QDesktopServices>

#include "core/env/clock.h"
#include "core/text/format.h"
#include "data/local/local_store.h"
#include "ui/outside/whats_app.h"
#include "ui/pages/ticket/ticket_fixture.h"
#include "ui/quick/result_ready.h"
#include "ui/quick/told_results.h"

namespace {

// Takes the place of the browser and keeps each link in order. The desktop services call the slot
// by its name, so the class needs Q_OBJECT and the moc include at the end of the file.
class ReadyLinkCatcher : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> opened;
  public slots:
    void open(const QUrl& url) { opened << url; }
};

// Link handlers are registered for the whole process, and the catcher lives only as long as the
// fixture. The handler is therefore removed in TearDown, before the catcher is destroyed, or a
// later link would go to a dead object.
class ResultReadyTest : public TicketUiTest {
  protected:
    void SetUp() override {
        TicketUiTest::SetUp();
        QDesktopServices::setUrlHandler("https", &catcher, "open");
    }
    void TearDown() override {
        QDesktopServices::unsetUrlHandler("https");
        TicketUiTest::TearDown();
    }
    // Runs the telling to its end, so it suits only cases where no dialog waits for an answer. A
    // test that expects the alert must start the task itself.
    bool tell(const MedAppt& ticket) { return run(result_ready::tellResultReady(nav->top(), ticket)); }
    // Builds the stored form of the told list, a day with an array of ids. It is used both to
    // plant an entry and to compare with what was written.
    static OJson toldEntry(const QString& day, const QStringList& ids) {
        OJson e = OJson::object();
        e["day"] = day.toStdString();
        e["ids"] = OJson::array();
        for (const QString& id : ids) e["ids"].push_back(id.toStdString());
        return e;
    }
    ReadyLinkCatcher catcher;
};

}  // namespace

TEST_F(ResultReadyTest, TheMessageIsInTheInterfaceLanguageAndTheTicketIsToldToday) {
    const MedAppt ticket = addTicket(3, "lab");
    struct Case {
        const char* lang;
        QString message;
    };
    const QList<Case> cases{
        {"en", "Hello Rana Khalil, your Laboratory result is ready at Al-Noor Clinic."},
        {"ar", QStringLiteral("مرحبًا Rana Khalil، نتيجة Laboratory جاهزة في Al-Noor Clinic.")},
        {"fr",
         QStringLiteral("Bonjour Rana Khalil, votre résultat de Laboratory est prêt chez Al-Noor Clinic.")},
    };
    for (const Case& c : cases) {
        run(L::setLang(QString::fromLatin1(c.lang)));
        // The same ticket is told once per language, so the links are cleared each time and a
        // count of one belongs to this round alone.
        catcher.opened.clear();
        EXPECT_TRUE(tell(ticket)) << c.lang;
        ASSERT_EQ(catcher.opened.size(), 1) << c.lang;
        EXPECT_EQ(catcher.opened[0], WhatsApp::link("963944123456", c.message)) << c.lang;
    }
    // The language is shared by the process, and the tests below compare English messages.
    run(L::setLang(QStringLiteral("en")));
    // Three tellings of one ticket still give a set with a single id.
    EXPECT_EQ(run(ToldResults::ofToday()), QSet<QString>({ticket.Id}));
}

// A department id that is not found does not stop the message. Its name is left blank, which is
// why two spaces stand between "your" and "result".
TEST_F(ResultReadyTest, AnUnknownDepartmentLeavesItsPlaceEmpty) {
    MedAppt ticket = addTicket(3, "gone");
    EXPECT_TRUE(tell(ticket));
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened[0],
              WhatsApp::link("963944123456", "Hello Rana Khalil, your  result is ready at Al-Noor Clinic."));
}

TEST_F(ResultReadyTest, APhoneWithoutANumberIsToldAndNothingIsStored) {
    MedAppt ticket = addTicket(3, "lab");
    ticket.Phone = QStringLiteral("12");
    // The task is only started here, because it stays suspended until the alert is answered.
    // Running it to its end at this point would wait for an answer that comes on the next line.
    auto telling = std::make_unique<QCoro::Task<bool>>(result_ready::tellResultReady(nav->top(), ticket));
    EXPECT_EQ(answerAlert(), L::t(QStringLiteral("wa.cantOpen")));
    ASSERT_TRUE(waitFor([&] { return telling->isReady(); }));
    EXPECT_FALSE(run(std::move(*telling)));
    EXPECT_TRUE(catcher.opened.isEmpty());
    EXPECT_TRUE(run(ToldResults::ofToday()).isEmpty());
}

TEST_F(ResultReadyTest, TheToldSetIsTodaysOnlyOnceEachAndPerAccount) {
    const QString today = format::ymd(format::today());
    const QString yesterday = format::ymd(format::today().addDays(-1));
    // An entry from another day reads as empty, and the first add replaces it whole: "t-old" is
    // gone and only "t1" is stored under today.
    run(LocalStore::setJson("ui.told", toldEntry(yesterday, {"t-old"})));
    EXPECT_TRUE(run(ToldResults::ofToday()).isEmpty());
    run(ToldResults::add("t1"));
    EXPECT_EQ(*run(LocalStore::getJson("ui.told")), toldEntry(today, {"t1"}));
    run(ToldResults::add("t1"));
    // Adding appends without looking for the id, so the stored array holds "t1" twice. Reading
    // into a set is what makes it count once.
    EXPECT_EQ(*run(LocalStore::getJson("ui.told")), toldEntry(today, {"t1", "t1"}));
    EXPECT_EQ(run(ToldResults::ofToday()), QSet<QString>({"t1"}));
    // Items that are not strings count by their text.
    OJson mixed = toldEntry(today, {"t1"});
    mixed["ids"].push_back(42);
    run(LocalStore::setJson("ui.told", mixed));
    EXPECT_EQ(run(ToldResults::ofToday()), QSet<QString>({"t1", "42"}));
    // Another account on the same device keeps its own set.
    run(SignIn::leave());
    const SignInResult r = run(SignIn::online(cred("lina", "pw-lina")));
    ASSERT_EQ(r.outcome, SignInOutcome::ok);
    // The new account starts empty although "t1" was stored today under the other one, so the
    // entry cannot be shared by the device's accounts.
    EXPECT_TRUE(run(ToldResults::ofToday()).isEmpty());
    run(ToldResults::add("t2"));
    EXPECT_EQ(run(ToldResults::ofToday()), QSet<QString>({"t2"}));
}

TEST_F(ResultReadyTest, TheTicketScreenTellsThePatientRecordsNameAndPhoneAndRecordsNothing) {
    // The ticket keeps the name and phone it was made with; the record has changed since.
    const MedAppt ticket = addTicket(3, "lab");
    MedPatient renamed = patient;
    renamed.Name = QStringLiteral("Rana Haddad");
    renamed.Phone = QStringLiteral("0955 111 222");
    run(MedStore::save(renamed));
    // The renamed record and the result are both saved before the ticket is opened, so the screen
    // is built from the changed data.
    run(MedStore::addResult(ticket, QStringLiteral("Normal"), std::nullopt, {}));
    openTicket(ticket.Id);
    ASSERT_TRUE(has(QStringLiteral("tkWhatsApp")));
    tapKey(QStringLiteral("tkWhatsApp"));
    ASSERT_TRUE(waitFor([this] { return !catcher.opened.isEmpty(); }));
    ASSERT_EQ(catcher.opened.size(), 1);
    // The link uses the record's phone in international form: "0955 111 222" loses its spaces, and
    // 963 takes the place of the leading zero.
    EXPECT_EQ(catcher.opened[0],
              WhatsApp::link("963955111222",
                             "Hello Rana Haddad, your Laboratory result is ready at Al-Noor Clinic."));
    // A check that nothing was written could pass too early, so a late write gets a moment to show
    // itself.
    QTest::qWait(50);
    EXPECT_TRUE(run(ToldResults::ofToday()).isEmpty()) << "the quick home's told list is left alone";

    // A number that cannot be opened is told on the ticket screen, and still nothing is recorded.
    renamed.Phone = QStringLiteral("12");
    run(MedStore::save(renamed));
    // The screen is closed and opened again to make it load the phone saved just now.
    nav->pop();
    openTicket(ticket.Id);
    tapKey(QStringLiteral("tkWhatsApp"));
    EXPECT_EQ(answerAlert(), L::t(QStringLiteral("wa.cantOpen")));
    // The one link is from the first half of the test, so the refused number has opened nothing.
    EXPECT_EQ(catcher.opened.size(), 1);
    EXPECT_TRUE(run(ToldResults::ofToday()).isEmpty());
}

#include "result_ready_test.moc"
