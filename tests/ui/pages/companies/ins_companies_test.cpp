// The insurance companies screen and the company form against the clinic server stand-in: what a
// new or edited company sends, which entries are refused before sending, the live example, the
// list's lines, and what a save reloads.
#include <QGraphicsOpacityEffect>
#include <QPointer>

#include "core/text/amount_text.h"
#include "data/local/app_session.h"
#include "data/records/med_essentials.h"
#include "nuv_ui/controls/btn.h"
#include "ui/money/typed_amounts.h"
#include "ui/pages/admin/admin_fixture.h"
#include "ui/pages/companies/ins_companies_page.h"
#include "ui/pages/companies/ins_company_form.h"
#include "ui/pages/companies/ins_rule_row.h"
#include "ui/parts/band_seg.h"

// Drives the companies list and the company form through taps and typed text, then reads the
// outcome from the widgets and from the server's request log. A test signs in, opens the list or
// goes through it to a new form, types and taps save. It then either answers the alert of a
// refused save or waits for the form to leave the navigator before it reads the sent body. The
// order matters: a body can only be read once a save has been logged, and an open alert has to be
// answered before the form is used again.
class InsCompaniesTest : public AdminUiTest {
  protected:
    void SetUp() override {
        AdminUiTest::SetUp();
        pictureLangs = {"en", "fr", "ar"};
    }
    // The wait ends on an error as well as on a list, so a failed load does not use up the whole
    // timeout. A test that needs the list still has to check companies() itself.
    InsCompaniesPage* openList() {
        InsCompaniesPage* page = open(new InsCompaniesPage);
        EXPECT_TRUE(waitFor([page] { return page->companies() || page->error(); }));
        return page;
    }
    // Each poll casts the navigator's top page again, so this returns null if no company form
    // arrives in time. Callers assert on the result before using it.
    InsCompanyForm* form() {
        InsCompanyForm* f = nullptr;
        waitFor([&] { return (f = qobject_cast<InsCompanyForm*>(nav->top())) != nullptr; });
        return f;
    }
    InsCompanyForm* openNew() {
        openList();
        tapKey("insNew");
        return form();
    }
    // Takes the newest save in the log, so at least one must have been sent. Tests wait for the
    // form to close first.
    OJson lastSave() { return sent("Med/InsCompanySave").last().json(); }
    // The lambda keeps its own copy of the members, so the handler can go on answering after the
    // caller's temporary JSON is gone.
    void answer(const QString& path, const OJson& members) {
        server.handle(path, [members](const ClinicRequest&) { return ClinicReply::ok(members); });
    }
};

// The first save is refused for the missing name and leaves the form open, so the same form then
// sends the accepted one. The form offers no active switch for a new company, yet the body must
// still carry active as true.
TEST_F(InsCompaniesTest, ANewCompanyNeedsANameAndIsSentActiveWithTheServersIdToCome) {
    signIn();
    InsCompanyForm* f = openNew();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(find<Field>("insPct", f)->text(), "20");
    EXPECT_EQ(f->kind(), 0);
    EXPECT_EQ(f->findChild<QWidget*>("insActive"), nullptr);
    tapKey("insSave");
    EXPECT_EQ(answerAlert(), L::t("ins.needName"));
    EXPECT_TRUE(sent("Med/InsCompanySave").isEmpty());
    typeInto(f, "insName", "  Alpha Care ");
    picture("ins-company-new");
    // The QPointer turns null if the form is deleted, so the wait below ends whether the form was
    // destroyed or merely left the top of the navigator.
    QPointer<InsCompanyForm> guard(f);
    tapKey("insSave");
    ASSERT_TRUE(waitFor([&] { return !guard || nav->top() != guard; }));
    const OJson body = lastSave();
    EXPECT_EQ(body["id"], "");
    EXPECT_EQ(body["name"], "Alpha Care");
    EXPECT_EQ(body["sharePct"], 20);
    EXPECT_EQ(body["shareMax"], nullptr);
    EXPECT_EQ(body["discPct"], 0);
    EXPECT_EQ(body["active"], true);
    EXPECT_EQ(body["sort"], 0);
    EXPECT_EQ(body["rules"], OJson::array());
    // The keys are compared as an ordered list, so a key that is missing, added, renamed or moved
    // fails the test.
    QStringList keys;
    for (const auto& [k, v] : body.items()) keys << QString::fromStdString(k);
    EXPECT_EQ(keys,
              QStringList({"id", "name", "nameEn", "phone", "note", "shareKind", "sharePct", "shareFixed",
                           "shareMax", "coverMax", "discPct", "rules", "active", "sort"}));
}

