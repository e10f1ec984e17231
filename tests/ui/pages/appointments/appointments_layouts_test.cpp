// The book page's layouts: the wide desk with its band and side panel from 1000 px, the narrow day
// list below it, the embedded desk queue, and what each offers with and without the book right.
#include <gtest/gtest.h>

#include <QDialog>
#include <QPointer>
#include <QTest>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/kit_text.h"
#include "ui/fields/date_names.h"
#include "ui/pages/appointments/appointments_page_fixture.h"
#include "ui/pages/appointments/appt_row.h"
#include "ui/pages/appointments/book_chip.h"
#include "ui/pages/appointments/desk_side_panel.h"
#include "ui/pages/book/book_day_grid.h"
#include "ui/parts/toast_bar.h"
#include "ui/quick/quick_targets.h"
#include "ui/quick/undo_appt.h"

namespace {

// Each test seeds the session and the store, opens the page at a chosen width, drives it by object
// name with `tap`, and calls `settleBook` so that loading and pending work end before anything is
// read. Checks then look at the widgets, at the page's own state (day, month, view, counters) or
// at the stored appointments. Clinic hours, doctors and rights are set before `openBook`, so the
// page is built from them.
class BookLayoutsTest : public AppointmentsPageTest {
  protected:
    // The texts of the KitTexts under `w`.
    static QStringList textsUnder(QWidget* w) {
        // A null `w` gives an empty list, so a missing widget shows up as a failed `contains`. The
        // search goes through all descendants and does not ask whether a text is visible.
        QStringList out;
        if (w)
            for (KitText* t : w->findChildren<KitText*>()) out << t->text();
        return out;
    }
    // Counts shown widgets by name prefix. `on` also finds hidden ones, so "how many rows are
    // shown" has to be asked here. The dash in a prefix matters: "apQueue-" matches the rows but
    // neither "apQueueCard" nor "apQueueSub-".
    int countNamed(const QString& prefix) const {
        int n = 0;
        for (QWidget* w : book->findChildren<QWidget*>())
            if (w->objectName().startsWith(prefix) && w->isVisibleTo(book)) ++n;
        return n;
    }
    static QDateTime todayAt(int h, int m) { return QDateTime(format::today().date(), QTime(h, m)); }
};

// Tests both sides of the limit on one page: 1000 is still wide, 999 is already narrow. The page
// is resized, not reopened, so it has to swap its layout while it is live.
TEST_F(BookLayoutsTest, TheDeskIsWideFrom1000PxAndNarrowBelow) {
    openBook(1000);
    EXPECT_TRUE(on(QStringLiteral("apWideDesk")));
    EXPECT_TRUE(on(QStringLiteral("apMonth")));
    EXPECT_FALSE(on(QStringLiteral("apNarrow")));
    nav_->resize(999, 800);
    settleBook();
    EXPECT_TRUE(on(QStringLiteral("apNarrow")));
    EXPECT_TRUE(on(QStringLiteral("apWeekStrip")));
    EXPECT_FALSE(on(QStringLiteral("apWideDesk")));
}

TEST_F(BookLayoutsTest, WithoutTheBookRightNothingOffersABooking) {
    // Open from 0 to 1440 minutes, so today's first free slot hardly depends on the hour of the
    // run, and tomorrow's free rows begin at 00:00, the row looked up below.
    clinicHours(0, 24);
    clinicDoctors({MedDoctorItem("sami", "Dr Sami", "")});
    const MedPatient p = addPatient(QStringLiteral("Rana"));
    const MedAppt booked = addAppt(p, 0, format::today().date().addDays(1).startOfDay().addSecs(9 * 3600));
    struct Case {
        long long rights;
        bool offers;
    };
    // As bits, -1 has every one set and 1 has the lowest, while 4 lacks that one. The first two
    // must offer booking and the last must not, although it is not zero.
    for (const Case c : {Case{-1, true}, Case{1, true}, Case{4, false}}) {
        bookRights(c.rights);
        openBook(1200);
        for (const char* key : {"apWalkIn", "apBook", "apFirstFree"})
            EXPECT_EQ(bool(on(QString::fromLatin1(key))), c.offers) << key << " " << c.rights;
        // The grid itself stays without the right, since the day may still be read. Only its
        // `canBook` flag follows the right.
        auto* grid = on<BookDayGrid>(QStringLiteral("apDayGrid"));
        ASSERT_TRUE(grid);
        EXPECT_EQ(grid->input().canBook, c.offers) << c.rights;
        closePage();
        // The same right is checked again in the narrow layout, on the day of the seeded booking,
        // so that one list holds both a free row and a row that could take an arrive chip.
        openBook(900);
        book->_pickDay(booked.StartAt.date());
        settleBook();
        EXPECT_EQ(bool(on(QStringLiteral("apFree-00:00"))), c.offers) << c.rights;
        EXPECT_EQ(bool(on(QStringLiteral("apArrive-") + booked.Id)), c.offers) << c.rights;
        EXPECT_EQ(bool(on(QStringLiteral("apBook"))), c.offers) << c.rights;
        closePage();
    }
}

// The day moves, counted from today: +1 in the day view, +8 after a week step, -6 after two week
// steps back, then 0 through the today button.
TEST_F(BookLayoutsTest, TheBandMovesByADayOrInTheWeekViewBySevenAndTodayIsOffTodayOnly) {
    openBook(1200);
    const QDate today = format::today().date();
    EXPECT_FALSE(on<Btn>(QStringLiteral("apToday"))->tappable());
    tap(QStringLiteral("apNext"));
    settleBook();
    EXPECT_EQ(book->day(), today.addDays(1));
    tap(QStringLiteral("apViewWeek"));
    settleBook();
    // The sums below only hold in the week view, so the test stops here if the switch failed.
    ASSERT_EQ(book->view(), 1);
    EXPECT_EQ(on<Btn>(QStringLiteral("apToday"))->label(), L::t(QStringLiteral("book.thisWeek")));
    tap(QStringLiteral("apNext"));
    settleBook();
    EXPECT_EQ(book->day(), today.addDays(8));
    // Two steps without settling in between: both must count, 8 - 14 = -6, even if the first one
    // is still loading its week.
    tap(QStringLiteral("apPrev"));
    tap(QStringLiteral("apPrev"));
    settleBook();
    EXPECT_EQ(book->day(), today.addDays(-6));
    EXPECT_EQ(book->view(), 1);
    ASSERT_TRUE(on<Btn>(QStringLiteral("apToday"))->tappable());
    tap(QStringLiteral("apToday"));
    settleBook();
    EXPECT_EQ(book->day(), today);
}

TEST_F(BookLayoutsTest, TargetChipsShowOneColumnInTheDayAndChooseTheWeekTarget) {
    clinicHours(9, 17);
    clinicDoctors({MedDoctorItem("sami", "Dr Sami", ""), MedDoctorItem("lina", "Dr Lina", "")});
    openBook(1200);
    // Chip names end in the target's key; here "d:" comes before the doctor's user name.
    tap(QStringLiteral("apCol-d:lina"));
    settleBook();
    auto* grid = on<BookDayGrid>(QStringLiteral("apDayGrid"));
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->input().targets.size(), 1);
    EXPECT_EQ(grid->input().targets[0].userName, "lina");
    EXPECT_TRUE(on<BookChip>(QStringLiteral("apCol-d:lina"))->selected());
    EXPECT_FALSE(on<BookChip>(QStringLiteral("apColAll"))->selected());
    // A second tap on the selected chip lifts the filter. The expected count comes from
    // `quickTargets` and not from the two doctors, because departments can be targets too.
    tap(QStringLiteral("apCol-d:lina"));
    settleBook();
    EXPECT_EQ(on<BookDayGrid>(QStringLiteral("apDayGrid"))->input().targets.size(),
              quick_ui::quickTargets(AppSession::med(), AppSession::userName()).size());
    tap(QStringLiteral("apViewWeek"));
    settleBook();
    // The week view shows one target at a time, so there is no chip for all of them, and a tap on
    // a chip chooses whose week is shown.
    EXPECT_FALSE(on(QStringLiteral("apColAll")));
    tap(QStringLiteral("apCol-d:lina"));
    settleBook();
    ASSERT_TRUE(book->_weekTarget());
    EXPECT_EQ(book->_weekTarget()->userName, "lina");
    EXPECT_TRUE(on(QStringLiteral("apWeekGrid")));
}

