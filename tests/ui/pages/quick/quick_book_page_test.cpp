// The quick booking page: the range and the past, taken and free slots, the kind and the target,
// a booking and a second one in a taken slot, the day off, the column widths, and the first free
// slot of today.
#include <gtest/gtest.h>
#include <QScrollArea>
#include <QScrollBar>

#include "core/text/format.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/kept_scroll_bar.h"
#include "ui/pages/page_shots.h"
#include "ui/pages/quick/quick_book_cell.h"
#include "ui/pages/quick/quick_book_page.h"
#include "ui/quick/quick_desk_fixture.h"

namespace {

// Drives a booking grid of 20-minute slots as a user would: a test stores appointments, opens the
// page for a picked patient or name, presses cells found by object name, and reads back the stored
// result. The fixture's clock stands at 10:35 unless a test moves it, and the expected slots
// follow from that. Free cells are named by date and time, taken ones by date and slot number,
// counted from 0 at 09:00. The task kept in closing ends when the page closes and carries its
// result, so a test that opens several pages settles each task before opening the next.
class QuickBookTest : public QuickDeskTest {
  protected:
    // Pushing the page gives a task that stays unfinished while the page is open, so it is stored
    // and not awaited here. The wait for loaded() comes before any lookup, because the cells
    // depend on the appointments the page has fetched.
    QuickBookPage* openBook(QuickPick pick) {
        closing =
            std::make_unique<QCoro::Task<QVariant>>(dialogs::push(root, new QuickBookPage(std::move(pick))));
        QuickBookPage* page = topPage<QuickBookPage>();
        EXPECT_TRUE(testing_support::waitUntil([page] { return page->loaded(); }));
        QCoreApplication::processEvents();
        return page;
    }
    // The date part of the cells' object names, so day(1) is tomorrow's column.
    static QString day(int days = 0) { return format::ymd(QDate::currentDate().addDays(days)); }
    std::unique_ptr<QCoro::Task<QVariant>> closing;
};

}  // namespace

TEST_F(QuickBookTest, TheGridStartsAtTheSlotOfNowWithThePastGreyAndTakenSlotsNamed) {
    const MedPatient rana = addPatient(QStringLiteral("Rana Haddad"));
    addAppt(rana, 0, todayAt(10, 10, 1), {}, QStringLiteral("sami"));  // tomorrow 10:10: the 10:00 slot
    addAppt(rana, 0, todayAt(18, 0, 1), {}, QStringLiteral("sami"));   // after closing: no slot
    addAppt(rana, 0, todayAt(10, 0), {}, QStringLiteral("sami"));      // before the range
    // Three bookings at 11:00 share one slot, number 6: two hours after 09:00 at 20 minutes each.
    // The doctor is written in capitals to show that the match ignores letter case.
    for (const QString& name : {QStringLiteral("Huda Saleh"), QStringLiteral("Omar"), QStringLiteral("Sara")})
        addAppt(addPatient(name), 4, todayAt(11, 0), {}, QStringLiteral("SAMI"));
    QuickBookPage* page = openBook(QuickPick{rana, {}, {}});
    // At 10:35 the running slot is the one from 10:20, four slots after 09:00. It opens the range
    // but can no longer be booked, so the first free cell is 10:40.
    EXPECT_EQ(page->rangeStart(), todayAt(10, 20));
    EXPECT_EQ(page->_t()->userName, "sami");
    EXPECT_FALSE(holds(QStringLiteral("qkSlot-") + day() + QStringLiteral("-10:20")));  // past
    EXPECT_TRUE(onTop(QStringLiteral("qkSlot-") + day() + QStringLiteral("-10:40")));
    auto* taken = onTop<QuickBookCell>(QStringLiteral("qkTaken-") + day(1) + QStringLiteral("-3"));
    ASSERT_TRUE(taken);
    // The cell is narrow and shows the first name alone; the sheet has the full names. Slot 3
    // covers 10:00 to 10:20, so a booking at 10:10 falls in it.
    EXPECT_EQ(taken->name(), "Rana");
    auto* three = onTop<QuickBookCell>(QStringLiteral("qkTaken-") + day() + QStringLiteral("-6"));
    ASSERT_TRUE(three);
    // The first name of the first booking, then how many more share the slot: three bookings give
    // +2.
    EXPECT_EQ(three->name(), "Huda +2");
    // Its sheet names all three; dismissing it changes nothing.
    press(three);
    QDialog* sheet = dialog(QStringLiteral("actionSheet"));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowTitle(),
              L::f("qk.slotTaken", {QStringLiteral("11:00"), QStringLiteral("Huda Saleh، Omar، Sara")}));
    sheet->reject();
    // Dismissing the sheet lets the page's pending work go on a little later, so the test waits
    // for booking() to turn false.
    EXPECT_TRUE(testing_support::waitUntil([&] { return nav_->top() == page && !page->booking(); }));
    // Counting the taken cells of tomorrow, not just finding the one at slot 3, is what shows that
    // the 18:00 entry got no cell anywhere in the column.
    int takenTomorrow = 0;
    for (QuickBookCell* c : page->findChildren<QuickBookCell*>())
        if (c->objectName().startsWith(QStringLiteral("qkTaken-") + day(1))) ++takenTomorrow;
    EXPECT_EQ(takenTomorrow, 1);  // 18:00 after a 17:00 close takes none
    // Scrolled so that the slot before now (10:00) is at the top.
    EXPECT_TRUE(
        testing_support::waitUntil([&] { return page->grid()->verticalScrollBar()->value() == 3 * 52; }));
    // A day off is grey over its whole column.
    EXPECT_TRUE(onTop(QStringLiteral("qkDayOff-") + day(2)));
    // The heading carries its own dayOff property, checked on a working day as well so that a flag
    // set on all columns would fail.
    EXPECT_TRUE(onTop(QStringLiteral("qkHead-") + day(2))->property("dayOff").toBool());
    EXPECT_FALSE(onTop(QStringLiteral("qkHead-") + day(1))->property("dayOff").toBool());
    page_shots::save(nav_, QStringLiteral("quick-book"));
}