// Each refused entry is put back before the next is tried, so every alert has a single cause. The
// same form then sends values at the edge of what is allowed.
TEST_F(InsCompaniesTest, SharesDiscountsCapsAndPricesOutOfRangeOrNotPlainNumbersAreRefused) {
    signIn();
    InsCompanyForm* f = openNew();
    ASSERT_NE(f, nullptr);
    typeInto(f, "insName", "Alpha");
    // A text that is no amount names its field; the caps' labels without their " · optional".
    const auto noAmount = [](const QString& label) {
        // Keeps what stands before the first separator: "X · optional" gives "X", and a label
        // without a separator comes back whole.
        return AmountText::refusal(label.section(QStringLiteral(" · "), 0, 0));
    };
    // The refusal for a rule's price also names its service, which is found by climbing from the
    // field to the InsRuleRow around it. The key must therefore belong to a field inside such a
    // row.
    const auto rulePrice = [&](const char* key) {
        QWidget* w = find<Field>(QString::fromLatin1(key), f);
        while (w && !qobject_cast<InsRuleRow*>(w)) w = w->parentWidget();
        return noAmount(L::t("ins.compPrice") + " (" + qobject_cast<InsRuleRow*>(w)->service().label() + ")");
    };
    // Percentages have one message for both a bad number and a bad range. Amounts have two: -3 is
    // a number but negative and gives the general message, while "abc" is no number and gives the
    // one naming the field.
    const struct {
        const char* key;
        QString typed;
        QString refusal;
    } cases[] = {
        {"insPct", "100.5", L::t("ins.badShare")},
        {"insPct", "-1", L::t("ins.badShare")},
        {"insPct", "1,500", L::t("ins.badShare")},
        {"insPct", "20%x", L::t("ins.badShare")},
        {"insDisc", "101", L::t("ins.badDisc")},
        {"insDisc", "-1", L::t("ins.badDisc")},
        {"insShareMax", "-3", L::t("ins.badAmount")},
        {"insShareMax", "abc", noAmount(L::t("ins.shareMax"))},
        {"insCoverMax", "1,50,0", noAmount(L::t("ins.coverMax"))},
        {"insRulePrice-1", "-1", L::t("ins.badAmount")},
        {"insRulePrice-2", "12 kg", rulePrice("insRulePrice-2")},
    };
    for (const auto& c : cases) {
        Field* entry = find<Field>(QString::fromLatin1(c.key), f);
        ASSERT_NE(entry, nullptr) << c.key;
        const QString was = entry->text();
        typeInto(f, c.key, c.typed);
        tapKey("insSave");
        EXPECT_EQ(answerAlert(), c.refusal) << c.key << " " << c.typed.toStdString();
        typeInto(f, c.key, was);
    }
    // The fixed amount is tried under its own kind, so the switch has to be complete before -5 is
    // typed.
    tapKey("insKindFixed");
    ASSERT_TRUE(waitFor([f] { return f->kind() == 1; }));
    typeInto(f, "insFixed", "-5");
    tapKey("insSave");
    EXPECT_EQ(answerAlert(), L::t("ins.badAmount"));
    // Eleven table cases and the negative fixed amount have been refused by now, and none of them
    // may have reached the server.
    EXPECT_TRUE(sent("Med/InsCompanySave").isEmpty());

    typeInto(f, "insFixed", "5000");
    typeInto(f, "insPct", "100.5");  // hidden with the fixed kind: neither checked nor sent
    // Three decimals are accepted and rounded to two, so 12.345 is sent as 12.35. The discount of
    // 100 below is the highest one allowed, as 101 was refused above.
    typeInto(f, "insShareMax", "12.345");
    typeInto(f, "insDisc", "100");
    QPointer<InsCompanyForm> guard(f);
    tapKey("insSave");
    ASSERT_TRUE(waitFor([&] { return !guard || nav->top() != guard; }));
    const OJson body = lastSave();
    EXPECT_EQ(body["shareKind"], 1);
    EXPECT_EQ(body["sharePct"], 0);
    EXPECT_EQ(body["shareFixed"], 5000);
    EXPECT_EQ(body["shareMax"], 12.35);
    EXPECT_EQ(body["coverMax"], nullptr);
    EXPECT_EQ(body["discPct"], 100);
}