// Guards the reuse of the day grid: a page rebuild keeps the same object while day and columns are
// unchanged, and a change of either brings a new one.
TEST_F(BookLayoutsTest, TheDayGridIsBuiltOnlyWhenItsDayOrColumnsChange) {
    clinicHours(9, 17);
    clinicDoctors({MedDoctorItem("sami", "Dr Sami", ""), MedDoctorItem("lina", "Dr Lina", "")});
    const MedPatient p = addPatient(QStringLiteral("Rana"));
    const QDate tomorrow = format::today().date().addDays(1);
    addAppt(p, 0, QDateTime(tomorrow, QTime(10, 0)), std::nullopt, QStringLiteral("sami"));
    openBook(1200);
    // A QPointer becomes null when its grid is deleted. A raw pointer could by chance equal a new
    // grid allocated at the old address and spoil the comparisons below.
    QPointer<BookDayGrid> kept = on<BookDayGrid>(QStringLiteral("apDayGrid"));
    ASSERT_TRUE(kept);
    // A reload that finds the same day rebuilds the page around the very same grid, still shown.
    const int rebuilds = book->rebuilds();
    testing_support::run(book->_load());
    settleBook();
    // Proves that the reload did rebuild the page. Without this, an unchanged grid pointer could
    // just mean that nothing happened.
    EXPECT_GT(book->rebuilds(), rebuilds);
    EXPECT_EQ(on<BookDayGrid>(QStringLiteral("apDayGrid")), kept.data());
    EXPECT_TRUE(kept->isVisible());
    // Another day reads its own list into its own grid; other columns need another grid too.
    book->_pickDay(tomorrow);
    settleBook();
    ASSERT_TRUE(on<BookDayGrid>(QStringLiteral("apDayGrid")));
    EXPECT_NE(on<BookDayGrid>(QStringLiteral("apDayGrid")), kept.data());
    // From here on the comparison is against tomorrow's grid, so the column filter below has to
    // replace that one and not merely differ from today's.
    kept = on<BookDayGrid>(QStringLiteral("apDayGrid"));
    EXPECT_EQ(kept->input().day, tomorrow);
    EXPECT_EQ(kept->input().appts.size(), 1);
    EXPECT_EQ(kept->input().targets.size(),
              quick_ui::quickTargets(AppSession::med(), AppSession::userName()).size());
    tap(QStringLiteral("apCol-d:lina"));
    settleBook();
    ASSERT_TRUE(on<BookDayGrid>(QStringLiteral("apDayGrid")));
    EXPECT_NE(on<BookDayGrid>(QStringLiteral("apDayGrid")), kept.data());
    EXPECT_EQ(on<BookDayGrid>(QStringLiteral("apDayGrid"))->input().targets.size(), 1);
}

