// The diagnoses card of the visit editor: catalogue, free and frequent picks through the search
// page, the primary star, removing, and a view-only visit.
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "nuv_ui/controls/kit_text.h"
#include "ui/pages/visit/live_pick_page.h"
#include "ui/pages/visit/visit_catalogue_fixture.h"

// The helpers drive the real search page and then read the diagnoses back from the editor's visit,
// so the rules are tested through the screen and not by calling them directly.
class VisitDxTest : public VisitCatalogueUiTest {
  protected:
    // Opens the search from "addDx", types the query and taps the label at `row` (-1: the free entry).
    void pickDx(const QString& query, int row) {
        tapKey("addDx");
        auto* pick = qobject_cast<LivePickPage*>(nav->top());
        // The search page need not be on top right after the tap, so the cast is repeated until it
        // succeeds.
        ASSERT_TRUE(waitFor([&] { return (pick = qobject_cast<LivePickPage*>(nav->top())) != nullptr; }));
        typeInto(pick, "dxSearch", query);
        // Answers follow the typing with a delay. Only when the shown answer belongs to this query
        // do its row numbers mean what the caller expects.
        ASSERT_TRUE(waitFor([&] { return pick->shownQuery() == query; }));
        // The free entry is the last label: with four labels, -1 becomes row 3.
        const int at = row >= 0 ? row : pick->shownAnswer()->labels.size() - 1;
        tapKey(QStringLiteral("pickRow-") + QString::number(at));
        ASSERT_TRUE(waitFor([&] { return qobject_cast<VisitPage*>(nav->top()) != nullptr; }));
        QTest::qWait(20);
    }
    // One line for each diagnosis: a star if primary, then code, bar and text. Free text has no
    // code, so it reads "|sore back".
    QStringList shownDx(VisitPage* page) {
        QStringList out;
        for (const MedDx& d : page->visit().Dx) out << (d.IsPrimary ? "*" : "") + d.Code + "|" + d.Text;
        return out;
    }
};

TEST_F(VisitDxTest, PicksFromTheCatalogueAndFreeTextFollowThePrimaryAndDuplicateRules) {
    VisitPage* page = openVisit();
    const QString id = page->visit().Id;
    EXPECT_TRUE(find("dxNone"));
    // The first diagnosis of a visit becomes primary by itself.
    pickDx("I10", 0);
    ASSERT_EQ(page->visit().Dx.size(), 1);
    const QString code = page->visit().Dx[0].Code;
    EXPECT_TRUE(code.startsWith("I10")) << code.toStdString();
    EXPECT_TRUE(page->visit().Dx[0].IsPrimary);
    // A refused duplicate still returns to the editor; pickDx waits for that, and the list just
    // stays at one.
    pickDx("I10", 0);
    EXPECT_EQ(page->visit().Dx.size(), 1) << "the same code once";
    pickDx("sore back", -1);
    pickDx("sore back", -1);
    EXPECT_EQ(shownDx(page).mid(1), (QStringList{"|sore back", "|sore back"}))
        << "free text is never a duplicate";
    // Index 2 is the second "sore back". Starring it must also take the star from index 0, as
    // there is one primary at a time.
    tapKey("dxStar-2");
    QTest::qWait(20);
    EXPECT_EQ(shownDx(page).value(2), "*|sore back");
    EXPECT_FALSE(page->visit().Dx[0].IsPrimary);
    tapKey("dxRemove-2");
    QTest::qWait(20);
    EXPECT_TRUE(page->visit().Dx[0].IsPrimary) << "the first takes over";
    tapKey("fold-vitals");
    tapKey("fold-clinical");
    shots("diagnoses");
    auto* badge = page->findChild<FoldCard*>("foldCard-dx")->findChild<QWidget*>("fold-badge");
    ASSERT_TRUE(badge);
    // Closing needs no complaint once there is a diagnosis.
    tapKey("visitClose");
    ASSERT_TRUE(closed());
    const auto kept = stored(id);
    ASSERT_TRUE(kept);
    // Status 1 is a closed visit. Two diagnoses remain: the catalogue one and the first "sore
    // back".
    EXPECT_EQ(kept->Status, 1);
    EXPECT_EQ(kept->Dx.size(), 2);
}

