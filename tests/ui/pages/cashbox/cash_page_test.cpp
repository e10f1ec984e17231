// The cash box page against the clinic server stand-in, whose day and week replies most tests set:
// moving between days, what one or more collectors show, the receipts' order, the week's chart and
// its cached copy, the dues tile, and that a failure or a late reply for another day is handled; and
// the stand-in's own day after payments went through the sync.
#include <QDate>
#include <QDateTime>
#include <QGraphicsOpacityEffect>
#include <QPointer>

#include "core/log/uncaught.h"
#include "core/text/format.h"
#include "data/bill_samples.h"
#include "data/local/local_store.h"
#include "data/records/med_charge.h"
#include "data/records/med_patient.h"
#include "data/records/med_visit.h"
#include "data/store/med_store.h"
#include "data/store_fixture.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/charts/column_chart.h"
#include "nuv_ui/theme/c.h"
#include "sync/sync_service.h"
#include "ui/pages/admin/admin_fixture.h"
#include "ui/pages/cashbox/cash_box.h"
#include "ui/pages/cashbox/cash_page.h"
#include "ui/pages/main/cash_days.h"

using testing_support::ClinicFault;
using testing_support::ClinicReply;
using testing_support::ClinicRequest;

namespace {

// The local rows a debt is made of.
struct CashRows : StoreTest {
    using StoreTest::insertRow;
};

// Only the fields the tests tell apart are passed in; the file number and the note stay empty.
OJson cashReceipt(const char* at, const char* patient, long long receipt, const char* by, double amount) {
    return {{"at", at},   {"patient", patient}, {"fileNo", ""},    {"receipt", receipt},
            {"name", by}, {"note", ""},         {"amount", amount}};
}

}  // namespace

// The cash page opened and read once its three loads are in.
class CashScreenTest : public AdminUiTest {
  protected:
    // Opens the page and waits for the day, the week and the dues. The check is an EXPECT because
    // gtest's ASSERT macros cannot be used in a function that returns a value, so a timeout is
    // reported and the test goes on with the page as it is.
    CashPage* openCash() {
        CashPage* page = open(new CashPage);
        // Each of the three loads redraws: the test reads the page once all are in.
        EXPECT_TRUE(waitFor([page] { return !page->busy() && page->weekLoaded() && page->dues(); }));
        return page;
    }
    // Waits for the text to be built: receipt rows are made as they come into view.
    QString textOf(QWidget* root, const QString& key) {
        auto* t = find<KitText>(key, root);
        return t ? t->text() : QStringLiteral("<none>");
    }
};

// The day and week replies are the test's own.
class CashPageTest : public CashScreenTest {
  protected:
    // Both handlers read dayReply and weekDays when a request comes in, not when they are
    // installed. A test can therefore change them between two loads of the same page.
    void SetUp() override {
        CashScreenTest::SetUp();
        pictureLangs = {"en", "fr", "ar"};
        today = format::today().date();
        server.handle("Med/Cashbox", [this](const ClinicRequest& r) {
            const QString day = r.field("day").value_or(QString());
            OJson reply = dayReply;
            // The reply always carries the day that was asked for, so a test sets only the figures
            // and need not know which day the page will request.
            reply["day"] = day.toStdString();
            if (!reply.contains("items")) reply["items"] = OJson::array();
            return ClinicReply::ok(reply);
        });
        server.handle("Med/CashDays", [this](const ClinicRequest&) {
            return ClinicReply::ok({{"days", weekDays}});
        });
    }
    // Needs at least one day request to have been sent, since it takes the last of the list.
    QString lastDay() { return sent("Med/Cashbox").last().field("day").value_or(""); }
    static QString ymd(const QDate& d) { return d.toString(Qt::ISODate); }

    // Read once in SetUp, so all the days of a test are counted from the same date.
    QDate today;
    OJson dayReply = OJson::object();
    OJson weekDays = OJson::array();
};