// Eight entries compete for six rows: the one with the doctor takes the first, the five earliest
// arrivals take the rest, and the last two waiting are left out. The line in the card still counts
// everyone, 1 with the doctor and 7 waiting.
TEST_F(BookLayoutsTest, TheQueueCardListsSixOfEightWithTheDoctorFirstAndCountsThemAll) {
    const MedPatient p = addPatient(QStringLiteral("Rana"));
    const QDateTime now = Clock::now();
    QStringList waiting;
    // Arrivals run from 600 seconds ago (i = 0) to 240 seconds ago (i = 6), so the order of
    // `waiting` is also the order of arrival. The patient with the doctor arrives last of all, at
    // `now`, and so can't come first by time alone.
    for (int i = 0; i < 7; ++i) waiting << addAppt(p, 1, now, now.addSecs(-600 + i * 60)).Id;
    const MedAppt with = addAppt(p, 2, now, now);
    openBook(1200);
    auto* card = on(QStringLiteral("apQueueCard"));
    ASSERT_TRUE(card);
    EXPECT_EQ(countNamed(QStringLiteral("apQueue-")), desk_side_panel::kQueueShown);
    EXPECT_TRUE(textsUnder(card).contains(L::f(QStringLiteral("book.queueLine"), {1, 7})));
    // With the doctor first, though the others arrived earlier; then the earliest arrivals.
    QWidget* first = on(QStringLiteral("apQueue-") + with.Id);
    ASSERT_TRUE(first);
    for (const QString& id : waiting.mid(0, 5)) {
        QWidget* row = on(QStringLiteral("apQueue-") + id);
        ASSERT_TRUE(row) << id.toStdString();
        // Positions are mapped into the card, because a widget's own `y` is relative to its direct
        // parent and rows under different parents could not be compared.
        EXPECT_LT(first->mapTo(card, QPoint()).y(), row->mapTo(card, QPoint()).y());
    }
    EXPECT_FALSE(on(QStringLiteral("apQueue-") + waiting.last()));
}

