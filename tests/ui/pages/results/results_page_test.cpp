/*
 * Checks the results inbox from its small rules up to the whole page: the pills drawn from a
 * result's lab values, the time and day labels, and the order of the entries on screen. The
 * fixture stops the clock, sets English and one department, and writes rows straight into the
 * store. A page is then created and loads those rows through the event loop, so rows come first
 * and nothing is read before items() has a value. The last test also goes back to the store to see
 * that marking as read was saved.
 */
#include "ui/pages/results/results_page.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

#include "core/env/clock.h"
#include "core/text/format.h"
#include "data/med_store_fixture.h"
#include "nuv_ui/controls/kit_tap.h"
#include "ui/event_loop.h"
#include "ui/pages/page_shots.h"

using testing_support::run;

namespace {

// A fixed moment keeps the day groups the same whenever the tests run. At ten in the morning, a
// result from a few minutes ago still falls on the same day.
const QDateTime kInboxPageNow(QDate(2026, 3, 10), QTime(10, 0));

class ResultsPageTest : public MedStoreTest {
  protected:
    void SetUp() override {
        MedStoreTest::SetUp();
        Clock::setSource([] { return kInboxPageNow; });
        page_shots::useLanguage("en");
        med().depts = {MedDeptItem{"lab", "Laboratory", "", 1}};
        applyMed();
        run(ResultsInbox::markSeen({"seeded"}));  // not the device's first run
    }
    void TearDown() override {
        Clock::setSource({});
        MedStoreTest::TearDown();
    }
    // One id gives all the linked rows: "r1" makes appointment "tr1" and patient "pr1". The page
    // names its entries after the appointment, which is why the tests look for "inbox-tr1".
    void result(const QString& id, const QDateTime& at, const QString& lab) {
        insertRow(*db, "MedAppt",
                  {{"Id", "t" + id},
                   {"Scope", slug},
                   {"PatientId", "p" + id},
                   {"PatientName", "Patient " + id},
                   {"DeptId", "lab"},
                   {"StartAt", format::iso(at)},
                   {"ChargesJson", "[]"}});
        insertRow(*db, "MedResult",
                  {{"Id", id},
                   {"Scope", slug},
                   {"ApptId", "t" + id},
                   {"PatientId", "p" + id},
                   {"DeptId", "lab"},
                   {"Text", "Report of " + id + "\nsecond line"},
                   {"CreatedBy", "sara"},
                   {"CreatedByName", "Sara"},
                   {"Lab", lab},
                   {"CreatedAt", format::iso(at)}});
    }
    static InboxItem withLab(const QString& lab) {
        InboxItem item;
        item.result.Lab = lab;
        return item;
    }
    QStringList order(ResultsPage& page) {
        QStringList out;
        // The order is that of the widget tree, not of positions on the screen. It matches what
        // the user sees as long as the page creates its entries from top to bottom.
        for (QWidget* w : page.findChildren<QWidget*>()) {
            const QString n = w->objectName();
            if (n.startsWith("inbox-") || n.startsWith("inboxHead-")) out << n;
        }
        return out;
    }

    // Made before SetUp and gone after TearDown: the next suite finds the language this one found.
    page_shots::LanguageKept languageKept_;
};

// Seven values, six of them flagged: C has an empty flag and must not be counted among the
// findings.
const char* kSixFlags =
    R"({"v":[{"n":"A","v":"1","f":"H"},{"n":"B","v":"2","f":"LL"},{"n":"C","v":"3","f":""},)"
    R"({"n":"D","ne":"Dee","v":"4","f":"L"},{"n":"E","v":"5","f":"LL"},{"n":"F","v":"6","f":"A"},)"
    R"({"n":"G","v":"7","f":"H"}],"note":""})";

}  // namespace

