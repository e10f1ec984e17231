// The price list and its service form against the clinic server stand-in: the squares and what they
// show by server build, what a save sends, which prices are refused, and what a refusal or a broken
// connection leaves on screen.
#include <QComboBox>
#include <QDialog>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

#include "core/l10n/l10n.h"
#include "core/text/amount_text.h"
#include "data/local/app_session.h"
#include "data/records/med_essentials.h"
#include "data/store/med_store.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/picker.h"
#include "session/sign_in.h"
#include "ui/money/typed_amounts.h"
#include "ui/pages/admin/admin_fixture.h"
#include "ui/pages/services/price_square.h"
#include "ui/pages/services/service_form.h"
#include "ui/pages/services/services_page.h"
#include "ui/pages/shifted_clock.h"

using testing_support::ClinicFault;

class ServicesPageTest : public AdminUiTest {
  protected:
    void SetUp() override {
        AdminUiTest::SetUp();
        pictureLangs = {"en", "fr", "ar"};
        window.resize(960, 900);
    }
    // The sample's two services and a stopped one that the server lists first.
    static void withStopped(OJson& e) {
        // Put in front, so the server's order is 3, 1, 2 and an expected 1, 2, 3 can only come
        // from the page's own ordering.
        e["services"].insert(e["services"].begin(), OJson{{"id", 3},
                                                          {"name", "أشعة قديمة"},
                                                          {"nameEn", "Old X-ray"},
                                                          {"price", 90},
                                                          {"active", false},
                                                          {"taxClass", 2},
                                                          {"deptId", ""}});
    }
    // The edit is run after this function has returned, so both arguments are captured by value.
    // Without departments the key stays and holds an empty array: `withBuild(17, false)` is a new
    // enough server whose clinic has none.
    static std::function<void(OJson&)> withBuild(int build, bool depts = true) {
        return [build, depts](OJson& e) {
            e["serverBuild"] = build;
            e["depts"] =
                depts ? testing_support::ClinicReference::sampleEssentials()["depts"] : OJson::array();
        };
    }
    // The signed-in account's essentials made again from the stand-in's, changed by `edit`.
    void reloadEssentials(const std::function<void(OJson&)>& edit) {
        // Works on a copy and puts it back, so a later call starts from what an earlier one left.
        // `withBuild` writes both of its keys each time, which keeps loop cases apart. The load at
        // the end is needed because the app works from its own copy of the essentials.
        OJson e = standIn.reference().essentials();
        edit(e);
        standIn.reference().setEssentials(e);
        testing_support::run(SignIn::loadEssentials());
    }
    // Puts a new page above whatever is open, so loops have to pop it again. A failed load ends
    // the waiting too: callers look at `services()` or `error()` to learn which it was.
    ServicesPage* openList() {
        ServicesPage* page = open(new ServicesPage);
        EXPECT_TRUE(waitFor([page] { return !page->loading(); }));
        return page;
    }
    // The ids in the order drawn, after filter, search and sorting.
    static QStringList shownIds(ServicesPage* page) {
        QStringList out;
        for (const PriceListEntry& s : page->shown()) out << QString::number(s.id);
        return out;
    }
    // Opening goes through the event loop, so the top page is polled until it is a form. Null
    // after the time limit, which callers must check before use.
    ServiceForm* form() {
        ServiceForm* f = nullptr;
        waitFor([&] { return (f = qobject_cast<ServiceForm*>(nav->top())) != nullptr; });
        return f;
    }
    // A closed form may already be deleted when the condition runs again. The guarded pointer
    // turns null then, and both a deleted form and one no longer on top count as closed.
    bool closed(QWidget* w) {
        QPointer<QWidget> guard(w);
        return waitFor([&] { return !guard || nav->top() != guard; });
    }
    void choose(const QString& key, int index) {
        auto* picker = find<Picker>(key);
        ASSERT_NE(picker, nullptr) << key.toStdString();
        picker->combo()->setCurrentIndex(index);
        // Setting the index from code does not make a combo box emit `activated`, which Qt keeps
        // for a choice by the user. It is emitted by hand so the form sees the picker as touched.
        emit picker->combo()->activated(index);
        QCoreApplication::processEvents();
    }
    // The fields of the newest save. At least one must have been recorded, as `last()` needs a
    // list that is not empty.
    QStringList lastSave() { return sentFields(sent("Med/ServiceSave").last()); }
    static QString textOf(QWidget* root, const QString& key) {
        auto* t = root ? root->findChild<KitText*>(key) : nullptr;
        return t ? t->text() : QStringLiteral("<none>");
    }
};