// Shown waits are held within 0 to 999 minutes: 1200 minutes reads as 999, and an arrival an hour
// ahead, which would be -60, reads as 0.
TEST_F(BookLayoutsTest, TheQueueShowsWaitsFromZeroTo999MinutesAndCallsInKeepingTheArrival) {
    const MedPatient p = addPatient(QStringLiteral("Rana"));
    const QDateTime now = Clock::now();
    const MedAppt long_ = addAppt(p, 1, now, now.addSecs(-1200 * 60));
    const MedAppt future = addAppt(p, 1, now, now.addSecs(3600));
    openBook(1200);
    EXPECT_TRUE(on<KitText>(QStringLiteral("apQueueSub-") + long_.Id)->text().endsWith("999 min"));
    EXPECT_TRUE(on<KitText>(QStringLiteral("apQueueSub-") + future.Id)->text().endsWith("0 min"));
    tap(QStringLiteral("apCall-") + long_.Id);
    settleBook();
    // The tap only starts the write, so the store is polled until status 2 arrives. The arrival is
    // then compared in whole seconds: calling in must not restamp it.
    EXPECT_TRUE(testing_support::waitUntil([&] { return stored(long_.Id).Status == 2; }));
    EXPECT_EQ(stored(long_.Id).ArrivedAt->toSecsSinceEpoch(), long_.ArrivedAt->toSecsSinceEpoch());
    EXPECT_TRUE(servedWithStatus(long_.Id, 2));
    settleBook();
    // Now with the doctor: a pill, no call chip.
    EXPECT_FALSE(on(QStringLiteral("apCall-") + long_.Id));
    EXPECT_TRUE(on(QStringLiteral("apQueue-") + long_.Id));
}

TEST_F(BookLayoutsTest, ACallInOfWhatAnotherDeviceMovedChangesNothing) {
    const MedPatient p = addPatient(QStringLiteral("Rana"));
    const QDateTime now = Clock::now();
    MedAppt waiting = addAppt(p, 1, now, now);
    openBook(1200);
    ASSERT_TRUE(on(QStringLiteral("apCall-") + waiting.Id));
    waiting.Status = 3;
    // Saved straight to the store, past the page, as a change from elsewhere would come in. The
    // write mark is taken after this save, so it isn't counted as one made by the call-in.
    testing_support::run(MedStore::saveAppt(waiting));
    const qint64 mark = apptWritesAfterSync();
    // The copy with status 1 stands for what the page showed before the change. Handing it to
    // `_call` directly keeps the test independent of whether the page has redrawn by then. The
    // stored status 3 has to win, with no write and no visit opened.
    MedAppt shown = waiting;
    shown.Status = 1;
    testing_support::run(book->_call(shown));
    EXPECT_EQ(stored(waiting.Id).Status, 3);
    EXPECT_EQ(apptWritesSince(mark), 0);
    EXPECT_TRUE(visitsOpened.isEmpty());
}

TEST_F(BookLayoutsTest, TheSidePanelShowsTheCalendarAloneOnAnotherDayAndItsArrowReachesJanuary) {
    openBook(1200);
    book->_pickDay(format::today().date().addDays(1));
    settleBook();
    EXPECT_TRUE(on(QStringLiteral("apMonth")));
    EXPECT_FALSE(on(QStringLiteral("apQueueCard")));
    EXPECT_FALSE(on(QStringLiteral("apFirstFree")));
    // December is picked so that the arrow has to cross the year. The shown month is held as its
    // first day and moves to 2027-01-01, while the picked day stays: paging the calendar doesn't
    // choose a day.
    book->_pickDay(QDate(2026, 12, 10));
    settleBook();
    tap(QStringLiteral("calNext"));
    settleBook();
    EXPECT_EQ(book->month(), QDate(2027, 1, 1));
    EXPECT_EQ(book->day(), QDate(2026, 12, 10));
    tap(QStringLiteral("calPrev"));
    settleBook();
    EXPECT_EQ(book->month(), QDate(2026, 12, 1));
}

// The day holds two of status 3, one of status 4 and one open booking. The label therefore counts
// done and no-show but doesn't mention cancelled, which would be zero. Closed rows are missing
// until the toggle is tapped, and the toggle then stays with a label for hiding them.
TEST_F(BookLayoutsTest, TheNarrowClosedToggleNamesOnlyTheStatusesThatOccur) {
    const MedPatient p = addPatient(QStringLiteral("Rana"));
    const QDate later = format::today().date().addDays(2);
    const MedAppt done = addAppt(p, 3, QDateTime(later, QTime(9, 0)));
    addAppt(p, 3, QDateTime(later, QTime(9, 20)));
    const MedAppt noShow = addAppt(p, 4, QDateTime(later, QTime(9, 40)));
    const MedAppt open = addAppt(p, 0, QDateTime(later, QTime(10, 0)));
    openBook(900);
    book->_pickDay(later);
    settleBook();
    EXPECT_EQ(on<Btn>(QStringLiteral("apShowDone"))->label(), "Before now · Done: 2 · No-show: 1 · Show");
    EXPECT_FALSE(on(QStringLiteral("apptRow-") + done.Id));
    tap(QStringLiteral("apShowDone"));
    settleBook();
    EXPECT_EQ(on<Btn>(QStringLiteral("apShowDone"))->label(), "Hide what's done");
    ASSERT_TRUE(on<ApptRow>(QStringLiteral("apptRow-") + noShow.Id));
    // Unfolded closed rows are told apart by fading: the no-show is drawn at 0.6 and the open
    // booking at full opacity.
    EXPECT_DOUBLE_EQ(on<ApptRow>(QStringLiteral("apptRow-") + noShow.Id)->opacity(), 0.6);
    EXPECT_DOUBLE_EQ(on<ApptRow>(QStringLiteral("apptRow-") + open.Id)->opacity(), 1.0);
}

