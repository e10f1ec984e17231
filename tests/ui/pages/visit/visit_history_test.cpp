// The patient's earlier record in the visit editor: a side panel from 1100 wide, a header button
// and a page of its own below that, none for personal access, and an earlier visit opened from
// either on top of the screen.
#include <QComboBox>
#include <QTest>

#include "nuv_ui/controls/picker.h"
#include "ui/pages/visit/visit_fixture.h"
#include "ui/pages/visit/visit_history_panel.h"
#include "ui/patient_history/patient_history.h"

// Each test opens the stored draft, sets a window width and then looks for one of two widgets: the
// visitHistory button or the visitHistoryPanel. Both ways in lead to rows named hist- plus a visit
// id, so the same helpers check and tap the panel and the separate page. SetUp has to store both
// visits before a page opens, because the checks go by their ids. A tapped row puts the earlier
// visit on the navigator above the page it was tapped in, and popping it must uncover that same
// page.
class VisitHistoryTest : public VisitUiTest {
  protected:
    // An earlier closed visit and the draft being written.
    void SetUp() override {
        VisitUiTest::SetUp();
        earlier = storeVisit([](MedVisit& v) {
            v.VisitDate = QDateTime(QDate(2026, 5, 2), QTime(9, 30));
            v.Status = 1;
            v.Complaint = QStringLiteral("Sore throat");
        });
        current = storeVisit([](MedVisit& v) { v.Complaint = QStringLiteral("Cough again"); });
    }
    // The visit page on top of the navigator, or null.
    VisitPage* topVisit() { return qobject_cast<VisitPage*>(nav->top()); }
    // Waits up to 5 seconds for the earlier visit's row and only then looks for the current one,
    // since a list not yet filled would lack both rows and prove nothing.
    bool listsEarlierOnly(QWidget* root) {
        const bool listed = testing_support::waitUntil(
            [&] { return root->findChild<QWidget*>(QStringLiteral("hist-") + earlier.Id) != nullptr; }, 5000);
        return listed && !root->findChild<QWidget*>(QStringLiteral("hist-") + current.Id);
    }
    // A missing row fails the test, but the ASSERT returns from this helper only and the caller
    // goes on.
    void tapVisitIn(QWidget* root, const QString& id) {
        auto* box = root->findChild<QWidget*>(QStringLiteral("hist-") + id);
        ASSERT_TRUE(box);
        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        QCoreApplication::processEvents();
    }

    MedVisit earlier, current;
};

TEST_F(VisitHistoryTest, TheRecordIsASidePanelFrom1100WideAndAHeaderButtonBelow) {
    struct Case {
        const char* name;
        QString access;
        int width;
        bool button, panel;
    };
    // 1099 and 1100 stand on the two sides of the switch. Personal access is tried at both, as
    // neither the button nor the panel may appear there.
    const Case cases[] = {
        {"narrow", "full", 599, true, false},
        {"just below wide", "full", 1099, true, false},
        {"wide", "full", 1100, false, true},
        {"personal, narrow", "personal", 1099, false, false},
        {"personal, wide", "personal", 1100, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        essentials([&](MedEssentials& m) { m.access = c.access; });
        window.resize(c.width, 900);
        VisitPage* page = openVisit(current.Id);
        QTest::qWait(30);
        EXPECT_EQ(shown("visitHistory"), c.button);
        EXPECT_EQ(shown("visitHistoryPanel"), c.panel);
        if (c.panel) {
            auto* panel = page->findChild<VisitHistoryPanel*>("visitHistoryPanel");
            ASSERT_TRUE(panel);
            EXPECT_EQ(panel->width(), VisitHistoryPanel::kWidth);
            // The panel's left edge in page coordinates plus its width must equal the page width,
            // so no gap is left beside it.
            EXPECT_EQ(panel->mapTo(page, QPoint()).x() + panel->width(), page->width()) << "at the end side";
            EXPECT_TRUE(listsEarlierOnly(panel));
        }
        // Each case pops its page, so the next one opens afresh with its own access and width.
        nav->pop();
        QCoreApplication::processEvents();
    }
}

TEST_F(VisitHistoryTest, TheWidePanelIsReadOnceAndFollowsTheWidth) {
    window.resize(1100, 900);
    VisitPage* page = openVisit(current.Id);
    auto* history = page->findChild<PatientHistory*>();
    ASSERT_TRUE(history);
    ASSERT_TRUE(listsEarlierOnly(history));
    tapKey("fold-vitals");
    typeInto(page, "complaint", "Cough and fever");
    // The template picker is not made until its card is opened.
    tapKey("fold-when");
    auto* tpl = find<Picker>("visitTemplate");
    ASSERT_TRUE(tpl);
    tpl->combo()->setCurrentIndex(1);
    // Qt sends activated only for a choice made by the user, so after setCurrentIndex the test has
    // to emit it itself.
    emit tpl->combo()->activated(1);  // another template: the cards are drawn again
    ASSERT_TRUE(waitFor([this] { return find("tpl-gums") != nullptr; }));
    EXPECT_EQ(page->findChild<PatientHistory*>(), history) << "the same panel, not read again";
    shots("history-wide");
    window.resize(1099, 900);
    ASSERT_TRUE(waitFor([this] { return shown("visitHistory"); }));
    // Below 1100 the panel is gone, so the history pointer must not be used from here on; later
    // steps look the panel up again.
    EXPECT_FALSE(page->findChild<PatientHistory*>());
    window.resize(1280, 900);
    ASSERT_TRUE(waitFor([this] { return shown("visitHistoryPanel"); }));
    EXPECT_FALSE(shown("visitHistory"));
    EXPECT_EQ(page->form().complaint, "Cough and fever") << "the form survives the layouts";

    // An earlier visit from the panel opens on top; closing it comes back to this one.
    tapVisitIn(page->findChild<PatientHistory*>(), earlier.Id);
    ASSERT_TRUE(waitFor([this] { return topVisit() && topVisit()->visit().Id == earlier.Id; }));
    EXPECT_NE(topVisit(), page);
    nav->pop();
    ASSERT_TRUE(waitFor([this, page] { return nav->top() == page; }));
}

TEST_F(VisitHistoryTest, TheHeaderButtonOpensTheRecordWhoseVisitsOpenOnTop) {
    window.resize(720, 900);
    VisitPage* page = openVisit(current.Id);
    tapKey("visitHistory");
    ASSERT_TRUE(waitFor([this] { return nav->top()->objectName() == "visitHistoryPage"; }));
    QWidget* record = nav->top();
    EXPECT_EQ(textOf("header-title"), "Earlier record");
    ASSERT_TRUE(listsEarlierOnly(record));
    shots("history-page");
    tapVisitIn(record, earlier.Id);
    ASSERT_TRUE(waitFor([this] { return topVisit() && topVisit()->visit().Id == earlier.Id; }));
    EXPECT_EQ(topVisit()->visit().Complaint, "Sore throat");
    nav->pop();
    // Compared by pointer: the record page has to be the one left behind, not a new one.
    ASSERT_TRUE(waitFor([this, record] { return nav->top() == record; })) << "back to the record";
    nav->pop();
    ASSERT_TRUE(waitFor([this, page] { return nav->top() == page; }));
}
