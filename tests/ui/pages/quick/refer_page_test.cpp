// The quick referral page against the stand-in's clinic (a "gen" clinical department, a "lab"
// service department, the doctor sami): department, services and doctor choices, who receives the
// result, the ticket it saves and the confirmation whose Undo cancels it.
#include <gtest/gtest.h>

#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/picker.h"
#include "ui/pages/quick/refer_page.h"
#include "ui/pages/ticket/ticket_fixture.h"
#include "ui/parts/toast_bar.h"
#include "ui/quick/quick_refer.h"

namespace {

// Each test sets the clinic up with essentials(), opens the page with openRefer(), taps widgets by
// their object names and ends with send(), which reads the saved ticket back from the store.
// openRefer() leaves the running push in `pushing`, and send() takes the page's result out of it,
// so send() works only after openRefer() and once for each opening.
class ReferPageTest : public TicketUiTest {
  protected:
    // Makes the user no doctor, so that the result receiver is asked.
    static void notADoctor(MedEssentials& m) { m.doctor.isDoctor = false; }
    // `dept` is passed twice, once alone and once as a list of one entry, so a doctor made here
    // belongs to a single department.
    static MedDoctorItem doctor(const QString& user, const QString& name, const QString& dept = "gen") {
        return MedDoctorItem(user, name, {}, {}, 2, dept, QStringList{dept});
    }
    ReferPage* openRefer() {
        result.reset();
        auto* page = new ReferPage(patient);
        // The push finishes only when the page closes with its result, so the task is kept for
        // send() instead of being awaited here; waiting now would block before the test could tap
        // anything.
        pushing = std::make_unique<QCoro::Task<QVariant>>(nav->push(page));
        QCoreApplication::processEvents();
        QTest::qWait(30);
        return page;
    }
    bool sendEnabled() {
        QCoreApplication::processEvents();
        // processEvents() leaves objects marked by deleteLater() alive, so they are flushed
        // explicitly; otherwise findChild could return a send button that the page has already
        // replaced.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* b = nav->top()->findChild<Btn*>("refSend");
        return b && b->isEnabled();
    }
    void tap(const QString& key) {
        // Flushed before the tap so that the key cannot find a widget about to be deleted, and
        // again after it so that the next has() sees only what the tap left on the page.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        tapKey(key);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Sends and returns the saved ticket, read back from the store.
    std::optional<MedAppt> send() {
        tap("refSend");
        // An empty return stands for a page that did not finish in time or that finished without a
        // ticket; the tests therefore assert the optional before they read it.
        if (!waitFor([this] { return pushing && pushing->isReady(); })) return std::nullopt;
        const QVariant v = run(std::move(*pushing));
        pushing.reset();
        if (!v.canConvert<MedAppt>()) return std::nullopt;
        // Only the Id is taken from the page's answer. The ticket itself comes from the store, so
        // the checks cover what was saved and not what the page held in memory.
        return stored(v.value<MedAppt>().Id);
    }
    std::optional<MedAppt> result;
};

}  // namespace

TEST_F(ReferPageTest, AServiceDepartmentsCountsBecomeOneChargeLineEach) {
    essentials(notADoctor);
    ReferPage* page = openRefer();
    EXPECT_FALSE(page->chosen());
    EXPECT_FALSE(sendEnabled());
    tap("refDept-Laboratory");
    ASSERT_TRUE(page->chosen());
    EXPECT_TRUE(has("refDeptChip-Laboratory"));
    EXPECT_TRUE(has("refAll"));
    EXPECT_TRUE(sendEnabled()) << "a service department needs no service";
    for (int i = 0; i < 3; ++i) tap("refSrv-2");
    tap("feeMinus-2");
    // Three taps on the service add one each and the minus takes one away: 3 - 1 = 2. The total of
    // 80 below is therefore two at 40.
    EXPECT_EQ(page->counts().value(2), 2);
    EXPECT_EQ(textOf("refCount"), "Services: 2");
    EXPECT_EQ(textOf("refTotal"), "80");
    // The one clinic doctor receives the result when nothing else says otherwise.
    EXPECT_EQ(page->resultTo(), 1);
    picture(QStringLiteral("refer-services"));
    const std::optional<MedAppt> t = send();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->DeptId, "lab");
    EXPECT_EQ(t->Status, 1);
    EXPECT_EQ(t->Kind, "procedure");
    EXPECT_TRUE(t->DoctorUser.isEmpty());
    // The department's ticket names no treating doctor; the receiver of the result travels in
    // ForDoctor instead, so the two fields must not be mixed up.
    EXPECT_EQ(t->ForDoctor, "sami");
    // Two of the same service make one charge line with Qty 2, not two lines.
    ASSERT_EQ(t->Charges.size(), 1);
    EXPECT_EQ(t->Charges[0].Qty, 2);
    EXPECT_EQ(t->Charges[0].SrvId, 2);
    EXPECT_EQ(t->ArrivedAt, t->StartAt);
}

TEST_F(ReferPageTest, AnotherDepartmentClearsThePicksAndAllServicesShowsEveryOne) {
    essentials(notADoctor);
    ReferPage* page = openRefer();
    tap("refDept-Laboratory");
    tap("refSrv-2");
    tap("refAll");
    EXPECT_TRUE(has("refSrv-1"));
    EXPECT_FALSE(has("refAll"));
    // The round trip through the other department matters: the picks must be gone on leaving the
    // laboratory and must not come back on returning to it.
    tap("refDeptChip-General clinic");
    EXPECT_TRUE(page->counts().isEmpty());
    EXPECT_FALSE(has("refSrv-2"));
    tap("refDeptChip-Laboratory");
    EXPECT_TRUE(page->counts().isEmpty());
    EXPECT_FALSE(has("refSrv-1")) << "the all-services switch went with the change";
}