TEST_F(BookLayoutsTest, APastDayListsItsClosedOnesWithoutToggleOrFreeRowsAndFadesThem) {
    clinicHours(9, 10);
    const MedPatient p = addPatient(QStringLiteral("Rana"));
    const QDate past = format::today().date().addDays(-3);
    const MedAppt cancelled = addAppt(p, 5, QDateTime(past, QTime(9, 0)));
    const MedAppt noShow = addAppt(p, 4, QDateTime(past, QTime(9, 20)));
    const MedAppt done = addAppt(p, 3, QDateTime(past, QTime(9, 40)));
    openBook(900);
    book->_pickDay(past);
    settleBook();
    EXPECT_FALSE(on(QStringLiteral("apShowDone")));
    // The hours set above cover all weekdays, so free rows aren't missing for want of opening
    // hours: a day gone by offers none.
    EXPECT_EQ(countNamed(QStringLiteral("apFree-")), 0);
    EXPECT_EQ(countNamed(QStringLiteral("apNow")), 0);
    for (const MedAppt& a : {cancelled, noShow})
        EXPECT_DOUBLE_EQ(on<ApptRow>(QStringLiteral("apptRow-") + a.Id)->opacity(), 0.6) << a.Status;
    EXPECT_TRUE(on(QStringLiteral("apPill-") + done.Id));
}

// From 9 to 10 on 20-minute slots gives 09:00, 09:20 and 09:40. All three are free for the same
// four doctors, so they fold into one row, and the time has to be asked before anything can be
// booked.
TEST_F(BookLayoutsTest, AFreeRunOfThreeSlotsAsksTheTimeFirstAndFourTargetsShowTwoAndTheRest) {
    clinicHours(9, 10);
    clinicDoctors({MedDoctorItem("sami", "Dr Sami", ""), MedDoctorItem("lina", "Dr Lina", ""),
                   MedDoctorItem("omar", "Dr Omar", ""), MedDoctorItem("hadi", "Dr Hadi", "")});
    MedEssentials med = AppSession::med();
    med.depts.clear();  // the four doctors are the only targets
    AppSession::setMed(med);
    openBook(900);
    // Five days ahead no slot has passed yet, whatever the hour of the run.
    book->_pickDay(format::today().date().addDays(5));
    settleBook();
    QWidget* run = on(QStringLiteral("apFree-09:00"));
    ASSERT_TRUE(run);
    EXPECT_EQ(countNamed(QStringLiteral("apFree-")), 1);
    // The range names the first and the last start time, not the closing time: 09:40 and not
    // 10:00.
    EXPECT_TRUE(textsUnder(run).contains("09:00–09:40"));
    EXPECT_TRUE(textsUnder(run).contains("Free: Dr Sami، Dr Lina +2"));
    tap(QStringLiteral("apFree-09:00"));
    QPointer<QDialog> sheet = dialog(QStringLiteral("actionSheet"));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowTitle(), "Which time?");
    // Items count from 0, so finding 2 but not 3 means exactly three times are offered.
    EXPECT_TRUE(sheet->findChild<QWidget*>(QStringLiteral("sheet-item-2")));
    EXPECT_FALSE(sheet->findChild<QWidget*>(QStringLiteral("sheet-item-3")));
    sheet->reject();
    settleBook();
    // The dialog may be deleted or only hidden after `reject`; the QPointer lets both pass.
    EXPECT_TRUE(!sheet || !sheet->isVisible());
    EXPECT_EQ(book->busy(), 0);  // dismissed: nothing booked, nothing waits
}

