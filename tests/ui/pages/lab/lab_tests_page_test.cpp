// The lab test list and its form against the clinic server stand-in's catalogue: filtering, the
// empty and offline states, saving and deleting with the reply replacing the cache, and what a
// refusal, a broken connection or an account switch leaves.
#include <QTest>

#include "core/log/uncaught.h"
#include "data/local/local_store.h"
#include "nuv_ui/controls/picker.h"
#include "sync/catalogues/lab_store.h"
#include "ui/pages/admin/admin_fixture.h"
#include "ui/pages/lab/lab_test_form.h"
#include "ui/pages/lab/lab_test_list.h"
#include "ui/pages/lab/lab_tests_page.h"

using testing_support::ClinicFault;

class LabTestsPageTest : public AdminUiTest {
  protected:
    void SetUp() override {
        AdminUiTest::SetUp();
        pictureLangs = {"en", "fr", "ar"};
        LabStore::_reset();
    }
    void TearDown() override {
        // A test that stops at a failed ASSERT can leave a dialog open, so dialogs go before the
        // store and the base fixture.
        closeDialogs();
        LabStore::_reset();
        AdminUiTest::TearDown();
    }
    LabTestsPage* openList() {
        LabTestsPage* page = open(new LabTestsPage);
        // A timeout is recorded as a failure but does not stop the test: the page is returned even
        // if it is still loading.
        EXPECT_TRUE(waitFor([page] { return !page->loading(); }));
        return page;
    }
    // Ids in the order shown. A page without a list gives an empty result too, just like a filter
    // that matches nothing.
    static QStringList shownIds(LabTestsPage* page) {
        QStringList out;
        if (page->list())
            for (const LabTest& t : page->list()->tests()) out << t.id;
        return out;
    }
    // Reads the store and not the widget, so a search or group on the page does not change the
    // result.
    static QStringList cachedIds() {
        QStringList out;
        for (const LabTest& t : LabStore::tests()) out << t.id;
        return out;
    }
    // The ASSERTs leave only this helper, not the calling test. The row is looked up among those
    // shown, so a test hidden by the filter fails here.
    void tapRow(LabTestsPage* page, const QString& id) {
        LabTestList* list = page->list();
        ASSERT_NE(list, nullptr);
        const int row = list->rowOf(id);
        ASSERT_GE(row, 0) << id.toStdString();
        const QRect r = list->visualRect(list->model()->index(row, 0));
        // visualRect gives viewport coordinates, so the click goes to the viewport and not to the
        // list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        QCoreApplication::processEvents();
    }
    // Waits until the top page is a form. Another page casts to null, so a timeout returns null
    // and callers assert on it.
    LabTestForm* form() {
        LabTestForm* f = nullptr;
        waitFor([&] { return (f = qobject_cast<LabTestForm*>(nav->top())) != nullptr; });
        return f;
    }
    bool closed(LabTestForm* f) {
        // The form may be destroyed while closing. The guard then turns null and counts as closed,
        // where a raw pointer would dangle; after success the caller must not use f again.
        QPointer<LabTestForm> guard(f);
        return waitFor([&] { return !guard || nav->top() != guard; });
    }
    // Needs at least one save to have been sent, as last() may not be called on an empty list.
    OJson lastSaved() { return sent("Med/LabTestSave").last().json(); }
    QString countText() { return find<KitText>("labCount")->text(); }
};

TEST_F(LabTestsPageTest, TheListFiltersByGroupAndSearchWhileTheCountIsTheWholeCatalogue) {
    signIn();
    LabTestsPage* page = openList();
    EXPECT_EQ(shownIds(page), QStringList({"t1", "t2", "t3", "t4", "t5"}));
    EXPECT_EQ(countText(), "Tests in the list: 5");
    picture("lab-list");
    // Blanks around the search and its capitals do not matter: this still finds t1, Hemoglobin.
    typeInto(nav->top(), "labSearch", "  HEMO ");
    EXPECT_EQ(shownIds(page), QStringList({"t1"}));
    tapKey("labGroup-CBC");
    ASSERT_TRUE(waitFor([page] { return page->group() == QStringLiteral("CBC"); }));
    EXPECT_EQ(shownIds(page), QStringList({"t1"}));
    // Clearing the search leaves the group in force, so the second CBC test, t2, comes back but t3
    // to t5 do not.
    typeInto(nav->top(), "labSearch", "");
    EXPECT_EQ(shownIds(page), QStringList({"t1", "t2"}));
    picture("lab-list-group");
    typeInto(nav->top(), "labSearch", "chol");
    // The search matches only t3, which is outside CBC, so both filters together leave nothing
    // while the count stays 5.
    EXPECT_TRUE(shownIds(page).isEmpty());
    EXPECT_EQ(countText(), "Tests in the list: 5");
    tapKey("labGroup-all");
    // No group value means all groups; the search text is still "chol", so t3 appears.
    ASSERT_TRUE(waitFor([page] { return !page->group(); }));
    EXPECT_EQ(shownIds(page), QStringList({"t3"}));
}

