/*
 * Runs the follow-ups page against a test database with the clock fixed at 10 March 2026, 10:00.
 * Tests store visits by their distance in days from that date, open the page and wait for its
 * rows, then compare rows, cards and tiles. The texts of the late pills and the grouping by date
 * are checked directly through static functions of the page, with no database rows needed.
 */
#include "ui/pages/followups/followups_page.h"

#include <gtest/gtest.h>
#include <QKeyEvent>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "data/med_store_fixture.h"
#include "nuv_ui/controls/kit_tap.h"
#include "ui/event_loop.h"
#include "ui/pages/page_shots.h"

using testing_support::run;

namespace {

const QDateTime kFuNow(QDate(2026, 3, 10), QTime(10, 0));

class FollowUpsPageTest : public MedStoreTest {
  protected:
    void SetUp() override {
        MedStoreTest::SetUp();
        // The source is set before a page is opened, so that lateness is counted from the fixed
        // day and not from the real one.
        Clock::setSource([] { return kFuNow; });
        page_shots::useLanguage("en");
    }
    void TearDown() override {
        // The clock source is shared by the whole program; left in place, the fixed time would
        // reach later tests.
        Clock::setSource({});
        MedStoreTest::TearDown();
    }
    // A visit of a patient of its own, seen 40 days ago, to come back `offset` days from today.
    void dueIn(const QString& id, int offset, const QString& phone = "0933111222") {
        const QString seen = format::iso(kFuNow.addDays(-40));
        insertRow(
            *db, "MedPatient",
            {{"Id", "p" + id}, {"Scope", slug}, {"Name", "Patient " + id}, {"Phone", phone}, {"FileNo", 7}});
        insertRow(*db, "MedVisit",
                  {{"Id", id},
                   {"Scope", slug},
                   {"PatientId", "p" + id},
                   {"DoctorName", "Dr Omar"},
                   {"VisitDate", seen},
                   {"CreatedAt", seen},
                   {"UpdatedAt", seen},
                   {"FollowUp", format::iso(QDateTime(kFuNow.date().addDays(offset), QTime(0, 0)))},
                   {"TemplateJson", "{}"},
                   {"DxJson", "[]"},
                   {"ChargesJson", "[]"},
                   {"Status", 1}});
    }
    static FollowUp rowDue(int offset) {
        FollowUp f;
        // Due times are midnight, while the fixed time is 10:00. Offset 0 must still count as
        // today, so the comparison goes by calendar day and not by hour.
        f.followUp = QDateTime(kFuNow.date().addDays(offset), QTime(0, 0));
        return f;
    }
    std::unique_ptr<FollowUpsPage> opened() {
        auto page = std::make_unique<FollowUpsPage>();
        page->resize(700, 900);
        page->show();
        // An ASSERT cannot be used in a function that returns a value. A timeout is reported here,
        // and the page is returned all the same.
        EXPECT_TRUE(ui_test::inEventLoop([] {}, [&] { return page->rows().has_value(); }));
        return page;
    }
    QStringList cards(FollowUpsPage& page) {
        QStringList out;
        for (QWidget* w : page.findChildren<QWidget*>())
            if (w->objectName().startsWith("fu-")) out << w->objectName();
        // Sorted by name, so comparisons tell which cards exist but not their order on the page.
        out.sort();
        return out;
    }

    // Made before SetUp and gone after TearDown: the next suite finds the language this one found.
    page_shots::LanguageKept languageKept_;
};

}  // namespace

TEST_F(FollowUpsPageTest, TheWindowRunsFrom30DaysLateToAWeekAhead) {
    // Adding 100 keeps the ids free of a minus sign: -31 becomes v69 and 8 becomes v108. These two
    // lie just outside the window, which runs from 8 February to 17 March.
    for (int offset : {-31, -30, -1, 0, 7, 8}) dueIn("v" + QString::number(offset + 100), offset);
    auto page = opened();
    QStringList visits;
    for (const FollowUp& r : *page->rows()) visits << r.visitId;
    // The order is by due date. By id as text, v100 would come before v70.
    EXPECT_EQ(visits, QStringList({"v70", "v99", "v100", "v107"}));
    EXPECT_EQ(FollowUpsPage::_pillText(page->rows()->first(), kFuNow.date()), "30 days late");
    page_shots::save(page.get(), "followups");
}

