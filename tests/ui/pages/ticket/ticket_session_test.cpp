// The quick session layout: when it replaces the normal body, Start, the phrases, Done needing text,
// and the normal layout once the result is saved.
#include <gtest/gtest.h>

#include "nuv_ui/controls/btn.h"
#include "sync/catalogues/lab_store.h"
#include "ui/pages/ticket/ticket_fixture.h"
#include "ui/used/used_picker.h"

namespace {

// Runs each test with quick mode on, above what the shared ticket fixture prepares. Tests that
// need other essentials or the full mode change them before opening the ticket.
class TicketSessionTest : public TicketUiTest {
  protected:
    void SetUp() override {
        TicketUiTest::SetUp();
        run(QuickMode::set(true));
    }
    // False means either that the button is absent or that it is disabled, so a test that must
    // tell these apart also checks that the key is present. The search starts at the top page, so
    // the ticket has to be the page on top.
    bool doneEnabled() {
        auto* done = nav->top()->findChild<Btn*>(QStringLiteral("tkSessionDone"));
        return done && done->isEnabled();
    }
};

}  // namespace

TEST_F(TicketSessionTest, TheLayoutShowsOnlyInQuickModeForAWorkableOpenTicketWithoutResult) {
    struct Case {
        const char* what;
        int status;
        std::function<void()> before;
        bool session;
    };
    // The first two rows are the plain cases that get the session layout. The later ones change
    // the status or, through before, the mode or the essentials, and each of them must lose it.
    const QList<Case> cases{
        {"booked", 0, [] {}, true},
        {"waiting", 1, [] {}, true},
        {"no-show", 4, [] {}, false},
        {"cancelled", 5, [] {}, false},
        {"full mode", 1, [] { run(QuickMode::set(false)); }, false},
        {"onboarding clinic", 1, [] { essentials([](MedEssentials& m) { m.clinic.state = 1; }); }, false},
        {"reception", 1, [] { essentials([](MedEssentials& m) { m.access = QStringLiteral("personal"); }); },
         false},
    };
    for (const Case& c : cases) {
        // before() may change the essentials for the whole session, so they are kept here and put
        // back once the page is closed. Otherwise one row's clinic state or access would decide
        // the rows after it.
        const MedEssentials kept = AppSession::med();
        c.before();
        const MedAppt a = addTicket(c.status);
        openTicket(a.Id);
        EXPECT_EQ(has(QStringLiteral("tkSessionDone")), c.session) << c.what;
        EXPECT_EQ(has(QStringLiteral("tkHead")), c.session) << c.what;
        nav->pop();
        QCoreApplication::processEvents();
        AppSession::setMed(kept);
        // The full mode row switches quick mode off. Left off, the rows after it would show no
        // session layout whatever their own condition did.
        if (!QuickMode::on()) run(QuickMode::set(true));
    }
    // A ticket that has a result is worked in the normal layout.
    const MedAppt answered = addTicket(2);
    // Status 2 alone still gets the session layout, as the tests below rely on, so here it is the
    // stored result that makes the difference.
    run(MedStore::addResult(answered, QStringLiteral("Done earlier"), std::nullopt, {}));
    openTicket(answered.Id);
    EXPECT_FALSE(has(QStringLiteral("tkSessionDone")));
    EXPECT_TRUE(has(QStringLiteral("tkHeadCard")));
}

TEST_F(TicketSessionTest, StartCallsTheTicketIn) {
    const MedAppt a = addTicket(1);
    TicketPage* page = openTicket(a.Id);
    tapKey(QStringLiteral("tkStart"));
    ASSERT_TRUE(showsStatus(page, 2));
    // The page may show the new status on its own, so the stored ticket is read too.
    EXPECT_EQ(stored(a.Id)->Status, 2);
    EXPECT_FALSE(has(QStringLiteral("tkStart")));
}

