/*
 * Shows a DuePage over a test database and inspects what it draws while loading, searching,
 * scrolling and changing language. A test writes its debtors before it makes the page, then turns
 * the event loop until `debtors()` holds a value, because the read ends only after the page is
 * shown. Widgets are found by object name: a debtor's card is "due-" plus the patient id, while
 * the total, the search field and the print button have fixed names.
 */
#include <gtest/gtest.h>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <future>

#include "core/text/format.h"
#include "data/med_store_fixture.h"
#include "nuv_ui/controls/busy_bar.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "ui/event_loop.h"
#include "ui/pages/dues/due_page.h"
#include "ui/pages/dues/due_rows.h"
#include "ui/pages/page_shots.h"

namespace {

class DuePageScreenTest : public MedStoreTest {
  protected:
    void SetUp() override {
        // The base fixture comes first because it provides `db` and `slug`. English is set for the
        // texts compared below, such as "Patient p1".
        MedStoreTest::SetUp();
        page_shots::useLanguage("en");
    }
    void owes(const QString& patient, long long fileNo, double price) {
        due_rows::owes(*db, slug, patient, "Patient " + patient, fileNo, price);
    }
    static QString textOf(QWidget* page, const QString& name) {
        auto* t = page->findChild<KitText*>(name);
        // A missing text gives "(none)", so the comparison fails with a readable value instead of
        // a null dereference.
        return t ? t->text() : QStringLiteral("(none)");
    }

    // Made before SetUp and gone after TearDown: the next suite finds the language this one found.
    page_shots::LanguageKept languageKept_;
};

}  // namespace

TEST_F(DuePageScreenTest, UntilTheListIsReadABarRunsAcrossTheMiddle) {
    owes("p1", 120, 100);
    // The database is kept busy until the picture is taken, so the page's read waits behind it.
    std::promise<void> release;
    // A shared_future can be copied into the lambda, which a plain future cannot.
    std::shared_future<void> released = release.get_future().share();
    QCoro::Task<> holding = db->wholeTransaction([released](SqliteConn&) { released.wait(); });
    DuePage page;
    page.resize(600, 800);
    page.show();
    ASSERT_FALSE(page.debtors().has_value());
    // The QPointer turns null when the bar is destroyed, which is how the end of this test sees
    // that it went.
    QPointer<BusyBar> bar = page.findChild<BusyBar*>();
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->_moving());
    EXPECT_EQ(bar->height(), 26);
    EXPECT_EQ(bar->width(), 600);
    const QWidget* header = page.findChild<QWidget*>(QStringLiteral("clinicHeader"));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->geometry().top(), 0) << "the header stays at the top";
    const int top = header->geometry().bottom() + 1;
    // The page is 800 high, so its last pixel row is 799. If the body began at 60, its middle
    // would be 429.5 and a centre of 429 or 430 would pass.
    EXPECT_NEAR(bar->mapTo(&page, bar->rect().center()).y(), (top + 799) / 2.0, 1)
        << "in the middle of the body";
    EXPECT_FALSE(pictures::save(page.grab().toImage(), QStringLiteral("pages"),
                                QStringLiteral("dues-loading"), L::lang())
                     .isEmpty());

    // The promise is fulfilled before the holding task is run. The other way round, the test would
    // wait for a transaction that cannot end.
    release.set_value();
    testing_support::run(std::move(holding));
    ASSERT_TRUE(ui_test::inEventLoop([] {}, [&] { return page.debtors().has_value(); }));
    ASSERT_TRUE(ui_test::inEventLoop([] {}, [&] { return bar.isNull(); })) << "the bar goes with the wait";
    EXPECT_TRUE(page.findChild<QWidget*>("due-p1"));
}