TEST_F(CashPageTest, TheNextDayIsOffOnTodayAndNoPathLeadsToALaterDay) {
    signIn();
    CashPage* page = openCash();
    EXPECT_EQ(page->day(), today);
    EXPECT_EQ(lastDay(), ymd(today));
    EXPECT_EQ(textOf(page, "cashDaySub"), L::t("qk.today"));
    QWidget* next = find("cashNext");
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->isEnabled());
    // The button is off in both senses: it takes no tap, and it is faded to 0.38.
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(next->graphicsEffect());
    ASSERT_NE(fade, nullptr);
    EXPECT_DOUBLE_EQ(fade->opacity(), 0.38);
    // Counted before the attempt, so that the check below proves that asking for tomorrow sends
    // nothing, besides leaving the day as it was.
    const int asked = server.count("Med/Cashbox");
    page->setDay(today.addDays(1));
    EXPECT_EQ(page->day(), today);
    EXPECT_EQ(server.count("Med/Cashbox"), asked);
    tapKey("cashPrev");
    // Waits for the day as well as for the load to end; not being busy is also true before the tap
    // has had any effect.
    ASSERT_TRUE(waitFor([&] { return !page->busy() && page->day() == today.addDays(-1); }));
    EXPECT_EQ(lastDay(), ymd(today.addDays(-1)));
    EXPECT_EQ(textOf(page, "cashDaySub"), L::t("cash.yesterday"));
    EXPECT_TRUE(find("cashNext")->isEnabled());
    tapKey("cashPrev");
    ASSERT_TRUE(waitFor([&] { return !page->busy() && page->day() == today.addDays(-2); }));
    // Today and yesterday have words of their own; from two days back the line shows the date
    // itself.
    EXPECT_EQ(textOf(page, "cashDaySub"), ymd(today.addDays(-2)));
}

TEST_F(CashPageTest, BackFromTheFirstOfMarchOfACommonYearIsTheLastOfFebruary) {
    signIn();
    CashPage* page = openCash();
    // 2025 is not a leap year, so the day before 1 March is 28 February. The date is set directly,
    // since stepping back to it would take one tap for each day.
    page->setDay(QDate(2025, 3, 1));
    ASSERT_TRUE(waitFor([&] { return !page->busy() && lastDay() == "2025-03-01"; }));
    tapKey("cashPrev");
    ASSERT_TRUE(waitFor([&] { return !page->busy() && page->day() == QDate(2025, 2, 28); }));
    EXPECT_EQ(lastDay(), "2025-02-28");
    EXPECT_EQ(textOf(page, "cashTotalCaption"), L::t("cash.inDay"));
}

TEST_F(CashPageTest, CollectorsAreNamedAndChartedOnlyWhenTheBoxIsTheClinicsOrHasMoreThanOne) {
    struct Case {
        const char* what;
        bool all;
        int users;
        bool card;
        bool named;
    };
    // The fields are the all flag, the number of users, whether the per-user card shows, and
    // whether receipts name their collector. The clinic's box names a single collector but draws
    // no card for him; two users bring both, even in a box that is not the clinic's.
    const Case cases[] = {
        {"one user, own box", false, 1, false, false},
        {"one user, the clinic's box", true, 1, false, true},
        {"two users", false, 2, true, true},
    };
    signIn();
    for (const Case& c : cases) {
        OJson users = OJson::array({{{"name", "lina"}, {"count", 1}, {"total", 200}}});
        // The second user took nothing and still counts as a collector.
        if (c.users == 2) users.push_back({{"name", "omar"}, {"count", 1}, {"total", 0}});
        dayReply = {{"all", c.all},
                    {"total", 200},
                    {"users", users},
                    {"items", OJson::array({cashReceipt("2026-12-17T10:00:00", "Ahmad", 7, "lina", 200)})}};
        CashPage* page = openCash();
        // The card is looked up directly under the page, since in two of the three cases it must
        // not exist.
        EXPECT_EQ(page->findChild<QWidget*>("cashByUser") != nullptr, c.card) << c.what;
        EXPECT_EQ(textOf(page, "cashFacts-0").contains("lina"), c.named) << c.what;
        EXPECT_EQ(textOf(page, "cashFacts-0"), c.named ? "10:00 · Receipt 7 · lina" : "10:00 · Receipt 7")
            << c.what;
        if (c.card) picture("cash-users");
        // Each case needs a page of its own, opened after dayReply was changed.
        nav->pop();
    }
}