TEST_F(ResultsPageTest, PillsPutCriticalValuesFirstAndCountTheRest) {
    // The two LL values, B and E, come first, then A and D in sheet order. Four pills are the
    // limit, so of the six flagged values F and G are left over and become "+2".
    const QList<InboxPill> six = ResultsPage::_pills(withLab(kSixFlags));
    QStringList texts;
    QList<InboxPill::Kind> kinds;
    for (const InboxPill& p : six) {
        texts << p.text;
        kinds << p.kind;
    }
    // These are the Unicode marks that open and close a left-to-right isolate. They keep name,
    // value and arrow in that order even inside right-to-left text.
    const QChar in(0x2066), out(0x2069);
    EXPECT_EQ(texts, QStringList({in + QString("B 2 ↓↓") + out, in + QString("E 5 ↓↓") + out,
                                  in + QString("A 1 ↑") + out, in + QString("Dee 4 ↓") + out, "+2"}));
    // The kind tells how serious a value is, not its direction: A is above its range and D below,
    // yet both are "high". Only the arrow tells them apart.
    EXPECT_EQ(kinds,
              QList<InboxPill::Kind>({InboxPill::Kind::critical, InboxPill::Kind::critical,
                                      InboxPill::Kind::high, InboxPill::Kind::high, InboxPill::Kind::plain}));
    const QList<InboxPill> normal =
        ResultsPage::_pills(withLab(R"({"v":[{"n":"A","v":"1","f":""}],"note":""})"));
    ASSERT_EQ(normal.size(), 1);
    EXPECT_EQ(normal[0].text, "All values in range");
    EXPECT_TRUE(ResultsPage::_pills(withLab("")).isEmpty());
    EXPECT_TRUE(ResultsPage::_pills(withLab("not a sheet")).isEmpty());
}

TEST_F(ResultsPageTest, TimesAndDayLabels) {
    const QDate today = kInboxPageNow.date();
    EXPECT_EQ(ResultsPage::hmOrDay(QDateTime(today, QTime(9, 5)), today), "09:05");
    EXPECT_EQ(ResultsPage::hmOrDay(QDateTime(today.addDays(-1), QTime(9, 5)), today), "Mar 9 09:05");
    EXPECT_EQ(ResultsPage::dayLabel(today, today), "Today");
    EXPECT_EQ(ResultsPage::dayLabel(today.addDays(-1), today), "Yesterday");
    EXPECT_EQ(ResultsPage::dayLabel(today.addDays(-2), today), "Older");
}

TEST_F(ResultsPageTest, CriticalFirstThenByDayAndMarkingAllReadEmptiesIt) {
    // r2 holds LL values and so leads the list with no day heading, ahead of everything else. r1,
    // r3 and r4 follow under Today, Yesterday and Older.
    result("r1", kInboxPageNow.addSecs(-600), R"({"v":[{"n":"A","v":"1","f":"H"}],"note":""})");
    result("r2", kInboxPageNow.addSecs(-300), kSixFlags);
    result("r3", kInboxPageNow.addDays(-1), "");
    result("r4", kInboxPageNow.addDays(-5), "");
    ResultsPage page;
    page.resize(700, 900);
    page.show();
    ASSERT_TRUE(ui_test::inEventLoop([] {}, [&] { return page.items().has_value(); }));
    EXPECT_EQ(order(page), QStringList({"inbox-tr2", "inboxHead-Today", "inbox-tr1", "inboxHead-Yesterday",
                                        "inbox-tr3", "inboxHead-Older", "inbox-tr4"}));
    page_shots::save(&page, "results");
    auto* markAll = page.findChild<KitTap*>("inboxAllSeen");
    ASSERT_TRUE(markAll);
    // The key is sent straight to the control, so the test needs no focus and also shows that the
    // button works from the keyboard.
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QCoreApplication::sendEvent(markAll, &space);
    ASSERT_TRUE(
        ui_test::inEventLoop([] {}, [&] { return page.findChild<QWidget*>("inboxEmpty") != nullptr; }));
    EXPECT_TRUE(run(ResultsInbox::unseen()).isEmpty());
}