TEST_F(QuickBookTest, TheKindFollowsThePatientsHistoryAndABookingClosesThePage) {
    const MedPatient fresh = addPatient(QStringLiteral("Rana Haddad"), QStringLiteral("0944"));
    const MedPatient seen = addPatient(QStringLiteral("Huda Saleh"));
    // A finished visit to the same doctor three days ago is the history that turns the suggested
    // kind into a follow-up.
    addAppt(seen, 3, todayAt(9, 0, -3), {}, QStringLiteral("sami"));
    struct Case {
        QuickPick pick;
        const char* kind;
    };
    // The third pick has a name and a phone but no patient file, hence no history to look at, and
    // starts as an exam.
    const Case cases[] = {{QuickPick{fresh, {}, {}}, "exam"},
                          {QuickPick{seen, {}, {}}, "followup"},
                          {QuickPick{std::nullopt, QStringLiteral("Sara"), QStringLiteral("0933")}, "exam"}};
    for (const Case& c : cases) {
        QuickBookPage* page = openBook(c.pick);
        EXPECT_EQ(page->kind(), c.kind)
            << (c.pick.patient ? c.pick.patient->Name : c.pick.name).toStdString();
        // Popping the page ends its task, and settling it here keeps an open task from being
        // replaced by the next openBook().
        nav_->pop();
        ui_test::settle(std::move(*closing));
    }
    QuickBookPage* page = openBook(QuickPick{fresh, {}, {}});
    // The fresh patient starts with exam, so this press proves that a choice by hand overrides the
    // suggestion and reaches the stored booking.
    press(onTop(QStringLiteral("qkKind-followup")));
    EXPECT_EQ(page->kind(), "followup");
    // The slot is tomorrow's because 09:20 has already passed today. One press books it and closes
    // the page, with no further question.
    press(onTop(QStringLiteral("qkSlot-") + day(1) + QStringLiteral("-09:20")));
    const std::optional<QVariant> result = ui_test::settle(std::move(*closing));
    ASSERT_TRUE(result);
    // The page's result is a plain QVariant; bookedOf() gives the appointment in it, or nothing if
    // none was made.
    const std::optional<MedAppt> made = QuickBookPage::bookedOf(*result);
    ASSERT_TRUE(made);
    // The checks use the stored entry, looked up by id, and not the copy the page returned.
    const MedAppt a = stored(made->Id);
    EXPECT_EQ(a.PatientId, fresh.Id);
    EXPECT_EQ(a.Phone, "0944");
    EXPECT_EQ(a.DoctorUser, "sami");
    EXPECT_EQ(a.DoctorName, "Dr. Sami Haddad");
    EXPECT_EQ(a.StartAt, todayAt(9, 20, 1));
    // The length is that of one slot.
    EXPECT_EQ(a.DurationMin, 20);
    EXPECT_EQ(a.Kind, "followup");
    EXPECT_EQ(a.Status, 0);
    EXPECT_TRUE(servedWithStatus(a.Id, 0));
}