TEST_F(LabTestsPageTest, AnEmptyCatalogueSaysWhetherTheDeviceMustConnectFirst) {
    standIn.labTests().setTests("clinic-a", OJson::array());
    signIn();
    openList();
    ASSERT_NE(find("labEmpty"), nullptr);
    // Looks labEmpty up again on each call, so the same lambda also reads the page opened later.
    const auto says = [this](const QString& key) {
        for (KitText* t : find("labEmpty")->findChildren<KitText*>())
            if (t->text() == L::t(key)) return true;
        return false;
    };
    EXPECT_TRUE(says("lab.none"));
    EXPECT_EQ(countText(), "Tests in the list: 0");
    picture("lab-list-empty");
    // The offline wording is checked on a freshly opened page, with the cache still empty.
    nav->pop();
    AppSession::setOffline(true);
    openList();
    EXPECT_TRUE(says("lab.noneOffline"));
    AppSession::setOffline(false);
}

TEST_F(LabTestsPageTest, AnEmptyCatalogueShowsTheSpinnerUntilItsFetchCompletes) {
    standIn.labTests().setTests("clinic-a", OJson::array());
    signIn();
    // Holding the reply back for 600 ms leaves time to see the loading state. The page is opened
    // directly because openList would wait that state out.
    server.inject("Med/LabTests", {ClinicFault::Kind::Delay, "", true, 0, std::chrono::milliseconds(600), 1});
    LabTestsPage* page = open(new LabTestsPage);
    EXPECT_TRUE(page->loading());
    EXPECT_NE(find("labLoading"), nullptr);
    ASSERT_TRUE(waitFor([page] { return !page->loading(); }));
    EXPECT_NE(find("labEmpty"), nullptr);
    // Waited for, since the spinner may leave the page a little after loading() turns false.
    EXPECT_TRUE(waitFor([page] { return page->findChild<QWidget*>("labLoading") == nullptr; }));
}

TEST_F(LabTestsPageTest, OfflineNeitherARowNorTheNewButtonOpensTheForm) {
    signIn();
    LabTestsPage* page = openList();
    // Set only after the list has loaded, so there are rows to tap.
    AppSession::setOffline(true);
    tapKey("labNew");
    EXPECT_EQ(answerAlert(), L::t("mat.online"));
    tapRow(page, "t1");
    EXPECT_EQ(answerAlert(), L::t("mat.online"));
    EXPECT_EQ(nav->top(), page);
    AppSession::setOffline(false);
}

