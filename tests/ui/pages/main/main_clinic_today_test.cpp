// The clinic's day on the quick home: a managing administrator (no medical data) sees it in place of
// the queue, with its taps opening the screens behind them; an administrator who sees clinical data
// opens it on a screen of its own from the square.
#include <gtest/gtest.h>

#include "nuv_ui/cards/stat_tile.h"
#include "ui/pages/main/main_page_fixture.h"
#include "ui/pages/main/main_quick.h"
#include "ui/pages/main/main_screens.h"
#include "ui/pages/quick/clinic_today_page.h"
#include "ui/pages/quick/clinic_today_view.h"

namespace {

// Opens the quick home with the same kind of day under two sorts of access and checks where the
// clinic's day appears. The session's access and the quick-home setting are put in place before
// the page is opened. Taps are real mouse clicks, and the screen that arrives on top of the
// navigator is the result.
class MainClinicTodayTest : public MainPageTest {
  protected:
    static QString tileValue(QWidget* root, const QString& key) {
        auto* tile = root ? root->findChild<StatTile*>(key) : nullptr;
        auto* value = tile ? tile->findChild<FitValue*>() : nullptr;
        return value ? value->value() : QStringLiteral("<none>");
    }
};

}  // namespace

TEST_F(MainClinicTodayTest, AManagerSeesTheDayInPlaceOfTheQueueAndItsTapsOpenTheirScreens) {
    // The fixture starts with no screens provided, so without this the taps would have nothing to
    // open.
    main_screens::provideBuiltIns();
    const MedPatient rana = addPatient("Rana Haddad");
    addAppt(rana, 1, Clock::now().addSecs(-600), Clock::now().addSecs(-600), "sami");
    // The second appointment has no patient and no arrival time; with two in the day, both tiles
    // must still read 1.
    addAppt(std::nullopt, 5, Clock::now().addSecs(-300));
    // The essentials are taken as a copy, changed and set back. The user remains an administrator;
    // only the access becomes personal.
    MedEssentials med = AppSession::med();
    med.access = "personal";
    AppSession::setMed(med);
    testing_support::run(main_quick::set(true));
    MainPage* page = openPage(800);
    ASSERT_TRUE(find<ClinicTodayView>("clinicToday"));
    EXPECT_EQ(tileValue(page, "ctPatients"), "1");
    EXPECT_EQ(tileValue(page, "ctWaiting"), "1");
    EXPECT_FALSE(find("qs-today"));
    EXPECT_FALSE(find("qkQueue"));
    EXPECT_FALSE(savePng("quick-manager-today").isEmpty());
    auto* waiting = find<KitTap>("ctWaiting");
    ASSERT_TRUE(waiting && waiting->tappable());
    QTest::mouseClick(waiting, Qt::LeftButton, {}, waiting->rect().center());
    // The screen may open after the click returns, so the test waits until something other than
    // the main page is on top.
    EXPECT_TRUE(testing_support::waitUntil([this] { return nav_->top() != page_; }));
    EXPECT_EQ(nav_->top()->objectName(), "appointmentsPage");
    // Leaves the main page on top again before the fixture closes it.
    nav_->pop();
}

TEST_F(MainClinicTodayTest, AClinicalAdministratorOpensTheDayOnItsOwnScreenFromTheSquare) {
    main_screens::provideBuiltIns();
    const MedPatient rana = addPatient("Rana Haddad");
    addAppt(rana, 1, Clock::now().addSecs(-600), Clock::now().addSecs(-600), "sami");
    testing_support::run(main_quick::set(true));
    openPage(800);
    // Full clinical access keeps the queue on the home, so the day must not be there as well.
    EXPECT_FALSE(find<ClinicTodayView>("clinicToday"));
    EXPECT_TRUE(find("qkQueue"));
    auto* square = find("qs-today");
    ASSERT_TRUE(square);
    // The square's card takes the tap.
    auto* card = square->findChild<KitTap*>();
    ASSERT_TRUE(card && card->tappable());
    QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
    ClinicTodayPage* today = nullptr;
    ASSERT_TRUE(
        testing_support::waitUntil([&] { return (today = qobject_cast<ClinicTodayPage*>(nav_->top())); }));
    EXPECT_EQ(tileValue(today, "ctPatients"), "1");
    // On this screen the patients tile only shows its number and leads nowhere.
    EXPECT_FALSE(today->findChild<KitTap*>("ctPatients")->tappable());
    nav_->pop();
}