TEST_F(BookLayoutsTest, SeveralFreeDoctorsAtTheChosenTimeAreOfferedOnTheTargetSheet) {
    clinicHours(9, 10);
    clinicDoctors({MedDoctorItem("sami", "Dr Sami", ""), MedDoctorItem("lina", "Dr Lina", ""),
                   MedDoctorItem("hadi", "Dr Hadi", "")});
    MedEssentials med = AppSession::med();
    med.depts.clear();
    AppSession::setMed(med);
    const MedPatient p = addPatient(QStringLiteral("Rana"));
    // Lina is busy at 09:00, so the sheet offers the other two at that time.
    addAppt(p, 0, QDateTime(format::today().date().addDays(5), QTime(9, 0)), std::nullopt,
            QStringLiteral("lina"));
    openBook(900);
    book->_pickDay(format::today().date().addDays(5));
    settleBook();
    tap(QStringLiteral("apFree-09:00"));
    // Item 0 is the first time of the run, 09:00, the one at which Lina is taken. The second sheet
    // opens only after this answer.
    answer(dialog(QStringLiteral("actionSheet")), QStringLiteral("sheet-item-0"));
    QPointer<QDialog> sheet = dialog(QStringLiteral("targetSheet"));
    ASSERT_TRUE(sheet);
    QStringList offered;
    // Cards are numbered from 0 without gaps, so the first name not found ends the loop. The
    // labels are gathered in order, which checks the order of the doctors as well as who is
    // offered.
    for (int i = 0; auto* card = sheet->findChild<CoatCard*>(QStringLiteral("target-%1").arg(i)); ++i)
        offered << card->options().semanticLabel;
    EXPECT_EQ(offered, (QStringList{"Dr Sami", "Dr Hadi"}));
    sheet->reject();
    settleBook();
    EXPECT_EQ(book->busy(), 0);  // dismissed: nothing booked, nothing waits
}

// Two doctors fill one row of cards: the sheet ends under them, in every language.
TEST_F(BookLayoutsTest, TheTargetSheetIsAsTallAsItsCards) {
    clinicHours(9, 10);
    clinicDoctors({MedDoctorItem("sami", "Dr Sami", ""), MedDoctorItem("hadi", "Dr Hadi", "")});
    MedEssentials med = AppSession::med();
    med.depts.clear();
    AppSession::setMed(med);
    openBook(900);
    book->_pickDay(format::today().date().addDays(5));
    settleBook();
    for (const char* lang : {"en", "ar", "fr"}) {
        SCOPED_TRACE(lang);
        run(L::setLang(QString::fromLatin1(lang)));
        // The direction is set by hand along with the language, on the open page. Each round opens
        // the sheets afresh, so their texts and layout are built under the new settings.
        nav_->setLayoutDirection(QLatin1String(lang) == QLatin1String("ar") ? Qt::RightToLeft
                                                                            : Qt::LeftToRight);
        tap(QStringLiteral("apFree-09:00"));
        answer(dialog(QStringLiteral("actionSheet")), QStringLiteral("sheet-item-0"));
        QPointer<QDialog> sheet = dialog(QStringLiteral("targetSheet"));
        ASSERT_TRUE(sheet);
        // The layout has to run before sizes are read; until then heights and positions may not be
        // final.
        QCoreApplication::processEvents();
        auto* last = sheet->findChild<CoatCard*>(QStringLiteral("target-1"));
        ASSERT_NE(last, nullptr);
        // The space left under the second card, in the sheet's coordinates. With a sheet 300 high
        // and a card ending at 284 it is 16, which passes; a negative value would mean the card is
        // cut off.
        const int below = sheet->height() - (last->mapTo(sheet, QPoint()).y() + last->height());
        EXPECT_GE(below, 0);
        EXPECT_LE(below, 24);  // the sheet's own padding, no empty area
        EXPECT_FALSE(
            pictures::save(sheet->grab().toImage(), "pages", "target-sheet", QString::fromLatin1(lang))
                .isEmpty());
        sheet->reject();
        settleBook();
    }
    // The language belongs to the whole program and not to this page, so it goes back to English,
    // in which other tests compare their labels.
    run(L::setLang(QStringLiteral("en")));
    nav_->setLayoutDirection(Qt::LeftToRight);
}

TEST_F(BookLayoutsTest, TheNowMarkerStandsOnTodayOnly) {
    const MedPatient p = addPatient(QStringLiteral("Rana"));
    // One minute before midnight keeps this booking ahead of now for nearly any run. Tomorrow gets
    // a booking too, so the marker isn't missing there just because the list is empty.
    addAppt(p, 0, todayAt(23, 59));
    addAppt(p, 0, QDateTime(format::today().date().addDays(1), QTime(10, 0)));
    openBook(900);
    EXPECT_EQ(countNamed(QStringLiteral("apNow")), 1);
    book->_pickDay(format::today().date().addDays(1));
    settleBook();
    EXPECT_EQ(countNamed(QStringLiteral("apNow")), 0);
}