TEST_F(ReferPageTest, AClinicalDepartmentsDoctorFollowsTheRules) {
    struct Case {
        const char* what;
        bool userIsDoctor;
        QList<MedDoctorItem> doctors;
        // Whether the page offers doctor squares. They are expected only when there is a real
        // choice: several doctors, none of them the user.
        bool grid;
        const char* pick;  // the doctor square tapped, if any
        // The doctor expected on the saved ticket; empty when the department has none.
        const char* doctor;
    };
    // The signed-in user is omar, so the second case picks him without asking. In the last case
    // sami belongs to the laboratory only, which leaves the clinic with no doctor, and the ticket
    // can still be sent.
    const QList<Case> cases{
        {"two doctors, the user neither",
         false,
         {doctor("sami", "Dr. Sami"), doctor("lina", "")},
         true,
         "lina",
         "lina"},
        {"the user among two",
         true,
         {doctor("lina", "Dr. Lina"), doctor("omar", "Dr. Omar")},
         false,
         nullptr,
         "omar"},
        {"one doctor", false, {doctor("sami", "Dr. Sami")}, false, nullptr, "sami"},
        {"no doctor", false, {doctor("sami", "Dr. Sami", "lab")}, false, nullptr, ""},
    };
    for (const Case& c : cases) {
        essentials([&](MedEssentials& m) {
            m.doctor.isDoctor = c.userIsDoctor;
            m.doctors = c.doctors;
        });
        openRefer();
        tap("refDept-General clinic");
        EXPECT_EQ(has("refDoc-lina") || has("refDoc-sami"), c.grid) << c.what;
        if (c.pick) {
            // While squares are shown and none is tapped, the ticket cannot be sent; in the other
            // cases the department alone is enough.
            EXPECT_FALSE(sendEnabled()) << c.what;
            tap(QStringLiteral("refDoc-") + c.pick);
        }
        EXPECT_TRUE(sendEnabled()) << c.what;
        // Sending also closes the page, so the next case starts with a new one.
        const std::optional<MedAppt> t = send();
        ASSERT_TRUE(t) << c.what;
        EXPECT_EQ(t->DoctorUser, c.doctor) << c.what;
        EXPECT_EQ(t->Kind, "exam") << c.what;
        EXPECT_TRUE(t->Charges.isEmpty()) << c.what;
        EXPECT_TRUE(t->ForDoctor.isEmpty()) << c.what;
    }
}

TEST_F(ReferPageTest, TheResultGoesToTheUserOrTheUsualDoctorOrNobody) {
    // The user is a doctor: no receiver row, the result is his.
    openRefer();
    tap("refDept-Laboratory");
    EXPECT_FALSE(has("refFor"));
    std::optional<MedAppt> t = send();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->ForDoctor, "omar");
    // A usual doctor who is not among the clinic's two: nobody, until chosen.
    essentials([](MedEssentials& m) {
        m.doctor.isDoctor = false;
        m.doctors = {doctor("sami", "Dr. Sami"), doctor("lina", "Dr. Lina")};
    });
    // The usual doctor comes from the patient's earlier tickets. This one names rami, who is not
    // in the list of doctors set above, so he cannot be offered as the receiver.
    MedAppt earlier = addTicket(3, "gen");
    earlier.DoctorUser = "rami";
    run(MedStore::saveAppt(earlier));
    ReferPage* page = openRefer();
    // Gives the page time to look up the earlier ticket; checked at once, 0 might only mean that
    // the lookup had not finished.
    QTest::qWait(100);
    EXPECT_EQ(page->resultTo(), 0);
    tap("refDept-Laboratory");
    EXPECT_TRUE(has("refFor"));
    t = send();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->ForDoctor, "");
}

TEST_F(ReferPageTest, ALoneDepartmentIsChosenAtOnce) {
    // The last department is the laboratory, as the id checked below confirms.
    essentials([](MedEssentials& m) { m.depts = {m.depts.last()}; });
    ReferPage* page = openRefer();
    ASSERT_TRUE(page->chosen());
    EXPECT_EQ(page->chosen()->id, "lab");
    EXPECT_TRUE(has("refDeptChip-Laboratory"));
    EXPECT_FALSE(has("refDept-Laboratory"));
}

TEST_F(ReferPageTest, TheConfirmationNamesTheDepartmentAndItsUndoCancelsTheWaitingTicket) {
    // Two blood counts at 40 give the "Services: 2" and the 80 in the bar's text: the count adds
    // up quantities, not charge lines.
    MedAppt a = addTicket(1, "lab", {charge(2, "Blood count", 2, 40)});
    quick_refer::referDone(nav->top(), a);
    auto* bar = window.findChild<ToastBar*>("quickDone");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->title(), "Sent to Laboratory");
    EXPECT_EQ(bar->text(), "Rana Khalil · Services: 2 · 80");
    tapIn(bar, "quickUndo");
    // The cancelled status, 5, reaches the store some time after the tap, so it is polled for.
    ASSERT_TRUE(waitFor([&] { return stored(a.Id)->Status == 5; }));
    // Without charges the text is the patient's name alone, with no count or total of zero after
    // it.
    MedAppt plain = addTicket(1, "lab");
    quick_refer::referDone(nav->top(), plain);
    bar = window.findChild<ToastBar*>("quickDone");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), "Rana Khalil");
}