TEST_F(QuickBookTest, ADepartmentBooksAProcedureWithNoDoctorAndATakenSlotCanBeSharedOnPurpose) {
    const MedPatient rana = addPatient(QStringLiteral("Rana Haddad"));
    addAppt(std::nullopt, 0, todayAt(9, 0, 1), {}, {}, QStringLiteral("lab"));
    QuickBookPage* page = openBook(QuickPick{rana, {}, {}});
    // The targets are the doctor and then the lab, so qkDoc-1 below picks the department.
    ASSERT_EQ(page->targets().size(), 2);
    press(onTop(QStringLiteral("qkDoc-1")));
    EXPECT_TRUE(page->_t()->isDept);
    // A department has no choice of kind: its buttons are gone, and the booking is stored as a
    // procedure without being asked.
    EXPECT_FALSE(holds(QStringLiteral("qkKind-exam")));
    // Booked by name only: no patient file to open, only a second booking.
    press(onTop(QStringLiteral("qkTaken-") + day(1) + QStringLiteral("-0")));
    QDialog* sheet = dialog(QStringLiteral("actionSheet"));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowTitle(),
              L::f("qk.slotTaken", {QStringLiteral("09:00"), QStringLiteral("Walk-in guest")}));
    // With no patient file behind the slot the sheet has a single entry, so item 0 is the second
    // booking here. Where a file exists, item 0 opens it and booking moves to item 1.
    EXPECT_FALSE(sheet->findChild<QWidget*>(QStringLiteral("sheet-item-1")));
    answer(sheet, QStringLiteral("sheet-item-0"));
    const std::optional<QVariant> result = ui_test::settle(std::move(*closing));
    ASSERT_TRUE(result);
    const MedAppt a = stored(QuickBookPage::bookedOf(*result)->Id);
    EXPECT_EQ(a.Kind, "procedure");
    EXPECT_EQ(a.DeptId, "lab");
    EXPECT_EQ(a.DoctorUser, "");
    // The new booking has the same start as the one already there: sharing the slot does not move
    // it to the next free one.
    EXPECT_EQ(a.StartAt, todayAt(9, 0, 1));
}

TEST_F(QuickBookTest, ATakenSlotOfAFileOpensThePatientFileFirst) {
    const MedPatient rana = addPatient(QStringLiteral("Rana Haddad"));
    addAppt(rana, 0, todayAt(9, 0, 1), {}, QStringLiteral("sami"));
    // The page is opened for somebody else, by name only, so the file that opens must come from
    // the taken slot and not from the pick.
    openBook(QuickPick{std::nullopt, QStringLiteral("Sara"), {}});
    press(onTop(QStringLiteral("qkTaken-") + day(1) + QStringLiteral("-0")));
    QDialog* sheet = dialog(QStringLiteral("actionSheet"));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->findChild<QWidget*>(QStringLiteral("sheet-item-0"))->accessibleName(),
              L::t("med.apOpenFile"));
    EXPECT_EQ(sheet->findChild<QWidget*>(QStringLiteral("sheet-item-1"))->accessibleName(),
              L::t("qk.bookAnyway"));
    answer(sheet, QStringLiteral("sheet-item-0"));
    // The file page arrives after the press returns, so the test waits until the booking page is
    // no longer on top before looking at the class.
    EXPECT_TRUE(testing_support::waitUntil([&] { return nav_->top()->objectName() != "quickBookPage"; }));
    EXPECT_EQ(nav_->top()->metaObject()->className(), QByteArray("PatientDashPage"));
}