// The embedded queue differs from the narrow page: its label has no "Before now" part, and its
// button disappears once the closed rows are unfolded, so there is no folding back.
TEST_F(BookLayoutsTest, TheDeskQueueStepsOneDayAndFoldsTheClosedOnesBehindOneButton) {
    const MedPatient p = addPatient(QStringLiteral("Rana"));
    const QDate today = format::today().date();
    const MedAppt done = addAppt(p, 3, QDateTime(today, QTime(0, 10)));
    addAppt(p, 3, QDateTime(today, QTime(0, 20)));
    addAppt(p, 5, QDateTime(today, QTime(0, 30)));
    const MedAppt waiting = addAppt(p, 1, QDateTime(today, QTime(0, 40)), Clock::now());
    openBook(420, true);
    EXPECT_TRUE(on(QStringLiteral("apptRow-") + waiting.Id));
    EXPECT_FALSE(on(QStringLiteral("apptRow-") + done.Id));
    EXPECT_EQ(on<Btn>(QStringLiteral("apShowDone"))->label(), "Done: 2 · Cancelled: 1 · Show");
    tap(QStringLiteral("apShowDone"));
    settleBook();
    EXPECT_TRUE(on(QStringLiteral("apptRow-") + done.Id));
    EXPECT_FALSE(on(QStringLiteral("apShowDone")));
    tap(QStringLiteral("apNext"));
    settleBook();
    EXPECT_EQ(book->day(), today.addDays(1));
    // From tomorrow, two steps back lead to yesterday: 1 - 2 = -1. The arrows move by single days
    // here.
    tap(QStringLiteral("apPrev"));
    tap(QStringLiteral("apPrev"));
    settleBook();
    EXPECT_EQ(book->day(), today.addDays(-1));
}

// Follows one booking through all its steps: the first-free chip, the prompt for a name, the list
// of matches, the notice and its undo. Each dialog opens only when the one before is answered, so
// the order of the answers is fixed.
TEST_F(BookLayoutsTest, AFirstFreeBookingShowsItsNoticeAndItsUndoCancelsIt) {
    clinicHours(0, 24);
    clinicDoctors({MedDoctorItem("sami", "Dr Sami", "")});
    addPatient(QStringLiteral("Rana Haddad"));
    openBook(1200);
    ASSERT_TRUE(on(QStringLiteral("apFirst-d:sami")));
    tap(QStringLiteral("apFirst-d:sami"));
    QDialog* who = dialog(QStringLiteral("prompt"));
    ASSERT_TRUE(who);
    who->findChild<Field*>(QStringLiteral("prompt-field"))->setText(QStringLiteral("Rana"));
    answer(who, QStringLiteral("prompt-ok"));
    // "Rana" is only a search text; the first match in the list picks the patient, whose full name
    // the booking then carries.
    answer(dialog(QStringLiteral("actionSheet")), QStringLiteral("sheet-item-0"));
    settleBook();
    std::optional<MedAppt> made;
    for (const MedAppt& a : book->appts())
        if (a.PatientName == "Rana Haddad") made = a;
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Status, 0);
    EXPECT_EQ(made->DoctorUser, "sami");
    // Looked up from the window, because the notice isn't searched for inside the page. For the
    // same reason the undo button is clicked directly: `tap` only looks under `book`.
    QPointer<ToastBar> notice = nav_->window()->findChild<ToastBar*>(QStringLiteral("quickDone"));
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->title(), "Booked");
    EXPECT_EQ(notice->text(), format::joinDot({"Rana Haddad", dash::weekdayDayMonth(made->StartAt.date()),
                                               format::hm(made->StartAt), "Dr Sami"}));
    EXPECT_TRUE(notice->persistent());  // with Undo it stays until acted on
    EXPECT_FALSE(notice->timer()->isActive());
    shot(QStringLiteral("book-booked"));
    QWidget* undo = notice->findChild<QWidget*>(QStringLiteral("quickUndo"));
    ASSERT_TRUE(undo);
    QTest::mouseClick(undo, Qt::LeftButton, {}, undo->rect().center());
    // Undo keeps the appointment and sets it to status 5, cancelled. The notice then goes away by
    // itself, which the QPointer shows by turning null.
    EXPECT_TRUE(testing_support::waitUntil([&] { return stored(made->Id).Status == 5; }));
    settleBook();
    EXPECT_TRUE(servedWithStatus(made->Id, 5));
    EXPECT_TRUE(testing_support::waitUntil([&] { return !notice; }));
}