TEST_F(FollowUpsPageTest, LatePillsUseThePluralFormsOfEachLanguage) {
    struct Case {
        const char* lang;
        int days;
        const char* form;
    };
    // Arabic has separate forms for 1, 2, 5 and 12 days, while English and French use "many" for
    // 2.
    const Case cases[] = {{"ar", 1, "one"}, {"ar", 2, "two"},  {"ar", 5, "few"}, {"ar", 12, "many"},
                          {"en", 1, "one"}, {"en", 2, "many"}, {"fr", 2, "many"}};
    for (const Case& c : cases) {
        page_shots::useLanguage(c.lang);
        // The expected text is built from the same translations, so the test checks which form is
        // chosen and not its wording.
        const QString expected = L::fill(L::t(QStringLiteral("fu.late.") + c.form), {c.days});
        EXPECT_EQ(FollowUpsPage::_pillText(rowDue(-c.days), kFuNow.date()), expected) << c.lang << c.days;
    }
    page_shots::useLanguage("en");
    EXPECT_EQ(FollowUpsPage::_pillText(rowDue(0), kFuNow.date()), "Today");
    // The groups are 0 for late, 1 for today and 2 for later. The same numbers end the names of
    // the tiles and the headings.
    EXPECT_EQ(FollowUpsPage::_bucket(rowDue(-1), kFuNow.date()), 0);
    EXPECT_EQ(FollowUpsPage::_bucket(rowDue(0), kFuNow.date()), 1);
    EXPECT_EQ(FollowUpsPage::_bucket(rowDue(3), kFuNow.date()), 2);
}

TEST_F(FollowUpsPageTest, TilesFilterTheListAndASecondTapShowsItAll) {
    dueIn("late", -3);
    // A phone of one space must count as no phone.
    dueIn("today", 0, " ");
    dueIn("soon", 2);
    auto page = opened();
    EXPECT_EQ(cards(*page), QStringList({"fu-late", "fu-soon", "fu-today"}));
    EXPECT_TRUE(page->findChild<QWidget*>("fuHead-0"));
    auto tapTile = [&](int b) {
        auto* tile = page->findChild<KitTap*>("fuTile-" + QString::number(b));
        ASSERT_TRUE(tile);
        // The tile is worked by the space key; the press alone is enough to trigger it.
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
        QCoreApplication::sendEvent(tile, &space);
    };
    tapTile(0);
    EXPECT_EQ(cards(*page), QStringList({"fu-late"}));
    // A filtered list shows a single group, so its heading goes.
    EXPECT_FALSE(page->findChild<QWidget*>("fuHead-0"));
    tapTile(0);
    // -1 means that no filter is set.
    EXPECT_EQ(page->filter(), -1);
    EXPECT_EQ(cards(*page), QStringList({"fu-late", "fu-soon", "fu-today"}));
    EXPECT_TRUE(page->findChild<QWidget*>("fuHead-2"));
    // No phone: no reminder; the booking right still offers a booking.
    EXPECT_FALSE(page->findChild<QWidget*>("fuWa-today"));
    EXPECT_TRUE(page->findChild<QWidget*>("fuBook-today"));
    EXPECT_TRUE(page->findChild<QWidget*>("fuWa-late"));
}

TEST_F(FollowUpsPageTest, NothingDueShowsOnlyTheEmptyState) {
    // No visit is stored, so the read gives an empty list and the tiles are not made either.
    auto page = opened();
    EXPECT_TRUE(page->findChild<QWidget*>("fuEmpty"));
    EXPECT_FALSE(page->findChild<QWidget*>("fuTile-0"));
}