// The company starts with a rule for service 9, which has no row in the form, and one for service
// 2, which has. Saving must carry the first through untouched and write the second as the row now
// stands.
TEST_F(InsCompaniesTest, RulesOfUnlistedServicesGoFirstAnOutRowHasNoPriceAndAnEmptyRowIsLeftOut) {
    signIn([](OJson& e) {
        e["insCompanies"][0]["rules"] =
            OJson::array({{{"srv", 9}, {"price", 70}, {"out", false}, {"appr", false}},
                          {{"srv", 2}, {"price", nullptr}, {"out", false}, {"appr", true}}});
    });
    InsCompaniesPage* page = openList();
    ASSERT_TRUE(page->companies());
    tapKey("insComp-c1");
    InsCompanyForm* f = form();
    ASSERT_NE(f, nullptr);
    ASSERT_NE(find("insActive"), nullptr);
    // The price is typed before the service is marked as not covered, so the save has to drop a
    // price that was really entered.
    typeInto(f, "insRulePrice-2", "35");
    tapKey("insRuleCov-2");
    auto* row = f->findChild<InsRuleRow*>("insRule-2");
    ASSERT_TRUE(waitFor([row] { return row->out(); }));
    EXPECT_FALSE(f->findChild<QWidget*>("insRuleAppr-2")->isVisible());
    QPointer<InsCompanyForm> guard(f);
    tapKey("insSave");
    ASSERT_TRUE(waitFor([&] { return !guard || nav->top() != guard; }));
    // Service 9 keeps its price of 70 and comes first. Service 2 loses both the typed 35 and its
    // earlier approval mark because it is out, and a service whose row was left empty adds no
    // rule.
    EXPECT_EQ(lastSave()["rules"], OJson::parse(R"([{"srv":9,"price":70.0,"out":false,"appr":false},
                               {"srv":2,"price":null,"out":true,"appr":false}])"));
    EXPECT_EQ(lastSave()["id"], "c1");
}

TEST_F(InsCompaniesTest, TheExampleFollowsACompanyPriceForTheFirstService) {
    signIn();
    InsCompanyForm* f = openNew();
    ASSERT_NE(f, nullptr);
    // With the default share of 20 percent, 150 splits into 30 and 120. A company price of 100
    // splits into 20 and 80, while the service's own price stays 150 in the text.
    EXPECT_EQ(f->example(), L::f("ins.example", {"Consultation", "150", "150", "120", "30"}));
    typeInto(f, "insRulePrice-1", "100");
    EXPECT_EQ(f->findChild<KitText*>("insExample")->text(),
              L::f("ins.example", {"Consultation", "150", "100", "80", "20"}));
    // Changes a copy of the session's essentials and sets it back whole. Without services there is
    // nothing to calculate with, so the example becomes empty.
    AppSession::setMed([] {
        MedEssentials med = AppSession::med();
        med.services.clear();
        return med;
    }());
    EXPECT_EQ(f->example(), "");
}

TEST_F(InsCompaniesTest, ASecondTapWhileSavingDoesNothingAndALostConnectionKeepsTheForm) {
    signIn();
    InsCompanyForm* f = openNew();
    ASSERT_NE(f, nullptr);
    typeInto(f, "insName", "Alpha");
    server.handle("Med/InsCompanySave", [](const ClinicRequest&) {
        ClinicReply reply = ClinicReply::refuse(QStringLiteral("Name taken"));
        // The delay keeps the first save under way while the second tap is made. With an instant
        // answer the form might no longer be busy, and the second tap would prove nothing.
        reply.delay = std::chrono::milliseconds(400);
        return reply;
    });
    tapKey("insSave");
    ASSERT_TRUE(f->busy());
    tapKey("insSave");
    EXPECT_EQ(answerAlert(), "Name taken");
    EXPECT_EQ(sent("Med/InsCompanySave").size(), 1);

    // A dropped connection has no server text to show, so the form's own online message is
    // expected. The typed name must survive and busy must be cleared, or the user could not try
    // again.
    server.inject("Med/InsCompanySave", ClinicFault{ClinicFault::Kind::Drop, {}, true, 0, {}, 1});
    tapKey("insSave");
    EXPECT_EQ(answerAlert(), L::t("ins.online"));
    EXPECT_EQ(nav->top(), f);
    EXPECT_EQ(find<Field>("insName", f)->text(), "Alpha");
    EXPECT_FALSE(f->busy());
}