TEST_F(CashPageTest, ReceiptsShowTheNewestFirstAndTheTotalCardTheDaysFigures) {
    // The week holds yesterday and today only. That gives the chart two columns, and it leaves
    // yesterday without a day before it, which the end of the test uses.
    weekDays = OJson::array({{{"day", ymd(today.addDays(-1)).toStdString()}, {"total", 12345}, {"count", 4}},
                             {{"day", ymd(today).toStdString()}, {"total", 0}, {"count", 0}}});
    dayReply = {
        {"all", true},
        {"total", 310},
        {"users", OJson::array({{{"name", "lina"}, {"count", 2}, {"total", 310}}})},
        {"items", OJson::array({cashReceipt("2026-12-17T09:15:00", "Ahmad Saleh", 41, "lina", 110),
                                cashReceipt("2026-12-17T14:40:00", "Mona Kassem", 42, "lina", 200)})}};
    signIn();
    CashPage* page = openCash();
    // The reply lists 09:15 before 14:40, and the rows show them the other way round.
    EXPECT_EQ(textOf(page, "cashPatient-0"), "Mona Kassem");
    EXPECT_EQ(textOf(page, "cashPatient-1"), "Ahmad Saleh");
    EXPECT_EQ(textOf(page, "cashTotalText"), "310");
    EXPECT_EQ(textOf(page, "cashReceiptsValue"), "2");
    // The figure for the day before comes from the week's reply, not from the day's: yesterday's
    // 12345 there.
    EXPECT_EQ(textOf(page, "cashDayBeforeValue"), "12,345");
    EXPECT_EQ(textOf(page, "cashTotalCaption"), L::t("cash.inToday"));
    EXPECT_NE(find("cashPrint"), nullptr);
    auto* chart = find<ColumnChart>("cashWeek");
    ASSERT_NE(chart, nullptr);
    // The chart counts in thousands, so 12345 reads 12, and today's 0 reads as a dash. The
    // highlighted column, index 1, is the day on show.
    EXPECT_EQ(chart->valueText(0), "12");
    EXPECT_EQ(chart->valueText(1), "—");
    EXPECT_EQ(chart->highlighted(), 1);
    picture("cash");
    // The week went to the copy the main page reads, as the server sent it.
    const std::optional<OJson> copy = testing_support::run(LocalStore::getJson(CashDays::key()));
    ASSERT_TRUE(copy);
    EXPECT_EQ((*copy)["days"], weekDays);
    // A tap on a column shows its day.
    dayReply = {{"all", true}, {"total", 0}};
    // The pictures' language changes drew the page anew.
    chart = find<ColumnChart>("cashWeek");
    ASSERT_NE(chart, nullptr);
    // Column 0 is yesterday, the first entry of weekDays.
    QWidget* column = chart->column(0);
    ASSERT_NE(column, nullptr);
    QTest::mouseClick(column, Qt::LeftButton, {}, column->rect().center());
    ASSERT_TRUE(waitFor([&] { return !page->busy() && page->day() == today.addDays(-1); }));
    // A day without receipts has nothing to print, so the button goes and a notice stands in the
    // list's place.
    EXPECT_EQ(find("cashPrint"), nullptr);
    ASSERT_NE(find("cashNone"), nullptr);
    // The day before yesterday is not in the week's reply. A missing day shows a dash, not 0.
    EXPECT_EQ(textOf(page, "cashDayBeforeValue"), "—");
    picture("cash-none");
}

TEST_F(CashPageTest, TheDuesTileIsNeutralWithoutDebtsAndWarnsAboveNothing) {
    signIn();
    CashPage* page = openCash();
    ASSERT_TRUE(waitFor([page] { return page->dues().has_value(); }));
    auto* tile = find<CoatCard>("cashOwed");
    ASSERT_NE(tile, nullptr);
    // Nothing owed is a figure like any other: the tile shows 0 without the highlight colour.
    EXPECT_EQ(textOf(page, "cashOwedValue"), "0");
    EXPECT_NE(tile->fillColor(), C::highFill());
    // The page is closed before the rows are written and opened again after, so that the dues are
    // read anew.
    nav->pop();
    const auto db = testing_support::run(LocalStore::db());
    // The rows must carry the signed-in clinic's scope to belong to what the page reads.
    const QString slug = AppSession::clinicScope();
    const QString at = format::iso(QDateTime(today, QTime(9, 0)));
    CashRows::insertRow(*db, "MedPatient",
                        {{"Id", "p-cash"}, {"Scope", slug}, {"Name", "Owing"}, {"FileNo", 5}});
    // The visit has one charge of 1 × 150 with no discount, and no payment is written for it, so
    // 150 is owed. The dues come from these local rows; the replies set in SetUp have no part in
    // them.
    CashRows::insertRow(
        *db, "MedVisit",
        {{"Id", "v-cash"},
         {"Scope", slug},
         {"PatientId", "p-cash"},
         {"VisitDate", at},
         {"CreatedAt", at},
         {"UpdatedAt", at},
         {"TemplateJson", "{}"},
         {"DxJson", "[]"},
         {"ChargesJson", R"([{"SrvId":1,"Text":"Visit","Qty":1.0,"Price":150.0,"Discount":0.0}])"},
         {"Status", 1}});
    page = openCash();
    ASSERT_TRUE(waitFor([page] { return page->dues().has_value(); }));
    EXPECT_EQ(textOf(page, "cashOwedValue"), "150");
    EXPECT_EQ(find<CoatCard>("cashOwed")->fillColor(), C::highFill());
}