TEST_F(LabTestsPageTest, ANewTestIsSentOnceAndTheRepliedCatalogueRedrawsTheList) {
    signIn();
    LabTestsPage* page = openList();
    tapKey("labNew");
    LabTestForm* f = form();
    ASSERT_NE(f, nullptr);
    typeInto(f, "labNameEn", " Ferritin ");
    typeInto(f, "labGroup", "Iron");
    typeInto(f, "labUnit", "ng/mL");
    // The comparison sign is dropped and 30 is sent.
    typeInto(f, "labLow", "< 30");
    // Arabic-Indic digits are read as the number 400.
    typeInto(f, "labHigh", "٤٠٠");
    tapKey("labSrv-2");
    picture("lab-form-new");
    // Both taps land before the reply: one request.
    Uncaught::spawn(f->save());
    Uncaught::spawn(f->save());
    ASSERT_TRUE(closed(f));
    ASSERT_EQ(sent("Med/LabTestSave").size(), 1);
    const OJson d = lastSaved();
    EXPECT_EQ(d["NameEn"], "Ferritin");
    EXPECT_EQ(d["Grp"], "Iron");
    EXPECT_EQ(d["Low"], 30);
    EXPECT_EQ(d["High"], 400);
    EXPECT_EQ(d["Srv"], OJson::array({2}));
    // The client makes the id of a new test itself; 36 is the length of a UUID written with
    // hyphens and no braces.
    EXPECT_EQ(QString::fromStdString(d["Id"].get<std::string>()).size(), 36);
    EXPECT_FALSE(d.contains("Sort"));
    EXPECT_EQ(cachedIds().size(), 6);
    // The stamp has to come along with the tests, or the cache would not match the catalogue it
    // holds.
    EXPECT_EQ(LabStore::stamp(), standIn.labTests().stamp("clinic-a"));
    ASSERT_TRUE(waitFor([page] { return page->list() && page->list()->tests().size() == 6; }));
    EXPECT_EQ(countText(), "Tests in the list: 6");
    // The group typed in the form was not in the catalogue, so its filter button appears only with
    // the redraw.
    EXPECT_TRUE(waitFor([this] { return find("labGroup-Iron") != nullptr; }));
}

TEST_F(LabTestsPageTest, EditingStartsFromTheTestAndATextTestSwitchesItsFields) {
    signIn();
    LabTestsPage* page = openList();
    tapRow(page, "t1");
    LabTestForm* f = form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(find<Field>("labNameEn")->text(), "Hemoglobin");
    EXPECT_EQ(find<Field>("labLowF")->text(), "12");
    EXPECT_EQ(find<Field>("labCritHigh")->text(), "20");
    EXPECT_TRUE(find<QCheckBox>("labSrv-2")->isChecked());
    EXPECT_FALSE(find<QCheckBox>("labSrv-1")->isChecked());
    picture("lab-form-edit");
    typeInto(f, "labHighF", "16a");
    tapKey("labSave");
    // The alert names the field by its label, and the check stops the save before a request is
    // made.
    EXPECT_EQ(answerAlert(), "Not a number in: Women, if different");
    EXPECT_TRUE(sent("Med/LabTestSave").isEmpty());
    auto* kind = find<Picker>("labKind");
    ASSERT_NE(kind, nullptr);
    kind->combo()->setCurrentIndex(1);
    // Qt emits activated only for a choice by the user, not for setCurrentIndex, so the test sends
    // it itself.
    emit kind->combo()->activated(1);
    ASSERT_TRUE(waitFor([this] { return find("labChoices") != nullptr; }));
    EXPECT_FALSE(f->findChild<Field*>("labUnit")->isVisible());
    // The Arabic comma, the Latin comma and the line break all separate choices, and the trailing
    // comma adds no empty one: a, b, c.
    typeInto(f, "labChoices", "a، b,\nc, ");
    picture("lab-form-text");
    tapKey("labSave");
    ASSERT_TRUE(closed(f));
    const OJson d = lastSaved();
    EXPECT_EQ(d["Id"], "t1");
    EXPECT_EQ(d["Kind"], 1);
    // The unreadable "16a" no longer blocks the save once the kind is text; it goes out as null,
    // while the valid lower limit 13 is still sent.
    EXPECT_TRUE(d["HighF"].is_null());
    EXPECT_EQ(d["Low"], 13);
    EXPECT_EQ(d["Choices"], OJson::array({"a", "b", "c"}));
}