TEST_F(ServicesPageTest, StoppedServicesComeAfterActiveOnesAndAreDrawnFaded) {
    signIn(withStopped);
    ServicesPage* page = openList();
    ASSERT_TRUE(page->services());
    EXPECT_EQ(shownIds(page), QStringList({"1", "2", "3"}));
    ASSERT_NE(find("srv-3"), nullptr);
    // Fading is checked on both kinds, so a page that drew all squares alike would fail on one of
    // the two lines.
    EXPECT_DOUBLE_EQ(find<PriceSquare>("srv-3")->opacity(), PriceSquare::kStoppedOpacity);
    EXPECT_DOUBLE_EQ(find<PriceSquare>("srv-1")->opacity(), 1.0);
    EXPECT_NE(find("srvStopped-3"), nullptr);
    EXPECT_EQ(textOf(page, "srvPrice-1"), "150");
    picture("services");
    tapKey("srvFilter2");
    ASSERT_TRUE(waitFor([page] { return page->filter() == 2; }));
    EXPECT_EQ(shownIds(page), QStringList({"3"}));
    tapKey("srvSort");
    ASSERT_TRUE(waitFor([page] { return !page->byUse(); }));
    // Back to all services before searching: under filter 2 only service 3 is shown, and the
    // search would prove nothing.
    tapKey("srvFilter0");
    ASSERT_TRUE(waitFor([page] { return page->filter() == 0; }));
    // The letters differ in case from the stored "Old X-ray", and the match is on the English
    // name, as the main name is Arabic.
    typeInto(page, "srvSearch", "x-RAY");
    EXPECT_EQ(shownIds(page), QStringList({"3"}));
}

TEST_F(ServicesPageTest, TheDepartmentLineShowsFromBuild17WhenTheClinicHasDepartments) {
    struct Case {
        int build;
        bool depts;
        bool line;
    };
    signIn();
    // Each of the first two cases lacks one condition: the build is one too low, or there are no
    // departments. Only the third has both.
    for (const Case c : {Case{16, true, false}, Case{17, false, false}, Case{17, true, true}}) {
        reloadEssentials(withBuild(c.build, c.depts));
        ServicesPage* page = openList();
        // Without this, a square that was never drawn would pass as one without a department line.
        ASSERT_NE(find("srv-2"), nullptr);
        EXPECT_EQ(page->findChild<QWidget*>("srvDept-2") != nullptr, c.line) << c.build << " " << c.depts;
        // Service 1 has no line even where service 2 shows one, so the line depends on the service
        // as well.
        if (c.line) EXPECT_EQ(page->findChild<QWidget*>("srvDept-1"), nullptr);
        nav->pop();
    }
}

TEST_F(ServicesPageTest, ANewServiceWithAnEmptyPriceIsSentAsZeroAndReachesTheEssentials) {
    signIn();
    ServicesPage* page = openList();
    tapKey("srvNew");
    ServiceForm* f = form();
    ASSERT_NE(f, nullptr);
    // No picture card yet: the service has no id on the server for a picture to belong to.
    EXPECT_EQ(f->findChild<QWidget*>("srvPicture"), nullptr);
    typeInto(f, "srvName", "  ضماد  ");
    typeInto(f, "srvNameEn", " Dressing ");
    picture("service-form-new");
    tapKey("srvSave");
    ASSERT_TRUE(closed(f));
    // Id 0 marks a service still to be created. The blanks around both names are gone, the
    // untouched price goes out as 0.0, and no department field is sent.
    EXPECT_EQ(lastSave(), QStringList({"id=0", "name=ضماد", "nameEn=Dressing", "price=0.0", "active=true",
                                       "taxClass=0"}));
    // Two services from the sample and the new one: the list below the form has loaded again by
    // itself.
    ASSERT_TRUE(waitFor([page] { return page->services() && page->services()->size() == 3; }));
    // The essentials are a second copy, which other screens read through `AppSession`, so they are
    // waited for separately.
    ASSERT_TRUE(waitFor([] {
        for (const MedServiceItem& s : AppSession::med().services)
            if (s.nameEn == "Dressing") return true;
        return false;
    }));
}