TEST_F(TicketSessionTest, DoneNeedsTextAndPhrasesAddLines) {
    // Two results of the same two lines hold four lines in all, yet two phrases are expected: each
    // line is a phrase of its own and a repeated one is listed once.
    for (int i = 0; i < 2; ++i) {
        const MedAppt earlier = addTicket(3);
        run(MedStore::addResult(earlier, QStringLiteral("Film quality good\nNo fracture seen"), std::nullopt,
                                {}));
    }
    const MedAppt a = addTicket(2, "lab", {charge(0, "Chest film", 1, 40)});
    TicketPage* page = openTicket(a.Id);
    ASSERT_EQ(page->phrases().size(), 2);
    EXPECT_FALSE(doneEnabled());
    // Spaces alone do not count as text, so Done stays disabled until a real character is typed.
    typeInto(nav->top(), QStringLiteral("tkSessionText"), QStringLiteral("   "));
    EXPECT_FALSE(doneEnabled());
    typeInto(nav->top(), QStringLiteral("tkSessionText"), QStringLiteral("x"));
    EXPECT_TRUE(doneEnabled());
    // Emptied first, so that the text compared next comes from the phrases alone: the second
    // starts a new line, and the first has no blank line before it.
    typeInto(nav->top(), QStringLiteral("tkSessionText"), QString());
    tapKey(QStringLiteral("tkPhrase-0"));
    tapKey(QStringLiteral("tkPhrase-1"));
    EXPECT_EQ(page->sessionText(), page->phrases()[0] + "\n" + page->phrases()[1]);
    EXPECT_TRUE(doneEnabled());
    EXPECT_TRUE(has(QStringLiteral("tkService-0")));
    EXPECT_TRUE(has(QStringLiteral("tkAccount")));
    shots(QStringLiteral("ticket-session"));

    tapKey(QStringLiteral("tkSessionDone"));
    ASSERT_TRUE(showsStatus(page, 3));
    ASSERT_TRUE(waitFor([page] { return page->results().size() == 1; }));
    EXPECT_EQ(page->results()[0].Text, page->phrases()[0] + "\n" + page->phrases()[1]);
    // The ticket has its result: the normal layout again.
    EXPECT_FALSE(has(QStringLiteral("tkSessionDone")));
    EXPECT_TRUE(has(QStringLiteral("fold-result")));
}

TEST_F(TicketSessionTest, AServiceLinkedToLabTestsLeavesDoneToTheLabSheet) {
    // The link between services and lab tests comes from the lab catalogue, so it is loaded first.
    // The check that service 2 has tests keeps the case from passing on an unlinked service.
    run(LabStore::ensure());
    ASSERT_FALSE(LabStore::forServices({2}).isEmpty());
    const MedAppt a = addTicket(2, "lab", {charge(2, "Blood count", 1, 40)});
    openTicket(a.Id);
    EXPECT_FALSE(has(QStringLiteral("tkSessionText")));
    EXPECT_TRUE(has(QStringLiteral("tkAddResult")));
    EXPECT_TRUE(has(QStringLiteral("tkSessionDone")));
    EXPECT_FALSE(doneEnabled());
}

TEST_F(TicketSessionTest, MaterialsPickedInTheSessionGoWithTheResultAboveBuildSixteen) {
    const MedAppt plain = addTicket(2);
    openTicket(plain.Id);
    // With the build the fixture sets, the session offers no materials. This page is closed before
    // the build is raised, so the next ticket is opened under the new value.
    EXPECT_FALSE(has(QStringLiteral("tkUsed")));
    nav->pop();
    QCoreApplication::processEvents();

    essentials([](MedEssentials& m) { m.serverBuild = 17; });
    const MedAppt a = addTicket(2);
    TicketPage* page = openTicket(a.Id);
    auto* picker = find<UsedPicker>(QStringLiteral("tkUsedPicker"));
    ASSERT_NE(picker, nullptr);
    // The material is added straight through the picker's own method, without going through its
    // search or list.
    picker->_add(QStringLiteral("Gauze"));
    QCoreApplication::processEvents();
    typeInto(nav->top(), QStringLiteral("tkSessionText"), QStringLiteral("Wound dressed"));
    tapKey(QStringLiteral("tkSessionDone"));
    // The result can be in the list while the page is still at work, so both are awaited before
    // the materials are read back.
    ASSERT_TRUE(waitFor([page] { return page->results().size() == 1 && !page->busy(); }));
    const QList<UsedItem> used = UsedItem::parse(page->results()[0].Used);
    ASSERT_EQ(used.size(), 1);
    EXPECT_EQ(used[0].name, "Gauze");
    EXPECT_TRUE(has(QStringLiteral("tkResultUsed-0")));
}