TEST(QuickBookColumns, FourColumnsBelow760AndSevenFromIt) {
    // At 759 four columns of 150 take 600 pixels; at 760 seven columns of 100 take 700, so the
    // width drops as the count rises. 150 is the upper limit: at 1600 seven equal shares would be
    // over 220 each.
    const std::pair<int, int> cases[] = {{300, 68},  {500, 109},  {759, 150},
                                         {760, 100}, {1000, 134}, {1600, 150}};
    for (const auto& [screen, width] : cases)
        EXPECT_EQ(quick_book_page::_columnWidth(screen), width) << screen;
}

TEST_F(QuickBookTest, TheFirstFreeSlotOfTodayIsTheEarliestAnyDoctorHasFree) {
    MedEssentials med = AppSession::med();
    // With the signed-in user not a doctor, a slot counts as free while one of the clinic's
    // doctors has it free. A second doctor is added so that one booking alone does not fill a
    // slot.
    med.doctor.isDoctor = false;
    med.doctors.append(MedDoctorItem("huda", "Dr Huda", "", {}, 2, "gen"));
    // firstFreeToday() is given only the hours and the bookings, so the doctors have to be in the
    // session before it is called.
    AppSession::setMed(med);
    const WorkHours hours = *med.hours;
    auto appt = [](const QString& doctor, QDateTime at, int status = 0, const QString& dept = {}) {
        MedAppt a;
        a.DoctorUser = doctor;
        a.StartAt = at;
        a.Status = status;
        a.DeptId = dept;
        return a;
    };
    // 10:35: the 10:40 slot is the first to come.
    EXPECT_EQ(quick_book_page::firstFreeToday(hours, {}), todayAt(10, 40));
    // Both doctors are busy: 10:45 lies inside the slot from 10:40 to 11:00, and HUDA matches huda
    // despite the capitals. The next slot is 11:00.
    EXPECT_EQ(quick_book_page::firstFreeToday(hours,
                                              {appt("sami", todayAt(10, 45)), appt("HUDA", todayAt(10, 40))}),
              todayAt(11, 0));
    // Cancelled entries and tickets of a service department leave the slot free.
    EXPECT_EQ(quick_book_page::firstFreeToday(
                  hours, {appt("sami", todayAt(10, 40), 5), appt("huda", todayAt(10, 40), 0, "lab")}),
              todayAt(10, 40));
    // A doctor counts only his own bookings.
    med.doctor.isDoctor = true;
    // The changed flag has to go back into the session to count. From here omar's booking alone
    // moves the answer to 11:00, while those of huda and sami leave 10:40 free.
    AppSession::setMed(med);
    EXPECT_EQ(quick_book_page::firstFreeToday(hours, {appt("omar", todayAt(10, 40))}), todayAt(11, 0));
    EXPECT_EQ(quick_book_page::firstFreeToday(hours,
                                              {appt("huda", todayAt(10, 40)), appt("sami", todayAt(10, 40))}),
              todayAt(10, 40));
    // At 16:55 the last slot, from 16:40, has begun and the next would start at closing time,
    // 17:00, so there is no answer.
    clockAt(16, 55);
    EXPECT_FALSE(quick_book_page::firstFreeToday(hours, {}));
    // The clock goes back to the middle of the day, so that only the days off can be the reason
    // for the empty answer below.
    clockAt(10, 35);
    WorkHours off = hours;
    off.days = QStringLiteral("0000000");
    EXPECT_FALSE(quick_book_page::firstFreeToday(off, {}));
}

