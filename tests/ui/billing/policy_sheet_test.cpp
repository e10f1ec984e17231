/*
 * Checks how an insurance policy is entered and listed: the sheet behind editPolicy, the
 * PolicyList that opens it, and the short label insuredLabel makes from a patient's policies. The
 * companies, switches and role come from AppSession and the texts from the current language, so
 * both are set before a widget or label is made, and the session is cleared afterwards. editPolicy
 * returns a pending result while its sheet is open; a test therefore works in the sheet first and
 * collects the result once the sheet has closed. Edits reach the list's policies only through a
 * saved or removed result.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>

#include "core/text/format.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/picker.h"
#include "nuv_ui/controls/pill.h"
#include "ui/billing/billing_ui.h"
#include "ui/billing/insured_label.h"
#include "ui/billing/policy_list.h"
#include "ui/billing/policy_sheet.h"

namespace {

namespace bu = billing_ui;

// Runs without signing in: the sheet needs only the session's companies and the language.
class PolicySheetTest : public ::testing::Test {
  protected:
    QWidget window;
    void SetUp() override {
        testing_support::run(L::setLang(QStringLiteral("en")));
        // Alpha and Gamma are active and Beta is stopped, so a new policy is offered two
        // companies: index 0 is Alpha and index 1 is Gamma.
        bu::useCompanies({bu::company("a", "Alpha", true, 20), bu::company("b", "Beta", false, 30),
                          bu::company("c", "Gamma", true, 10, "Gamma EN")});
        window.resize(700, 800);
        window.show();
    }
    // The session is global, so the companies set here would otherwise carry over into the next
    // test.
    void TearDown() override { AppSession::clear(); }

    // Opens the sheet, lets `fill` work in it, and saves; the sheet's outcome, or none when it
    // stayed open (then the refusal's message is in `refused`).
    std::optional<PolicyEdit> saveWith(std::optional<InsCover> cover,
                                       const std::function<void(QDialog*)>& fill,
                                       QString* refused = nullptr) {
        // The result is kept and not waited for yet: it completes only when the sheet closes, and
        // the code below is what closes it.
        auto editing = editPolicy(&window, std::move(cover));
        QDialog* sheet = bu::openDialog(QStringLiteral("policySheet"));
        // EXPECT with a return of its own, because ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_NE(sheet, nullptr);
        if (!sheet) return std::nullopt;
        fill(sheet);
        bu::press(sheet, QStringLiteral("policySave"));
        // Saving ends in one of two ways: an alert when the entry is refused, or a closed sheet
        // when it is accepted. Waiting for either one keeps a refusal from running into the
        // timeout.
        testing_support::waitUntil([] {
            return bu::anyVisible(QStringLiteral("alert")) || !bu::anyVisible(QStringLiteral("policySheet"));
        });
        if (bu::anyVisible(QStringLiteral("alert"))) {
            const QString message = bu::takeAlert();
            if (refused) *refused = message;
            EXPECT_TRUE(bu::anyVisible(QStringLiteral("policySheet"))) << "a refusal leaves the sheet open";
            // After a refusal the edit is still pending; dismissing the sheet completes it, and a
            // dismissed sheet has to give no result.
            sheet->reject();
            EXPECT_FALSE(testing_support::run(std::move(editing)).has_value());
            return std::nullopt;
        }
        return testing_support::run(std::move(editing));
    }

    // The index counts the companies offered in this sheet, not those of the session.
    static void pickCompany(QDialog* sheet, int index) {
        auto* picker = bu::child<Picker>(sheet, QStringLiteral("policyCompany"));
        ASSERT_NE(picker, nullptr);
        picker->combo()->setCurrentIndex(index);
        // Setting the index in code does not make a combo box emit activated, which Qt keeps for a
        // choice by the user, so the signal is sent by hand.
        emit picker->combo()->activated(index);
        QApplication::processEvents();
        // The second round runs what the first one may have queued.
        QApplication::processEvents();
    }
};

// The bounds 0 and 100 are valid shares, while -1 and 101 are refused. A field left empty or blank
// is refused too and does not fall back to the company's share, since an own share was asked for.
// In English "12,5" is not read as 12.5, and a number followed by other text is not cut down to
// the number. 12.345 is stored as 12.35.
TEST_F(PolicySheetTest, TheOwnShareIsReadStrictlyAndRoundedToCents) {
    struct Case {
        QString typed;
        std::optional<double> stored;  // none: refused with ins.badShare
    };
    const std::vector<Case> cases = {
        {"12.345", 12.35},       {"12,5", std::nullopt}, {"0", 0.0},
        {"100", 100.0},          {"", std::nullopt},     {"  ", std::nullopt},
        {"101", std::nullopt},   {"-1", std::nullopt},   {"1,500", std::nullopt},
        {"12 kg", std::nullopt},
    };
    for (const Case& c : cases) {
        QString refused;
        const auto out = saveWith(
            std::nullopt,
            [&](QDialog* sheet) {
                // Company and card are filled in validly, so a refusal can only be about the
                // share.
                pickCompany(sheet, 0);
                bu::type(sheet, QStringLiteral("policyCard"), QStringLiteral("A-1"));
                // The own share has to be chosen before its percentage is typed.
                bu::press(sheet, QStringLiteral("policyShareOwn"));
                bu::type(sheet, QStringLiteral("policyPct"), c.typed);
            },
            &refused);
        if (c.stored) {
            ASSERT_TRUE(out.has_value()) << qPrintable(c.typed) << " refused: " << qPrintable(refused);
            // A share lost on the way would leave this empty, which is not the same as a stored 0.
            ASSERT_TRUE(out->cover->sharePct.has_value());
            EXPECT_DOUBLE_EQ(*out->cover->sharePct, *c.stored) << qPrintable(c.typed);
        } else {
            EXPECT_FALSE(out.has_value()) << qPrintable(c.typed);
            EXPECT_EQ(refused, L::t("ins.badShare")) << qPrintable(c.typed);
        }
    }
}

// The co-pay is read as the interface language writes numbers: the French decimal comma in French,
// the Arabic separators everywhere.
TEST_F(PolicySheetTest, TheOwnShareFollowsTheLanguagesWriting) {
    struct Case {
        const char* lang;
        QString typed;
        std::optional<double> stored;
    };
    // The comma is a decimal sign in French only, so "12,5" gives 12.5 there and is refused in
    // English and Arabic. The point is accepted in French as well. The Arabic entry uses Arabic
    // digits and the Arabic decimal separator and gives 12.5.
    const std::vector<Case> cases = {
        {"fr", "12,5", 12.5}, {"en", "12,5", std::nullopt}, {"ar", "12,5", std::nullopt},
        {"fr", "12.5", 12.5}, {"en", "12.5", 12.5},         {"ar", QString::fromUtf8("١٢٫٥"), 12.5},
    };
    for (const Case& c : cases) {
        // Set before the sheet opens, as the sheet reads and answers in the current language; the
        // expected refusal below is looked up in that same language.
        testing_support::run(L::setLang(QString::fromLatin1(c.lang)));
        QString refused;
        const auto out = saveWith(
            std::nullopt,
            [&](QDialog* sheet) {
                pickCompany(sheet, 0);
                bu::type(sheet, QStringLiteral("policyCard"), QStringLiteral("A-1"));
                bu::press(sheet, QStringLiteral("policyShareOwn"));
                bu::type(sheet, QStringLiteral("policyPct"), c.typed);
            },
            &refused);
        if (c.stored) {
            ASSERT_TRUE(out.has_value())
                << c.lang << " " << qPrintable(c.typed) << " refused: " << qPrintable(refused);
            // The -1 stands for a missing share: the comparison then fails with a message, where
            // reading an empty optional would be undefined.
            EXPECT_DOUBLE_EQ(out->cover->sharePct.value_or(-1), *c.stored) << c.lang;
        } else {
            EXPECT_FALSE(out.has_value()) << c.lang << " " << qPrintable(c.typed);
            EXPECT_EQ(refused, L::t("ins.badShare")) << c.lang;
        }
    }
    // The language is global and outlives the loop, which ends in Arabic.
    testing_support::run(L::setLang(QStringLiteral("en")));
}

// No company is preselected, even though two are on offer, so a card number alone is refused for
// the missing company. With a company picked, a card number of spaces counts as empty.
TEST_F(PolicySheetTest, ANewPolicyIsCheckedForItsCompanyThenItsCard) {
    QString refused;
    EXPECT_FALSE(saveWith(
        std::nullopt,
        [](QDialog* sheet) { bu::type(sheet, QStringLiteral("policyCard"), QStringLiteral("A-1")); },
        &refused));
    EXPECT_EQ(refused, L::t("ins.needCompany"));
    EXPECT_FALSE(saveWith(
        std::nullopt,
        [](QDialog* sheet) {
            pickCompany(sheet, 1);
            bu::type(sheet, QStringLiteral("policyCard"), QStringLiteral("   "));
        },
        &refused));
    EXPECT_EQ(refused, L::t("ins.needCard"));

    const auto out = saveWith(std::nullopt, [](QDialog* sheet) {
        // Index 1 is Gamma: Beta stands between the two active companies in the session but is
        // left out of this sheet.
        pickCompany(sheet, 1);
        bu::type(sheet, QStringLiteral("policyCard"), QStringLiteral("  C-7 "));
        bu::type(sheet, QStringLiteral("policyPlan"), QStringLiteral(" gold "));
    });
    ASSERT_TRUE(out && out->cover);
    EXPECT_FALSE(out->removed);
    EXPECT_EQ(out->cover->compId, "c") << "the stopped company is not offered to a new policy";
    EXPECT_EQ(out->cover->memberNo, "C-7");
    EXPECT_EQ(out->cover->plan, "gold");
    // What was not entered stays unset and is not filled with a value: no own share and no end
    // date. The policy starts active and already has an id, although none was typed.
    EXPECT_FALSE(out->cover->sharePct.has_value());
    EXPECT_FALSE(out->cover->validTo.has_value());
    EXPECT_TRUE(out->cover->active);
    EXPECT_FALSE(out->cover->id.isEmpty());
}

// Offering only active companies here would drop Beta from the choice, and the policy would show
// no company or a wrong one. So the sheet has three entries, the two active companies and the
// policy's own.
TEST_F(PolicySheetTest, APolicyOfAStoppedCompanyKeepsItOfferedInItsOwnSheet) {
    auto editing = editPolicy(&window, bu::cover("p1", "b"));
    QDialog* sheet = bu::openDialog(QStringLiteral("policySheet"));
    ASSERT_NE(sheet, nullptr);
    auto* picker = bu::child<Picker>(sheet, QStringLiteral("policyCompany"));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->combo()->count(), 3);
    EXPECT_EQ(picker->combo()->currentText(), "Beta");
    // The sheet has to be closed before the pending result can be collected.
    sheet->reject();
    EXPECT_FALSE(testing_support::run(std::move(editing)).has_value());
}

// The policy without an end date opens with the box off; one click turns it on and proposes 31
// December of the current year, which is stored as it stands.
TEST_F(PolicySheetTest, TheEndDateProposesTheLastDayOfTheYearAndOffStoresNone) {
    const auto on = saveWith(bu::cover("p1", "a"), [](QDialog* sheet) {
        auto* check = bu::child<QCheckBox>(sheet, QStringLiteral("optionalDate-check"));
        ASSERT_NE(check, nullptr);
        check->click();
    });
    ASSERT_TRUE(on && on->cover && on->cover->validTo);
    EXPECT_EQ(on->cover->validTo->date(), QDate(format::today().date().year(), 12, 31));

    InsCover ending = bu::cover("p2", "a", QDate(2030, 5, 6));
    // A policy with an end date opens with the box on, so the same click removes the date.
    const auto off = saveWith(ending, [](QDialog* sheet) {
        bu::child<QCheckBox>(sheet, QStringLiteral("optionalDate-check"))->click();
    });
    ASSERT_TRUE(off && off->cover);
    EXPECT_FALSE(off->cover->validTo.has_value());
}

TEST_F(PolicySheetTest, TurningTheOtherHolderOffEmptiesHolderAndRelation) {
    InsCover held = bu::cover("p1", "a");
    held.holder = QStringLiteral("Sami");
    held.relation = QStringLiteral("father");
    // Typing replaces the old text: " Sami K " ends up as "Sami K", trimmed, and the relation
    // stays although it was not touched.
    const auto kept = saveWith(held, [](QDialog* sheet) {
        bu::type(sheet, QStringLiteral("policyHolder"), QStringLiteral(" Sami K "));
    });
    ASSERT_TRUE(kept && kept->cover);
    EXPECT_EQ(kept->cover->holder, "Sami K");
    EXPECT_EQ(kept->cover->relation, "father");
    // held was passed by value, so the first save left it as it was and this sheet again opens
    // with Sami and father. Switching the box off has to clear both fields, since a relation
    // without a holder would mean nothing.
    const auto dropped = saveWith(
        held, [](QDialog* sheet) { bu::child<QCheckBox>(sheet, QStringLiteral("policyOther"))->click(); });
    ASSERT_TRUE(dropped && dropped->cover);
    EXPECT_TRUE(dropped->cover->holder.isEmpty());
    EXPECT_TRUE(dropped->cover->relation.isEmpty());
}

// Takes over the companies and pickCompany from the sheet's fixture and adds a list working on
// covers.
class PolicyListTest : public PolicySheetTest {
  protected:
    QList<InsCover> covers;
    int changes = 0;
    PolicyList* list = nullptr;
    // The list edits covers through the pointer and reports each change through the callback.
    // window owns the new list, and an earlier one is not deleted here, so a test that builds
    // several removes them itself.
    void makeList(bool editable = true) {
        list = new PolicyList(
            &covers, [this] { ++changes; }, editable, &window);
        list->resize(600, 500);
        list->show();
    }
};

// A stopped company blocks new policies but not the opening of an existing one, whose sheet still
// offers its own company.
TEST_F(PolicyListTest, WithoutAnActiveCompanyTheAddButtonIsOffAndSaysWhyWhileRowsStillOpen) {
    bu::useCompanies({bu::company("b", "Beta", false)});
    covers = {bu::cover("p1", "b")};
    makeList();
    auto* add = bu::child<Btn>(list, QStringLiteral("policyAdd"));
    ASSERT_NE(add, nullptr);
    EXPECT_FALSE(add->tappable());
    auto* why = bu::child<KitText>(list, QStringLiteral("policyNoCompanies"));
    ASSERT_NE(why, nullptr);
    EXPECT_EQ(why->text(), L::t("ins.noCompanies"));
    bu::press(list, QStringLiteral("policy-0"));
    QDialog* sheet = bu::openDialog(QStringLiteral("policySheet"));
    ASSERT_NE(sheet, nullptr);
    sheet->reject();
    // The dismissal has to be worked through first; a count taken earlier could miss a late
    // report.
    testing_support::waitUntil([] { return !bu::anyVisible(QStringLiteral("policySheet")); });
    EXPECT_EQ(changes, 0);

    bu::useCompanies({bu::company("a", "Alpha", true)});
    // The list does not follow the session by itself: after the companies change it has to be
    // refreshed before the button and the notice follow.
    list->refresh();
    EXPECT_TRUE(bu::child<Btn>(list, QStringLiteral("policyAdd"))->tappable());
    EXPECT_EQ(bu::child<KitText>(list, QStringLiteral("policyNoCompanies")), nullptr);
}

TEST_F(PolicyListTest, ReadOnlyListHasNoAddButtonAndRowsDoNotOpen) {
    covers = {bu::cover("p1", "a")};
    makeList(false);
    EXPECT_EQ(bu::child(list, QStringLiteral("policyAdd")), nullptr);
    bu::press(list, QStringLiteral("policy-0"));
    // Gives a sheet the chance to open, so that its absence below means something.
    QApplication::processEvents();
    EXPECT_FALSE(bu::anyVisible(QStringLiteral("policySheet")));
}

TEST_F(PolicyListTest, RemovingTheSecondOfThreeRenumbersTheRestAndReportsOnce) {
    covers = {bu::cover("p1", "a"), bu::cover("p2", "a"), bu::cover("p3", "c")};
    // A number that no position in the list has: the 0 and 1 found at the end can only come from
    // renumbering.
    for (auto& c : covers) c.sort = 7;
    makeList();
    bu::press(list, QStringLiteral("policy-1"));
    QDialog* sheet = bu::openDialog(QStringLiteral("policySheet"));
    ASSERT_NE(sheet, nullptr);
    bu::press(sheet, QStringLiteral("policyRemove"));
    QDialog* ask = bu::openDialog(QStringLiteral("confirm"));
    ASSERT_NE(ask, nullptr);
    // Removal asks first; the policy goes only after the yes.
    bu::press(ask, QStringLiteral("confirm-yes"));
    // Waits for the first report and then runs one more round of events, so that a second report
    // would show in the exact count below.
    ASSERT_TRUE(testing_support::waitUntil([&] { return changes > 0; }));
    QApplication::processEvents();
    ASSERT_EQ(covers.size(), 2);
    EXPECT_EQ(covers[0].id, "p1");
    EXPECT_EQ(covers[1].id, "p3");
    EXPECT_EQ(covers[0].sort, 0);
    EXPECT_EQ(covers[1].sort, 1);
    EXPECT_EQ(changes, 1);
    // The rows are named by position, so after the removal policy-1 is the row of p3 and policy-2
    // no longer exists.
    EXPECT_NE(bu::child(list, QStringLiteral("policy-1")), nullptr);
    EXPECT_EQ(bu::child(list, QStringLiteral("policy-2")), nullptr);
}

// The sheet works on its own copy: the flipped switch is lost with the dismissal, and the list's
// policy stays active.
TEST_F(PolicyListTest, ADismissedSheetChangesNothingEvenAfterTheActiveSwitchWasFlipped) {
    covers = {bu::cover("p1", "a")};
    makeList();
    bu::press(list, QStringLiteral("policy-0"));
    QDialog* sheet = bu::openDialog(QStringLiteral("policySheet"));
    ASSERT_NE(sheet, nullptr);
    bu::child<QCheckBox>(sheet, QStringLiteral("policyActive"))->click();
    QApplication::processEvents();
    sheet->reject();
    testing_support::waitUntil([] { return !bu::anyVisible(QStringLiteral("policySheet")); });
    QApplication::processEvents();
    EXPECT_TRUE(covers[0].active);
    EXPECT_EQ(changes, 0);
}

TEST_F(PolicyListTest, AnAddedPolicyIsAppendedAndNumbered) {
    covers = {bu::cover("p1", "a")};
    makeList();
    bu::press(list, QStringLiteral("policyAdd"));
    QDialog* sheet = bu::openDialog(QStringLiteral("policySheet"));
    ASSERT_NE(sheet, nullptr);
    pickCompany(sheet, 0);
    bu::type(sheet, QStringLiteral("policyCard"), QStringLiteral("N-1"));
    bu::press(sheet, QStringLiteral("policySave"));
    ASSERT_TRUE(testing_support::waitUntil([&] { return changes == 1; }));
    ASSERT_EQ(covers.size(), 2);
    EXPECT_EQ(covers[1].memberNo, "N-1");
    // The new policy takes its position in the list as its number: the second one gets 1.
    EXPECT_EQ(covers[1].sort, 1);
}

// The states are tried in a fixed order: the policy stopped, then ended, then its company stopped,
// else valid. A policy that is both stopped and three days past its end therefore reads as
// stopped. A company id the session does not know counts as a stopped company. A policy ending
// today is still valid.
TEST_F(PolicyListTest, EachRowShowsTheFirstStateThatApplies) {
    const QDate today = format::today().date();
    struct Case {
        InsCover cover;
        QString state;
        bool usable;
    };
    const std::vector<Case> cases = {
        {bu::cover("stoppedAndEnded", "a", today.addDays(-3), false), L::t("ins.stopped"), false},
        {bu::cover("ended", "a", today.addDays(-1)),
         L::f("ins.ended", {format::ltrRun(format::ymd(today.addDays(-1)))}), false},
        {bu::cover("companyStopped", "b"), L::t("ins.compStopped"), false},
        {bu::cover("companyGone", "zz"), L::t("ins.compStopped"), false},
        {bu::cover("endsToday", "a", today), L::t("ins.valid"), true},
        {bu::cover("open", "c"), L::t("ins.valid"), true},
    };
    for (const Case& c : cases) {
        covers = {c.cover};
        makeList();
        auto* pill = bu::child<Pill>(list, QStringLiteral("policyState-0"));
        ASSERT_NE(pill, nullptr) << qPrintable(c.cover.id);
        EXPECT_EQ(pill->text(), c.state) << qPrintable(c.cover.id);
        // usableToday has to agree with the label: true just where the row says valid.
        EXPECT_EQ(PolicyList::usableToday(c.cover), c.usable) << qPrintable(c.cover.id);
        // Keeps the lists of earlier cases from piling up in window; the next makeList sets the
        // pointer again.
        delete list;
    }
    // A policy whose company is unknown still gets its row, with a dash for the name. Gamma
    // appears under its English name because the language is English, and the own share keeps its
    // fraction: 12.5 reads "12.5%".
    covers = {bu::cover("gone", "zz"), bu::cover("own", "c")};
    covers[1].sharePct = 12.5;
    makeList();
    EXPECT_EQ(bu::child<KitText>(list, QStringLiteral("policyCompany-0"))->text(), QStringLiteral("—"));
    EXPECT_EQ(bu::child<KitText>(list, QStringLiteral("policyCompany-1"))->text(),
              QStringLiteral("Gamma EN"));
    EXPECT_EQ(bu::child<KitText>(list, QStringLiteral("policyShare-1"))->text(),
              L::f("ins.share", {"12.5%"}));
}

// No label and the ended label are different answers: without a policy there is none, while
// policies of which none is usable give the ended text, also when the reason is a stopped company
// and not a date.
TEST(InsuredLabelTest, NamesTheFirstUsablePolicysCompanyOrSaysItEnded) {
    // Comes before the case table, whose expected texts are looked up while it is built.
    testing_support::run(L::setLang(QStringLiteral("en")));
    const QDate today = format::today().date();
    const QList<InsCompany> companies = {bu::company("a", "Alpha", true), bu::company("b", "Beta", false),
                                         bu::company("c", "Gamma", true, 10, "Gamma EN")};
    struct Case {
        const char* name;
        bool insOn;
        long long build;
        bool demo;
        QString role;
        QList<InsCover> covers;
        std::optional<QString> label;
    };
    // The first four cases hold a usable policy, so only the switch, the build, the demo and the
    // role decide them: build 14 passes in the demo alone, and the staff role gets no label even
    // at build 20. In the last case Beta's policy is passed over as stopped and Gamma's is named,
    // before Alpha's, which is usable as well.
    const std::vector<Case> cases = {
        {"insurance off", false, 20, false, {}, {bu::cover("1", "a")}, std::nullopt},
        {"build 14", true, 14, false, {}, {bu::cover("1", "a")}, std::nullopt},
        {"build 14 in the demo", true, 14, true, {}, {bu::cover("1", "a")}, L::f("ins.insured", {"Alpha"})},
        {"staff", true, 20, false, QStringLiteral("staff"), {bu::cover("1", "a")}, std::nullopt},
        {"no policy", true, 20, false, {}, {}, std::nullopt},
        {"stopped company only", true, 20, false, {}, {bu::cover("1", "b")}, L::t("ins.endedChip")},
        {"ended only", true, 20, false, {}, {bu::cover("1", "a", today.addDays(-1))}, L::t("ins.endedChip")},
        {"first usable of several",
         true,
         20,
         false,
         {},
         {bu::cover("1", "b"), bu::cover("2", "c"), bu::cover("3", "a")},
         L::f("ins.insured", {"Gamma EN"})},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so a role or switch from the case before cannot linger.
        MedEssentials med;
        med.insOn = c.insOn;
        med.serverBuild = c.build;
        med.role = c.role;
        med.insCompanies = companies;
        AppSession::setMed(med);
        AppSession::setDemo(c.demo);
        // Only the policies are passed in; the companies, build and role come from the session,
        // which is why it is set up first.
        EXPECT_EQ(insuredLabel(c.covers), c.label) << c.name;
    }
    // Done by hand, as this test has no fixture to clear the session.
    AppSession::clear();
}

}  // namespace