TEST_F(DuePageScreenTest, ASearchNarrowsTheRowsButNeverTheTotal) {
    owes("p1", 120, 100);
    owes("p2", 7, 70);
    DuePage page;
    page.resize(600, 800);
    page.show();
    ASSERT_TRUE(ui_test::inEventLoop([] {}, [&] { return page.debtors().has_value(); }));
    EXPECT_EQ(textOf(&page, "dueTotal"), "170");
    EXPECT_TRUE(page.findChild<QWidget*>("duePrint"));
    EXPECT_TRUE(page.findChild<QWidget*>("due-p1"));
    EXPECT_TRUE(page.findChild<QWidget*>("due-p2"));
    page_shots::save(&page, "dues");

    auto* search = page.findChild<Field*>("dueSearch");
    ASSERT_TRUE(search);
    // These are the Arabic-Indic digits for 120, the whole file number of p1. File 7 of p2 does
    // not match.
    search->setText(QString::fromUtf8("١٢٠"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(page.findChild<QWidget*>("due-p1"));
    EXPECT_FALSE(page.findChild<QWidget*>("due-p2"));

    // With no row found the print button goes too, but the total stays 100 + 70 = 170 because it
    // is summed over all debtors.
    search->setText("nobody");
    QCoreApplication::processEvents();
    EXPECT_TRUE(page.findChild<QWidget*>("dueNoMatch"));
    EXPECT_FALSE(page.findChild<QWidget*>("duePrint"));
    EXPECT_EQ(textOf(&page, "dueTotal"), "170");
    EXPECT_EQ(page.findChild<Field*>("dueSearch"), search);  // the field itself stays, with its text
}

TEST_F(DuePageScreenTest, NoDebtorsShowsOnlyTheSummary) {
    DuePage page;
    page.show();
    ASSERT_TRUE(ui_test::inEventLoop([] {}, [&] { return page.debtors().has_value(); }));
    EXPECT_EQ(textOf(&page, "dueTotal"), "0");
    // With nobody to look for or print, the search field and the print button are not made at all.
    EXPECT_FALSE(page.findChild<QWidget*>("dueSearch"));
    EXPECT_FALSE(page.findChild<QWidget*>("duePrint"));
}

TEST_F(DuePageScreenTest, ALongListDrawsItsCardsABatchAtATimeWhileTheSearchCoversEveryRow) {
    // Patient i owes i, so the total is 100 × 101 / 2 = 5,050, p100 heads the list and p1 ends it.
    for (int i = 1; i <= 100; ++i) owes(QStringLiteral("p%1").arg(i), i, i);
    DuePage page;
    page.resize(600, 800);
    page.show();
    ASSERT_TRUE(ui_test::inEventLoop([] {}, [&] { return page.debtors().has_value(); }));
    const auto cards = [&page] {
        int n = 0;
        // The hyphen matters: names such as "dueTotal" and "dueSearch" do not start with "due-"
        // and are not counted as cards.
        for (QWidget* w : page.findChildren<QWidget*>()) n += w->objectName().startsWith("due-") ? 1 : 0;
        return n;
    };
    EXPECT_GT(cards(), 0);
    EXPECT_LT(cards(), 100);
    EXPECT_TRUE(page.findChild<QWidget*>("due-p100"));  // the most owed comes first
    EXPECT_FALSE(page.findChild<QWidget*>("due-p1"));
    EXPECT_EQ(textOf(&page, "dueTotal"), "5,050");

    auto* search = page.findChild<Field*>("dueSearch");
    ASSERT_TRUE(search);
    // The name matches by a part of it. p1 had no card before this search, so finding it shows
    // that the search goes over the rows and not over the drawn cards.
    search->setText("Patient p1");
    QCoreApplication::processEvents();
    EXPECT_EQ(cards(), 12);  // p1, p10 … p19 and p100
    EXPECT_TRUE(page.findChild<QWidget*>("due-p1"));

    search->setText("");
    QCoreApplication::processEvents();
    QScrollArea* body = nullptr;
    // The list's scroll area is recognised by holding the search field, since the page may contain
    // others.
    for (auto* area : page.findChildren<QScrollArea*>())
        if (area->widget() && area->widget()->isAncestorOf(search)) body = area;
    ASSERT_TRUE(body);
    // Scrolled to its end a few times, the list reaches its last card; the view stays where it was
    // scrolled to while the list grows under it.
    for (int k = 0; k < 10 && cards() < 100; ++k) {
        // Layout requests are posted events. Delivering them now brings the scroll range up to
        // date with the cards added last, before its maximum is read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QScrollBar* bar = body->verticalScrollBar();
        // The old end is remembered because new cards raise the maximum. The bar must still stand
        // at this value afterwards and not follow the new end. The loop stops after ten rounds, so
        // a list that no longer grows fails the count below instead of hanging the test.
        const int end = bar->maximum();
        bar->setValue(end);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_EQ(bar->value(), end);
    }
    EXPECT_EQ(cards(), 100);
    EXPECT_TRUE(page.findChild<QWidget*>("due-p1"));
}

TEST_F(DuePageScreenTest, AKeystrokeKeepsTheCardsOfRowsStillFoundInTheNewOrder) {
    for (int i = 1; i <= 30; ++i) owes(QStringLiteral("p%1").arg(i), i, i);
    DuePage page;
    page.resize(600, 800);
    page.show();
    ASSERT_TRUE(ui_test::inEventLoop([] {}, [&] { return page.debtors().has_value(); }));
    // Largest first, p15 is the 16th of 30 rows and p10 the 21st. The checks below therefore need
    // a first batch of 16 to 20 cards; a change of the batch size outside that range breaks them.
    const QPointer<QWidget> kept = page.findChild<QWidget*>("due-p15");
    const QPointer<QWidget> dropped = page.findChild<QWidget*>("due-p30");
    ASSERT_TRUE(kept);
    ASSERT_TRUE(dropped);
    EXPECT_FALSE(page.findChild<QWidget*>("due-p10"));  // beyond the first cards

    auto* search = page.findChild<Field*>("dueSearch");
    ASSERT_TRUE(search);
    search->setText("Patient p1");
    QCoreApplication::processEvents();
    // The same pointer is expected, so the card must have been kept and not rebuilt under the same
    // name.
    EXPECT_EQ(page.findChild<QWidget*>("due-p15"), kept.data());
    EXPECT_TRUE(dropped.isNull()) << "a card no longer found is gone";
    // The cards stand in the order of the found rows: largest first, p19 down to p10, then p1.
    QStringList order;
    for (QWidget* w : page.findChildren<QWidget*>())
        if (w->objectName().startsWith("due-") && w->isVisible()) order << w->objectName();
    // The order of findChildren does not tell where the cards stand, and p15 is older than the
    // cards added by the search. Sorting by y gives the order a reader sees.
    std::sort(order.begin(), order.end(), [&page](const QString& a, const QString& b) {
        return page.findChild<QWidget*>(a)->y() < page.findChild<QWidget*>(b)->y();
    });
    QStringList expected;
    for (int i = 19; i >= 10; --i) expected << QStringLiteral("due-p%1").arg(i);
    expected << "due-p1";
    EXPECT_EQ(order, expected);
}

TEST_F(DuePageScreenTest, EachLanguageDrawsTheNameAtTheLinesStartAndTheAmountAtItsEnd) {
    owes("p1", 120, 1250);
    owes("p2", 0, 70);  // a file not yet on the server
    // Where the pixels of a colour fall across the card, from 0 at its left edge to 1 at its right.
    const auto across = [](QWidget* card, const QColor& colour) {
        const QImage shot = card->grab().toImage();
        double sum = 0;
        int n = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                const int off = std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                                std::abs(c.blue() - colour.blue());
                // The three channel differences together must stay under 40, so slightly blended
                // pixels at the edges of letters count as well.
                if (off < 40) {
                    sum += x;
                    ++n;
                }
            }
        }
        // The mean x is divided by the width: pixels at 100 and 150 in a shot 500 wide give 0.25.
        // No matching pixel gives -1, which the checks for at least 0 catch.
        return n > 0 ? sum / n / shot.width() : -1.0;
    };
    struct Case {
        const char* lang;
        bool rightToLeft;
    };
    for (const Case& c : {Case{"ar", true}, Case{"en", false}, Case{"fr", false}}) {
        SCOPED_TRACE(c.lang);
        // The language is set before the page is made, so each round builds its texts and
        // direction afresh.
        page_shots::useLanguage(c.lang);
        DuePage page;
        page.resize(600, 800);
        page.show();
        ASSERT_TRUE(ui_test::inEventLoop([] {}, [&] { return page.debtors().has_value(); }));
        page_shots::save(&page, "dues-list");
        auto* card = page.findChild<QWidget*>("due-p1");
        ASSERT_TRUE(card);
        // Amber pixels are taken as the amount and ink pixels as the name.
        const double amount = across(card, C::amber()), name = across(card, C::ink());
        ASSERT_GE(amount, 0) << "the amount shows";
        ASSERT_GE(name, 0) << "the name shows";
        // In Arabic the line starts at the right, so the amount falls in the left half and the
        // name in the right. English and French are the reverse.
        EXPECT_EQ(amount < 0.5, c.rightToLeft) << amount;
        EXPECT_EQ(name > 0.5, c.rightToLeft) << name;
    }
}