TEST_F(VisitDxTest, FrequentDiagnosesAreQuickChoicesAddedOnce) {
    // Gives the frequent list something to count: a closed visit with a diagnosis in free text,
    // under the name of the signed-in user.
    storeVisit([](MedVisit& v) {
        v.Status = 1;
        v.Dx = {MedDx{"", "Tension headache", true}};
        v.DoctorUser = AppSession::userName();
    });
    VisitPage* page = openVisit();
    ASSERT_TRUE(waitFor([&] { return !page->frequentDx().isEmpty(); })) << "counted after the first frame";
    tapKey("addDx");
    ASSERT_TRUE(find("pickTop"));
    auto* tile = find("pickTop")->findChild<QWidget*>("quick-0");
    ASSERT_TRUE(tile);
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    ASSERT_TRUE(waitFor([&] { return page->visit().Dx.size() == 1; }));
    EXPECT_EQ(shownDx(page), QStringList{"*|Tension headache"});
    tapKey("addDx");
    ASSERT_TRUE(find("pickTop"));
    // Looked up again, because the tile from the first search belongs to a page that has closed.
    // Unlike typed free text, a frequent choice with a text already in the list is not added
    // twice.
    tile = find("pickTop")->findChild<QWidget*>("quick-0");
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    ASSERT_TRUE(waitFor([&] { return qobject_cast<VisitPage*>(nav->top()) != nullptr; }));
    EXPECT_EQ(page->visit().Dx.size(), 1);
}

TEST_F(VisitDxTest, AViewOnlyVisitShowsStarsWithoutChanging) {
    const MedVisit v = storeVisit([](MedVisit& v) {
        v.Status = 2;
        v.Reason = v.CancelReason = "double";
        v.Dx = {MedDx{"I10", "Hypertension", true}, MedDx{"E11", "Diabetes", false}};
    });
    VisitPage* page = openVisit(v.Id);
    EXPECT_TRUE(find("dxStar-1"));
    EXPECT_FALSE(page->findChild<QWidget*>("dxRemove-0"));
    EXPECT_FALSE(page->findChild<QWidget*>("addDx"));
    // The star is shown but must not react: "I10" stays primary after the tap.
    tapKey("dxStar-1");
    QTest::qWait(20);
    EXPECT_TRUE(page->visit().Dx[0].IsPrimary);
    EXPECT_EQ(textOf("dxText-0"), "I10  Hypertension");
}

TEST_F(VisitDxTest, APickerLeavesTheEditorWhereTheDoctorWas) {
    VisitPage* page = openVisit();
    auto* area = page->findChild<QScrollArea*>();
    ASSERT_TRUE(area);
    // The diagnoses card near the top of the view, as a doctor scrolls to it.
    QWidget* card = page->findChild<FoldCard*>("foldCard-dx");
    // The card's position is measured within the scrolled content, so it does not depend on the
    // current scroll. Stopping 40 pixels short leaves the card 40 pixels below the top edge: a
    // card at 600 gives a scroll value of 560.
    const int at = card->mapTo(area->widget(), QPoint()).y() - 40;
    // Far enough down that an editor jumping back to the top after a pick could not pass
    // unnoticed.
    ASSERT_GT(at, 200);
    area->verticalScrollBar()->setValue(at);
    // A scroll bar clamps values beyond its range, so this proves that the page was long enough to
    // reach the position.
    ASSERT_EQ(area->verticalScrollBar()->value(), at);
    for (const char* query : {"sore back", "cough"}) {
        SCOPED_TRACE(query);
        pickDx(query, -1);
        QCoreApplication::processEvents();
        // Area and card are looked up afresh after each pick, so the check still holds if the
        // editor rebuilt its widgets.
        area = page->findChild<QScrollArea*>();
        ASSERT_TRUE(area);
        EXPECT_EQ(area->verticalScrollBar()->value(), at);
        // The card the doctor was in is still where it was.
        card = page->findChild<FoldCard*>("foldCard-dx");
        // An equal scroll value is not enough: content growing above the card would push it down,
        // and the distance of 40 would change.
        EXPECT_EQ(card->mapTo(area->widget(), QPoint()).y() - area->verticalScrollBar()->value(), 40);
    }
    EXPECT_EQ(page->visit().Dx.size(), 2);
    shots("dx-picked-in-place");
}