TEST_F(LabTestsPageTest, ARefusalOrABrokenConnectionKeepsTheFormAndTheCache) {
    signIn();
    LabTestsPage* page = openList();
    tapRow(page, "t3");
    LabTestForm* f = form();
    ASSERT_NE(f, nullptr);
    typeInto(f, "labUnit", "mmol/L");
    const QString stamp = LabStore::stamp();
    struct Case {
        ClinicFault fault;
        QString told;
    };
    // A refusal's own message is shown as it is, an empty one becomes "Error", and a broken
    // connection asks to be online.
    const QList<Case> cases{
        {{ClinicFault::Kind::Refuse, "Name taken", true, 0, {}, 1}, "Name taken"},
        {{ClinicFault::Kind::Refuse, "", false, 0, {}, 1}, "Error"},
        // Every try of the client breaks off.
        {{ClinicFault::Kind::Drop, "", true, 0, {}, -1}, L::t("mat.online")},
    };
    for (const Case& c : cases) {
        // Keeps a fault of one round from reaching the next. The same form serves all rounds, so
        // each must leave it open and idle.
        server.clearFaults();
        server.inject("Med/LabTestSave", c.fault);
        tapKey("labSave");
        EXPECT_EQ(answerAlert().toStdString(), c.told.toStdString());
        EXPECT_EQ(nav->top(), f);
        EXPECT_FALSE(f->busy());
        EXPECT_EQ(find<Field>("labUnit")->text(), "mmol/L");
        EXPECT_EQ(LabStore::stamp(), stamp);
        EXPECT_EQ(cachedIds().size(), 5);
    }
    EXPECT_EQ(standIn.labTests().stamp("clinic-a"), "lab-1");
}

TEST_F(LabTestsPageTest, DeleteAsksWithTheTitleAndTheReplyRemovesTheTest) {
    signIn();
    LabTestsPage* page = openList();
    tapRow(page, "t2");
    LabTestForm* f = form();
    ASSERT_NE(f, nullptr);
    tapKey("labDelete");
    // The question names the test, and answering no sends nothing and leaves the form open for the
    // second tap.
    EXPECT_EQ(answerConfirm(false), L::f("lab.deleteAsk", {"WBC"}));
    EXPECT_TRUE(sent("Med/LabTestDelete").isEmpty());
    tapKey("labDelete");
    answerConfirm(true);
    ASSERT_TRUE(closed(f));
    ASSERT_EQ(sent("Med/LabTestDelete").size(), 1);
    EXPECT_EQ(sentFields(sent("Med/LabTestDelete").first()), QStringList({"id=t2"}));
    EXPECT_EQ(cachedIds(), QStringList({"t1", "t3", "t4", "t5"}));
    EXPECT_TRUE(waitFor([page] { return page->list() && page->list()->rowOf("t2") < 0; }));
}

TEST_F(LabTestsPageTest, AnAcceptedReplyWithoutTheCatalogueFetchesItInsteadOfEmptyingTheCache) {
    signIn();
    LabTestsPage* page = openList();
    // Answers success with no catalogue and stores nothing, so the fetch that follows returns the
    // same five tests.
    server.handle("Med/LabTestSave", [](const ClinicRequest&) { return ClinicReply::ok(); });
    tapRow(page, "t1");
    LabTestForm* f = form();
    ASSERT_NE(f, nullptr);
    // Counted after the page's own loading, so the one extra request can only follow from the
    // save.
    const int fetched = server.count("Med/LabTests");
    tapKey("labSave");
    ASSERT_TRUE(closed(f));
    EXPECT_EQ(server.count("Med/LabTests"), fetched + 1);
    EXPECT_EQ(cachedIds().size(), 5);
}

TEST_F(LabTestsPageTest, AReplyArrivingAfterAnAccountSwitchIsNotWrittenIntoTheOtherCache) {
    signIn();
    LabTestsPage* page = openList();
    tapRow(page, "t1");
    LabTestForm* f = form();
    ASSERT_NE(f, nullptr);
    server.inject("Med/LabTestSave",
                  {ClinicFault::Kind::Delay, "", true, 0, std::chrono::milliseconds(400), 1});
    tapKey("labSave");
    // The switch must happen while the request is under way, within the 400 ms delay.
    ASSERT_TRUE(waitFor([f] { return f->busy(); }));
    const QString before = LocalStore::owner();
    AppSession::setScope("clinic-b:sara");
    // The session scope and the owner of the local store are switched separately, and both must be
    // the other account before the reply comes.
    testing_support::run(LocalStore::useOwner("clinic-b:sara"));
    ASSERT_TRUE(closed(f));
    // Checked only after the form has closed, when the late reply has been dealt with.
    EXPECT_FALSE(testing_support::run(LocalStore::getJson("clinic-b:lab-tests")));
    // Shows that the owner really changed; otherwise the check above would prove nothing.
    EXPECT_NE(LocalStore::owner(), before);
}