TEST_F(ServicesPageTest, TheDepartmentIsSentOnlyOnceItsPickerWasTouched) {
    signIn(withBuild(17));
    openList();
    tapKey("srv-2");
    ServiceForm* f = form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->dept(), 2);  // the laboratory, second of the clinic's departments
    EXPECT_EQ(find<Field>("srvPrice", f)->text(), "40");
    // Four decimals go in and two come out: 12.3456 is sent as 12.35.
    typeInto(f, "srvPrice", "12.3456");
    picture("service-form");
    tapKey("srvSave");
    ASSERT_TRUE(closed(f));
    // The whole list is compared, so a `deptId` would fail here although the form shows the
    // laboratory. An untouched picker leaves the server's department alone.
    EXPECT_EQ(lastSave(), QStringList({"id=2", "name=Blood count", "nameEn=Blood count", "price=12.35",
                                       "active=true", "taxClass=0"}));
    // Index 0 is the entry for no department. It sends an empty `deptId`, which differs from
    // leaving the field out as above.
    const std::pair<int, QString> choices[] = {{1, "deptId=gen"}, {0, "deptId="}};
    for (const auto& [index, field] : choices) {
        ServicesPage* page = qobject_cast<ServicesPage*>(nav->top());
        ASSERT_NE(page, nullptr);
        // The list reloads after each save, so the square is tapped only once it has been drawn
        // again.
        ASSERT_TRUE(waitFor([page] { return !page->loading() && page->findChild<QWidget*>("srv-2"); }));
        tapKey("srv-2");
        f = form();
        ASSERT_NE(f, nullptr);
        choose("srvDept", index);
        tapKey("srvSave");
        ASSERT_TRUE(closed(f));
        EXPECT_EQ(lastSave().last(), field);
    }
}

TEST_F(ServicesPageTest, APriceThatIsNotAPlainNumberOfZeroOrMoreIsRefusedBeforeSending) {
    signIn();
    openList();
    tapKey("srv-1");
    ServiceForm* f = form();
    ASSERT_NE(f, nullptr);
    const QString noAmount = AmountText::refusal(L::t("srv.price"));
    const struct {
        const char* typed;
        // The first three cannot be read as an amount and get the general refusal naming the
        // field. "-1" reads as a number but lies below zero, so it has a message of its own.
        QString refusal;
    } cases[] = {{"1,50,0", noAmount}, {"12 kg", noAmount}, {"abc", noAmount}, {"-1", L::t("srv.badPrice")}};
    for (const auto& c : cases) {
        typeInto(f, "srvPrice", c.typed);
        tapKey("srvSave");
        EXPECT_EQ(answerAlert(), c.refusal) << c.typed;
    }
    // The price field still holds "-1" here, yet the alert asks for the name: the name is checked
    // before the price.
    typeInto(f, "srvName", "  ");
    tapKey("srvSave");
    EXPECT_EQ(answerAlert(), L::t("srv.needName"));
    EXPECT_TRUE(sent("Med/ServiceSave").isEmpty());
    typeInto(f, "srvName", "Consultation");
    // Zero is the lowest price allowed, and leading zeros do no harm: "00" is sent as 0.0.
    typeInto(f, "srvPrice", "00");
    tapKey("srvSave");
    ASSERT_TRUE(closed(f));
    EXPECT_TRUE(lastSave().contains("price=0.0"));
}

TEST_F(ServicesPageTest, ThePictureCardIsOfferedForAStoredServiceFromBuild12) {
    signIn();
    for (const int build : {11, 12}) {
        reloadEssentials(withBuild(build));
        openList();
        tapKey("srv-1");
        ServiceForm* f = form();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->findChild<QWidget*>("srvPicture") != nullptr, build >= 12) << build;
        // Two pops, one for the form and one for the list, so the next build starts from the home
        // page.
        nav->pop();
        nav->pop();
    }
}