TEST_F(QuickBookTest, TheArabicGridRunsFromTheRightWithTodayFirst) {
    page_shots::useLanguage(QStringLiteral("ar"));
    const MedPatient rana = addPatient(QStringLiteral("رنا حداد"));
    addAppt(rana, 0, todayAt(11, 0), {}, QStringLiteral("sami"));
    QuickBookPage* page = openBook(QuickPick{rana, {}, {}});
    QWidget* today = onTop(QStringLiteral("qkHead-") + day());
    QWidget* tomorrow = onTop(QStringLiteral("qkHead-") + day(1));
    ASSERT_TRUE(today && tomorrow);
    // Both positions are taken in the page's coordinates, where x grows to the right in either
    // direction of writing; today lying first from the right therefore means the larger x.
    EXPECT_GT(today->mapTo(page, QPoint()).x(), tomorrow->mapTo(page, QPoint()).x());
    QWidget* todayColumn = onTop(QStringLiteral("qkDay-") + day());
    ASSERT_TRUE(todayColumn);
    // The headings and the day columns are separate widgets, so their left edges are compared,
    // with 2 pixels allowed for rounding.
    EXPECT_NEAR(todayColumn->mapTo(page, QPoint()).x(), today->mapTo(page, QPoint()).x(), 2);
    // A week shows on a wide screen: its seven columns are built.
    EXPECT_TRUE(onTop(QStringLiteral("qkDay-") + day(6)));
    page_shots::save(nav_, QStringLiteral("quick-book"));
}

// The grid opens scrolled to now: a day off says so in the part of its column that shows.
TEST_F(QuickBookTest, ADayOffSaysSoWhereTheGridShowsItsColumn) {
    const MedPatient rana = addPatient(QStringLiteral("Rana Haddad"));
    for (const char* lang : {"en", "ar", "fr"}) {
        SCOPED_TRACE(lang);
        page_shots::useLanguage(QString::fromLatin1(lang));
        QuickBookPage* page = openBook(QuickPick{rana, {}, {}});
        QScrollBar* bar = page->grid()->verticalScrollBar();
        // The opening scroll comes a little after loading. Three rows of 52 pixels, 156 in all,
        // put the 10:00 slot at the top, one above the running slot.
        ASSERT_TRUE(testing_support::waitUntil([&] { return bar->value() == 3 * 52; }));
        QWidget* off = onTop(QStringLiteral("qkDayOff-") + day(2));
        ASSERT_TRUE(off);
        auto* text = off->findChild<KitText*>();
        ASSERT_TRUE(text);
        EXPECT_EQ(text->text(), L::t("qk.dayOff"));
        QWidget* viewport = page->grid()->viewport();
        // The text's place is turned into viewport coordinates, since being inside its own column
        // says nothing about being on screen.
        const QRect shown(text->mapTo(viewport, QPoint()), text->size());
        EXPECT_TRUE(viewport->rect().contains(shown)) << shown.y() << " in " << viewport->height();
        // A rectangle in view could still hold a shortened text, so the words must also fit uncut
        // in each language.
        EXPECT_FALSE(text->cut());
        // It stays in view as the grid scrolls on down.
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        EXPECT_TRUE(viewport->rect().contains(QRect(text->mapTo(viewport, QPoint()), text->size())));
        // The bar is put back so that the picture shows the grid as it opens.
        bar->setValue(3 * 52);
        page_shots::save(nav_, QStringLiteral("quick-book-day-off"));
        nav_->pop();
        ui_test::settle(std::move(*closing));
    }
}

// The grid's bars run the page's length and width: they are the kit's, which lay a kept picture
// rather than have the style draw them at every paint.
TEST_F(QuickBookTest, TheGridsBarsAreTheKitsKeptBars) {
    QuickBookPage* page = openBook(QuickPick{addPatient(QStringLiteral("Rana Haddad")), {}, {}});
    for (QScrollBar* shown : {page->grid()->verticalScrollBar(), page->grid()->horizontalScrollBar()}) {
        // The cast gives null for a plain scroll bar, and the message then names the class found.
        auto* bar = qobject_cast<KeptScrollBar*>(shown);
        ASSERT_TRUE(bar) << shown->metaObject()->className();
        // Qt ignores repaint() on a hidden widget, so both bars must be showing for the next check
        // to mean anything.
        ASSERT_TRUE(bar->isVisible());
        // repaint() paints at once instead of queuing the work, so drewKept() tells of this very
        // paint.
        bar->repaint();
        EXPECT_TRUE(bar->drewKept());
    }
}