TEST_F(CashPageTest, AFailedDayShowsWhyWithARetry) {
    signIn();
    struct Case {
        ClinicFault fault;
        QString told;
    };
    // A refusal shows the server's own words, a refusal without words shows a general error, and a
    // lost connection shows the offline text. The last field says how often the fault applies:
    // once for the refusals, while the dropped connection uses -1 and lasts until the faults are
    // cleared.
    const QList<Case> cases{
        {{ClinicFault::Kind::Refuse, "Closed", true, 0, {}, 1}, "Closed"},
        {{ClinicFault::Kind::Refuse, "", false, 0, {}, 1}, "Error"},
        {{ClinicFault::Kind::Drop, "", true, 0, {}, -1}, L::t("mat.online")},
    };
    for (const Case& c : cases) {
        // Faults outlive the page they were set for, so each case starts by removing those of the
        // case before.
        server.clearFaults();
        server.inject("Med/Cashbox", c.fault);
        CashPage* page = openCash();
        ASSERT_TRUE(page->error());
        EXPECT_EQ(*page->error(), c.told);
        EXPECT_NE(find("cashError"), nullptr);
        // A failed first load leaves no box at all, so no figures stand beside the error.
        EXPECT_FALSE(page->box());
        nav->pop();
    }
    server.inject("Med/Cashbox", {ClinicFault::Kind::Drop, "", true, 0, {}, -1});
    CashPage* page = openCash();
    picture("cash-error");
    server.clearFaults();
    // Loads again on the same page, now without the fault: the box comes in and the error goes.
    Uncaught::spawn(page->load());
    ASSERT_TRUE(waitFor([page] { return !page->busy() && page->box(); }));
    EXPECT_FALSE(page->error());
}

TEST_F(CashPageTest, AReplyForADayNoLongerShownIsDropped) {
    signIn();
    CashPage* page = openCash();
    // Yesterday is answered with 111 and any other day with 222, so the total alone tells whose
    // reply is on screen. The handler is replaced after the page has opened, and the first load is
    // not affected.
    server.handle("Med/Cashbox", [this](const ClinicRequest& r) {
        const QString day = r.field("day").value_or(QString());
        return ClinicReply::ok({{"day", day.toStdString()},
                                {"all", true},
                                {"total", day == ymd(today.addDays(-1)) ? 111 : 222},
                                {"items", OJson::array()}});
    });
    // Applies to one request only, so the next one is held for 500 ms and the one after it is
    // answered at once.
    server.inject("Med/Cashbox", {ClinicFault::Kind::Delay, "", true, 0, std::chrono::milliseconds(500), 1});
    tapKey("cashPrev");  // yesterday, answered late
    // The opening sent the first request and this tap the second. Waiting for it to reach the
    // server makes sure the single delay is spent on yesterday and not on the day before.
    ASSERT_TRUE(waitFor([&] { return server.count("Med/Cashbox") >= 2; }));
    tapKey("cashPrev");  // the day before, answered at once
    ASSERT_TRUE(waitFor([&] { return !page->busy() && page->box() && page->box()->total == 222; }));
    // Longer than the 500 ms delay, so yesterday's 111 has come in by now and would show if it
    // were not dropped.
    QTest::qWait(800);
    EXPECT_EQ(page->day(), today.addDays(-2));
    EXPECT_EQ(page->box()->day, ymd(today.addDays(-2)));
    EXPECT_EQ(textOf(page, "cashTotalText"), "222");
}

TEST_F(CashPageTest, RepliesAfterTheScreenClosedAreDropped) {
    signIn();
    server.inject("Med/Cashbox", {ClinicFault::Kind::Delay, "", true, 0, std::chrono::milliseconds(400), 1});
    server.inject("Med/CashDays", {ClinicFault::Kind::Delay, "", true, 0, std::chrono::milliseconds(400), 1});
    // Opened without openCash(), which would wait for the very replies that must still be under
    // way here.
    QPointer<CashPage> page = open(new CashPage);
    nav->pop();
    // Qt deletes such an object only when its DeferredDelete event is handled. Sending it now
    // makes sure that the page is gone before the replies arrive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(page.isNull());
    // Outlasts the 400 ms delays, so both replies arrive with no page left to take them.
    QTest::qWait(700);
    EXPECT_EQ(nav->top()->objectName(), "home");
}