TEST_F(ServicesPageTest, ThePictureCardOpensTheServicesPictureOnlyWithTheServer) {
    signIn();
    reloadEssentials(withBuild(17));
    openList();
    tapKey("srv-1");
    ServiceForm* f = form();
    ASSERT_NE(f, nullptr);
    auto* name = f->findChild<Field*>("srvName");
    ASSERT_NE(name, nullptr);
    // The form is already open when the connection goes, so the check has to happen at the tap and
    // not when the card is drawn.
    AppSession::setOffline(true);
    tapKey("srvPicture");
    EXPECT_EQ(answerAlert(), L::t("mat.online"));
    EXPECT_FALSE(dialogOpen("picDialog"));
    AppSession::setOffline(false);
    tapKey("srvPicture");
    QDialog* d = dialog("picDialog");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), name->text()) << "titled with the service's name";
    tapIn(d, "picIcon-radiology");
    tapIn(d, "picSave");
    ASSERT_TRUE(waitFor([] { return !dialogOpen("picDialog"); }));
    // Exactly one request, so the tap made offline sent nothing.
    ASSERT_EQ(server.count("Med/PicSave"), 1);
    // A picture is filed under a kind and an item id; here that is service 1.
    const QStringList fields = sentFields(sent("Med/PicSave").last());
    EXPECT_TRUE(fields.contains("kind=srv")) << fields.join(' ').toStdString();
    EXPECT_TRUE(fields.contains("item=1")) << fields.join(' ').toStdString();
    EXPECT_TRUE(fields.contains("icon=radiology")) << fields.join(' ').toStdString();
    EXPECT_EQ(form(), f) << "the form stays open, redrawn with the new picture";
    EXPECT_EQ(server.count("Med/ServiceSave"), 0) << "the picture is kept without saving the form";
}

TEST_F(ServicesPageTest, AFailedLoadShowsWhyInPlaceOfTheList) {
    signIn();
    struct Case {
        ClinicFault fault;
        QString told;
    };
    // A refusal shows the server's own words, or "Error" when it sends none. A dropped connection
    // has no reply to quote and gets the app's offline text.
    const QList<Case> cases{
        {{ClinicFault::Kind::Refuse, "Not allowed", true, 0, {}, 1}, "Not allowed"},
        {{ClinicFault::Kind::Refuse, "", false, 0, {}, 1}, "Error"},
        {{ClinicFault::Kind::Drop, "", true, 0, {}, -1}, L::t("mat.online")},
    };
    for (const Case& c : cases) {
        server.clearFaults();
        server.inject("Med/Services", c.fault);
        ServicesPage* page = openList();
        ASSERT_TRUE(page->error());
        EXPECT_EQ(*page->error(), c.told);
        EXPECT_EQ(textOf(page, "srvError"), c.told);
        // No empty grid stands beside the error, which could be taken for a clinic without
        // services.
        EXPECT_EQ(page->grid(), nullptr);
        nav->pop();
    }
}

TEST_F(ServicesPageTest, ARefusedOrLostSaveKeepsTheFormAsTyped) {
    signIn();
    openList();
    tapKey("srv-1");
    ServiceForm* f = form();
    ASSERT_NE(f, nullptr);
    typeInto(f, "srvPrice", "175");
    struct Case {
        ClinicFault fault;
        QString told;
    };
    const QList<Case> cases{
        {{ClinicFault::Kind::Refuse, "Price locked", true, 0, {}, 1}, "Price locked"},
        {{ClinicFault::Kind::Refuse, "", false, 0, {}, 1}, "Error"},
        {{ClinicFault::Kind::Drop, "", true, 0, {}, -1}, L::t("mat.online")},
    };
    for (const Case& c : cases) {
        server.clearFaults();
        server.inject("Med/ServiceSave", c.fault);
        tapKey("srvSave");
        EXPECT_EQ(answerAlert().toStdString(), c.told.toStdString());
        EXPECT_EQ(nav->top(), f);
        // The form must be free again after each failure, as the next case taps save on the same
        // one.
        EXPECT_FALSE(f->busy());
        EXPECT_EQ(find<Field>("srvPrice", f)->text(), "175");
    }
}