// Undo must not take back an appointment that has gone on to status 2, 3 or 4. The write count is
// checked as well as the status, since saving the same status again would leave the status check
// passing.
TEST_F(BookLayoutsTest, AnUndoAfterTheAppointmentMovedOnChangesNothing) {
    const MedPatient p = addPatient(QStringLiteral("Rana"));
    for (int status : {2, 3, 4}) {
        const MedAppt moved = addAppt(p, status, Clock::now());
        const qint64 mark = apptWritesAfterSync();
        testing_support::run(quick_flows::undoAppt(moved.Id));
        EXPECT_EQ(stored(moved.Id).Status, status);
        EXPECT_EQ(apptWritesSince(mark), 0) << status;
    }
    // An unknown id has nothing to compare; the call just has to come to an end.
    testing_support::run(quick_flows::undoAppt(QStringLiteral("no-such-id")));
}

TEST_F(BookLayoutsTest, TheArriveChipStampsTheArrivalAndAMovedBookingOnlyReloads) {
    const MedPatient p = addPatient(QStringLiteral("Rana"));
    const MedAppt booked = addAppt(p, 0, todayAt(23, 50));
    MedAppt gone = addAppt(p, 0, todayAt(23, 55));
    openBook(900);
    const QDateTime before = Clock::now();
    tap(QStringLiteral("apArrive-") + booked.Id);
    EXPECT_TRUE(testing_support::waitUntil([&] { return stored(booked.Id).Status == 1; }));
    settleBook();
    ASSERT_TRUE(stored(booked.Id).ArrivedAt);
    // One second of slack, so a stored time with less precision than `before` still passes.
    EXPECT_GE(*stored(booked.Id).ArrivedAt, before.addSecs(-1));
    EXPECT_TRUE(servedWithStatus(booked.Id, 1));
    // Now in the queue card, waiting.
    EXPECT_FALSE(on(QStringLiteral("apArrive-") + booked.Id));
    ASSERT_TRUE(on(QStringLiteral("apArrive-") + gone.Id));
    // Copied before the status changes, so it keeps the 0 that the page was showing. `_arrive`
    // gets this outdated copy while the store already says cancelled.
    const MedAppt shown = gone;
    gone.Status = 5;
    testing_support::run(MedStore::saveAppt(gone));
    const qint64 mark = apptWritesAfterSync();
    // Reloads set off by the save have to end before the reads are counted, or they could pass for
    // the reload that `_arrive` must cause.
    settleBook();
    const int reads = book->dayReads();
    testing_support::run(book->_arrive(shown));
    EXPECT_EQ(stored(gone.Id).Status, 5);
    EXPECT_EQ(apptWritesSince(mark), 0);
    EXPECT_GT(book->dayReads(), reads);
}

TEST_F(BookLayoutsTest, TheWideAndNarrowPagesInThreeLanguages) {
    clinicHours(8, 18);
    clinicDoctors({MedDoctorItem("sami", "Dr Sami", ""), MedDoctorItem("lina", "Dr Lina", "")});
    const MedPatient rana = addPatient(QStringLiteral("Rana Haddad"));
    const MedPatient omar = addPatient(QStringLiteral("Omar Saleh"));
    const QDateTime now = Clock::now();
    // Four different states fill the pictures: waiting for 25 minutes, with the doctor, booked for
    // an hour from now, and done three hours ago.
    addAppt(rana, 1, now, now.addSecs(-25 * 60), QStringLiteral("sami"));
    addAppt(omar, 2, now, now.addSecs(-40 * 60), QStringLiteral("lina"));
    addAppt(omar, 0, now.addSecs(3600), std::nullopt, QStringLiteral("sami"));
    addAppt(rana, 3, now.addSecs(-3 * 3600), std::nullopt, QStringLiteral("lina"));
    for (const char* lang : {"en", "ar", "fr"}) {
        // The language is set before the page is made, so its texts are built in it. `openBook`
        // makes a new navigator each time, hence the `closePage` before the next one.
        page_shots::useLanguage(QString::fromLatin1(lang));
        openBook(1280);
        shot(QStringLiteral("book-wide"));
        closePage();
        openBook(900);
        EXPECT_TRUE(on(QStringLiteral("apNarrow"))) << lang;
        shot(QStringLiteral("book-narrow"));
        closePage();
    }
}

}  // namespace