// The stand-in's own day reply: what this device billed and took through the sync is what the page
// shows, with the patients, receipt numbers and collector the server keeps.
class CashPageSyncedTest : public CashScreenTest {
  protected:
    // Saves the patient, then a visit pointing to him, and queues its bill after the visit is
    // saved. Nothing here runs the sync; paidThroughSync() does that.
    MedVisit billedVisit(const QString& name, double price) {
        MedPatient p;
        p.Name = name;
        p.Phone = "0933000111";
        testing_support::run(MedStore::save(p));
        MedVisit v;
        v.PatientId = p.Id;
        v.DoctorUser = "omar";
        v.VisitDate = format::today();
        v.Charges = {charge(1, 1, price)};
        testing_support::run(MedStore::saveVisit(v));
        testing_support::run(MedStore::queueBill(v));
        return v;
    }
    // Pays through a sync cycle and returns the server's time of the payment.
    QString paidThroughSync(MedVisit& visit, double amount) {
        // Queues the payment, runs one sync and reads the newest payment back from the server. The
        // count must grow by exactly one, otherwise the last entry could be an earlier payment.
        // The result is empty if the server holds none.
        testing_support::run(MedStore::queuePay(visit, amount));
        const qsizetype before = standIn.bills().payments("clinic-a").size();
        EXPECT_TRUE(testing_support::run(SyncService::trySync()).first);
        const QList<OJson> pays = standIn.bills().payments("clinic-a");
        EXPECT_EQ(pays.size(), before + 1);
        return pays.isEmpty() ? QString() : QString::fromStdString(pays.last().value("at", ""));
    }
};

TEST_F(CashPageSyncedTest, TheDayReadsThePaymentsTheSyncTookNewestFirst) {
    signIn();
    // Both visits are billed before the first payment, so the receipt numbers checked below follow
    // the order of paying, not that of billing.
    MedVisit rana = billedVisit("Rana Haddad", 200);
    MedVisit sami = billedVisit("Sami Nasser", 90.5);
    const QString firstAt = paidThroughSync(rana, 120);
    // The second payment is taken a second later, so that newest first has one reading.
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return QDateTime::currentDateTime().toString("yyyy-MM-ddTHH:mm:ss") != firstAt; }, 2000));
    const QString secondAt = paidThroughSync(sami, 90.5);
    // The page shows one day at a time, so the rest of the test makes sense only if both payments
    // fall on the same date.
    ASSERT_EQ(firstAt.left(10), secondAt.left(10));

    CashPage* page = openCash();
    // The first ten characters of the ISO time are the date, in the same form as the page's day
    // field.
    const QDate paidOn = QDate::fromString(firstAt.left(10), Qt::ISODate);
    if (page->day() != paidOn) {
        // The day turned between the payments and the opening.
        page->setDay(paidOn);
        ASSERT_TRUE(
            waitFor([&] { return !page->busy() && page->box() && page->box()->day == firstAt.left(10); }));
    }
    ASSERT_TRUE(page->box());
    EXPECT_FALSE(page->error());
    EXPECT_EQ(sent("Med/Cashbox").last().field("day"), firstAt.left(10));
    // 120 + 90.5 = 210.5. The card shows it rounded to 211, while the box keeps the exact sum.
    EXPECT_EQ(textOf(page, "cashTotalText"), "211");
    EXPECT_DOUBLE_EQ(page->box()->total, 210.5);
    EXPECT_EQ(textOf(page, "cashReceiptsValue"), "2");
    // One collector: no per-user card, but the clinic's box names him on each receipt.
    EXPECT_EQ(page->findChild<QWidget*>("cashByUser"), nullptr);
    const auto at = [](const QString& iso) { return format::hm(cash_box::readTime(iso).value()); };
    EXPECT_EQ(textOf(page, "cashPatient-0"), "Sami Nasser");
    // Sami paid second and has receipt 2, so he stands in row 0 and receipt 1 in row 1. The times
    // expected are those the server recorded, not the device's clock.
    EXPECT_EQ(textOf(page, "cashFacts-0"), at(secondAt) + " · Receipt 2 · omar");
    EXPECT_EQ(textOf(page, "cashAmount-0"), format::n0(90.5));
    EXPECT_EQ(textOf(page, "cashPatient-1"), "Rana Haddad");
    EXPECT_EQ(textOf(page, "cashFacts-1"), at(firstAt) + " · Receipt 1 · omar");
    EXPECT_EQ(textOf(page, "cashAmount-1"), "120");
    // The print keeps the server's order.
    const QString printed = cash_box::html(*page->box());
    EXPECT_LT(printed.indexOf("Rana Haddad"), printed.indexOf("Sami Nasser"));
}