TEST_F(ServicesPageTest, AReplyAfterTheListClosedIsDropped) {
    signIn();
    // The reply is held for 400 ms, which leaves time to close the page while it is still loading.
    server.inject("Med/Services", {ClinicFault::Kind::Delay, "", true, 0, std::chrono::milliseconds(400), 1});
    QPointer<ServicesPage> page = open(new ServicesPage);
    ASSERT_TRUE(page->loading());
    nav->pop();
    // Qt deletes a widget given to `deleteLater` only when its deferred-delete event is handled.
    // Sending those events now makes sure the page is gone before the reply comes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(page.isNull());
    ASSERT_TRUE(waitFor([this] { return server.count("Med/Services") == 1; }));
    // Longer than the 400 ms delay, so the reply arrives during this wait and finds no page.
    QTest::qWait(600);
    EXPECT_EQ(nav->top()->objectName(), "home");
}

TEST_F(ServicesPageTest, TheMonthsUseCountsFromTheFirstOfTheApplicationClocksMonth) {
    // Forty days back the clock's month is always one the machine's calendar has left.
    const ShiftedClock clock(-40);
    signIn();
    MedVisit v;
    v.Id = MedStore::newId();
    v.PatientId = QStringLiteral("p-use");
    v.Status = 1;
    // Dated by the shifted clock. With the machine on 15 March of a common year that is 3
    // February, a visit that a page reading the machine's month would not count.
    v.VisitDate = v.CreatedAt = Clock::now();
    MedCharge line;
    line.SrvId = 1;
    line.Text = QStringLiteral("Consultation");
    line.Qty = 2;
    line.Price = 150;
    v.Charges = {line};
    testing_support::run(MedStore::saveVisit(v));
    ServicesPage* page = openList();
    ASSERT_TRUE(page->services());
    // One charge line with a quantity of 2 counts as two uses, so quantities are added up and not
    // lines or visits.
    EXPECT_EQ(textOf(page, "srvUse-1"), L::f("srv.useMonth", {2}));
    EXPECT_EQ(textOf(page, "srvUse-2"), "<none>");
}

TEST_F(ServicesPageTest, APriceIsSentAsTheLanguageWritesAmountsOrRefusedNamingTheField) {
    signIn();
    for (const typed_amounts::TypedAmount& c : typed_amounts::cases()) {
        SCOPED_TRACE(typed_amounts::nameOf(c));
        typed_amounts::useLang(c.lang, &window);
        openList();
        tapKey("srv-1");
        ServiceForm* f = form();
        ASSERT_NE(f, nullptr);
        // Saves of earlier cases stay recorded, so each case compares with the count before it.
        const qsizetype saves = sent("Med/ServiceSave").size();
        typed_amounts::typeKeys(f->findChild<Field*>("srvPrice"), c.typed);
        tapKey("srvSave");
        if (c.amount) {
            ASSERT_TRUE(closed(f));
            ASSERT_EQ(sent("Med/ServiceSave").size(), saves + 1);
            const QStringList fields = lastSave();
            // `indexOf` with a regular expression has to match a whole entry, hence the `.*` after
            // the key.
            const qsizetype at = fields.indexOf(QRegularExpression("price=.*"));
            ASSERT_GE(at, 0);
            // Skips the six characters of "price=" and compares as numbers, so the way the
            // decimals are written does not matter.
            EXPECT_DOUBLE_EQ(fields[at].mid(6).toDouble(), *c.amount) << fields[at].toStdString();
        } else {
            if (c.typed == "abc")
                EXPECT_TRUE(typed_amounts::pictureDialog("alert", "admin", "service-price-refused", c.lang));
            EXPECT_EQ(answerAlert(), typed_amounts::refusalOf("srv.price"));
            EXPECT_EQ(sent("Med/ServiceSave").size(), saves) << "nothing sent";
        }
        // A saved case leaves the list open, a refused one the form above it. Popping until home
        // covers both, and a pop that is refused ends the loop.
        while (nav->top() && nav->top()->objectName() != QStringLiteral("home") && nav->pop()) {
        }
        QCoreApplication::processEvents();
    }
}