TEST_F(InsCompaniesTest, TheListShowsSharesDiscountsAndStoppedCompaniesAsTheServerHasThem) {
    signIn();
    // The two companies differ in share kind, discount and state. The second spells its key
    // "Active", and the stopped mark expected below depends on that spelling being read too.
    answer("Med/InsCompanies", {{"companies", OJson::array({{{"id", "c1"},
                                                             {"name", "Fixed Co"},
                                                             {"shareKind", 1},
                                                             {"shareFixed", 5000},
                                                             {"discPct", 7.5},
                                                             {"active", true},
                                                             {"policies", 2}},
                                                            {{"id", "c2"},
                                                             {"name", "Pct Co"},
                                                             {"shareKind", 0},
                                                             {"sharePct", 12.5},
                                                             {"discPct", 0},
                                                             {"Active", false},
                                                             {"policies", 0}}})}});
    InsCompaniesPage* page = openList();
    ASSERT_NE(find("insComp-c1"), nullptr);
    // A discount of 7.5 is added after the share, while the second company's discount of 0 leaves
    // no trace in its line.
    EXPECT_EQ(find<KitText>("insDetails-c1")->text(),
              L::f("ins.share", {"5,000"}) + " · " + L::f("ins.disc", {"7.5%"}));
    EXPECT_EQ(find<KitText>("insDetails-c2")->text(), L::f("ins.share", {"12.5%"}));
    EXPECT_EQ(page->findChild<QWidget*>("insStopped-c1"), nullptr);
    ASSERT_NE(find("insStopped-c2"), nullptr);
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(find("insComp-c2")->graphicsEffect());
    ASSERT_NE(fade, nullptr);
    EXPECT_DOUBLE_EQ(fade->opacity(), InsCompaniesPage::kStoppedOpacity);
    EXPECT_EQ(find("insComp-c1")->graphicsEffect(), nullptr);
    picture("ins-companies");
    // A stopped company is faded but must still open on a tap.
    tapKey("insComp-c2");
    ASSERT_NE(form(), nullptr);
    nav->pop();

    server.inject("Med/InsCompanies", ClinicFault{ClinicFault::Kind::Refuse, {}, false, 0, {}, 1});
    // Runs the reload to its end, so the error can be checked without a wait. After a failed load
    // the button for a new company must be gone as well.
    testing_support::run(page->load());
    EXPECT_EQ(page->error().value_or(""), L::t("error"));
    EXPECT_EQ(page->findChild<QWidget*>("insNew"), nullptr);
}

TEST_F(InsCompaniesTest, AfterASaveTheListIsReadAgainAndThenTheEssentials) {
    signIn();
    InsCompaniesPage* page = openList();
    tapKey("insNew");
    InsCompanyForm* f = form();
    ASSERT_NE(f, nullptr);
    typeInto(f, "insName", "Beta");
    // Drops the requests of signing in and of the first load, so the log holds only what the save
    // sets off.
    clearLog();
    tapKey("insSave");
    ASSERT_TRUE(waitFor([page] { return page->companies() && page->companies()->size() == 2; }));
    // The essentials are read last, so the order of requests is complete only after this second
    // wait.
    ASSERT_TRUE(waitFor([] { return AppSession::med().insCompanies.size() == 2; }));
    QStringList order;
    for (const auto& r : server.requests()) order << r.path;
    EXPECT_EQ(order, QStringList({"Med/InsCompanySave", "Med/InsCompanies", "Med/Essentials"}));

    clearLog();
    tapKey("insNew");
    ASSERT_NE(form(), nullptr);
    nav->pop();
    // Gives a reload that might have been queued by leaving the form the chance to run, so the
    // empty log really means that closing without saving reads nothing.
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(InsCompaniesTest, ACapIsSentAsTheLanguageWritesAmountsOrRefusedNamingTheField) {
    signIn();
    for (const typed_amounts::TypedAmount& c : typed_amounts::cases()) {
        SCOPED_TRACE(typed_amounts::nameOf(c));
        // The language is set before the form is opened, so its fields are built and read in the
        // language of the case.
        typed_amounts::useLang(c.lang, &window);
        InsCompanyForm* f = openNew();
        ASSERT_NE(f, nullptr);
        typeInto(f, "insName", "Alpha");
        // Accepted saves of earlier cases stay in the log, so each case compares against the count
        // before its own tap.
        const qsizetype saves = sent("Med/InsCompanySave").size();
        typed_amounts::typeKeys(f->findChild<Field*>("insCoverMax"), c.typed);
        tapKey("insSave");
        if (c.amount) {
            QPointer<InsCompanyForm> guard(f);
            ASSERT_TRUE(waitFor([&] { return !guard || nav->top() != guard; }));
            ASSERT_EQ(sent("Med/InsCompanySave").size(), saves + 1);
            EXPECT_EQ(lastSave()["coverMax"], *c.amount);
        } else {
            EXPECT_EQ(answerAlert(),
                      AmountText::refusal(L::t("ins.coverMax").section(QStringLiteral(" · "), 0, 0)));
            EXPECT_EQ(sent("Med/InsCompanySave").size(), saves) << "nothing sent";
        }
        // An accepted case leaves the list open and a refused one leaves the form above it.
        // Popping down to home gives the next case the same start, and a pop that fails ends the
        // loop.
        while (nav->top() && nav->top()->objectName() != QStringLiteral("home") && nav->pop()) {
        }
        QCoreApplication::processEvents();
    }
}
