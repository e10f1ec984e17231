// The claims overview and a company's statement against the clinic server stand-in: the overdue
// mark and the company bar from the server's figures, one or two panes by width, the selection
// across reloads, the demo, and creating a batch from a month.
#include "claims_fixture.h"
#include "core/env/clock.h"
#include "nuv_ui/charts/seg_bar.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/theme/c.h"
#include "ui/pages/claims/company_statement.h"

// Alpha falls short of 14 days, Beta is just past them and Gamma's time can't be read, so only
// Beta carries the mark.
TEST_F(ClaimsUiTest, TheOverdueMarkAndTheBarFollowTheServersFigures) {
    signIn();
    // The page reads the clock again later than this, so the times keep clear of the boundary:
    // Beta is a minute past 14 days and Alpha an hour short, and a slow run changes neither
    // result.
    const QDateTime now = Clock::now();
    answer(
        "Med/Claims",
        overview(OJson::array(
            {company("c1", "Alpha", 100, 0.05, 99.95, now.addDays(-14).addSecs(3600).toString(Qt::ISODate)),
             company("c2", "Beta", 0, 0, 0, now.addDays(-14).addSecs(-60).toString(Qt::ISODate)),
             company("c3", "Gamma", 50, 0, 0, "yesterday-ish")})));
    openClaims();
    ASSERT_NE(find("clmComp-c1"), nullptr);
    EXPECT_EQ(nav->top()->findChild<QWidget*>("clmLate-c1"), nullptr);  // 13 days 23 hours
    // Asserted rather than expected, because the chip is dereferenced below.
    ASSERT_NE(find<ChipFace>("clmLate-c2"), nullptr);
    EXPECT_EQ(nav->top()->findChild<QWidget*>("clmLate-c3"), nullptr);
    EXPECT_EQ(find<ChipFace>("clmLate-c2")->text(), L::n("clm.sentAgo", 14));

    const auto weights = [this](const char* id) {
        QList<int> out;
        for (const auto& [weight, colour] : find<SegBar>(QStringLiteral("clmBar-") + id)->segments())
            out << weight;
        return out;
    };
    EXPECT_EQ(weights("c1"), QList<int>({1, 999}));
    // Nothing is owed to Beta's account, so the page draws one segment in the soft line colour in
    // place of the parts.
    EXPECT_EQ(weights("c2"), QList<int>({1}));  // the plain bar
    EXPECT_EQ(find<SegBar>("clmBar-c2")->segments()[0].second, C::lineSoft());
    // Gamma owes 50 but has nothing unclaimed or waiting, so its bar has no segments at all,
    // unlike Beta's plain one.
    EXPECT_EQ(weights("c3"), QList<int>());
}

TEST_F(ClaimsUiTest, AWindowOf1000PixelsShowsTwoPanesAnd999One) {
    signIn();
    answer("Med/Claims", overview(OJson::array({company("c1", "Alpha", 100, 100, 0)})));
    for (const auto& [width, two] : {std::pair{1000, true}, std::pair{999, false}}) {
        // The width is set before the page opens, so each page is laid out at the size under test;
        // 1000 itself already counts as wide.
        window.resize(width, 800);
        ClaimsPage* page = openClaims();
        // The capture is written two = two because C++17 doesn't let a lambda capture a structured
        // binding by its bare name.
        ASSERT_TRUE(waitFor([page, two = two] { return page->twoPanes() == two && page->data(); })) << width;
        if (two)
            EXPECT_TRUE(waitFor([page] { return page->statement() && page->statement()->isVisible(); }));
        else
            EXPECT_EQ(page->statement(), nullptr);
        nav->pop();
    }
}

TEST_F(ClaimsUiTest, ASelectedCompanyMissingAfterAReloadGivesWayToTheFirst) {
    signIn();
    window.resize(1100, 800);
    answer("Med/Claims",
           overview(OJson::array({company("c1", "Alpha", 100, 100, 0), company("c2", "Beta", 50, 0, 50)})));
    // In two panes the first company is selected without a tap, so the statement beside the list
    // has something to show.
    ClaimsPage* page = openClaims();
    EXPECT_EQ(page->selected(), "c1");
    tapKey("clmComp-c2");
    ASSERT_TRUE(waitFor([page] { return page->selected() == "c2"; }));
    const int loads = page->loads();
    testing_support::run(page->load());
    EXPECT_EQ(page->selected(), "c2");
    EXPECT_EQ(page->loads(), loads + 1);
    // The statement's object name joins the company and the load count, which proves that the pane
    // belongs to the latest load and not to the one before it.
    EXPECT_EQ(page->statement()->objectName(), QStringLiteral("c2/%1").arg(loads + 1));
    // Beta is gone and Gamma now leads. The selection must go to c3, the first in the new list,
    // and not back to c1, which was first before.
    answer("Med/Claims",
           overview(OJson::array({company("c3", "Gamma", 10, 10, 0), company("c1", "Alpha", 100, 100, 0)})));
    testing_support::run(page->load());
    EXPECT_EQ(page->selected(), "c3");
    // With no companies left the selection becomes empty, so no statement can point at a company
    // that has gone.
    answer("Med/Claims", overview(OJson::array()));
    testing_support::run(page->load());
    EXPECT_EQ(page->selected(), "");
    EXPECT_NE(find("clmEmpty"), nullptr);
}

TEST_F(ClaimsUiTest, TheDemoAndOfflineShowTheirReasonAndSendNothing) {
    signIn();
    // Each setter pairs with the reason the page should give. The second one turns the demo off
    // first, or both states would hold at once and the offline reason would not be tested alone.
    const std::pair<std::function<void()>, QString> cases[] = {
        {[] { AppSession::setDemo(true); }, L::t("demo.noServer")},
        {[] {
             AppSession::setDemo(false);
             AppSession::setOffline(true);
         },
         L::t("ins.online")},
    };
    for (const auto& [set, reason] : cases) {
        set();
        // openClaims waits for data or an error, so it returns here although no request is made.
        ClaimsPage* page = openClaims();
        EXPECT_EQ(page->error().value_or(""), reason);
        EXPECT_FALSE(page->data());
        nav->pop();
    }
    EXPECT_TRUE(sent("Med/Claims").isEmpty());
}

// A refusal without words of its own shows the general error, while a dropped connection shows the
// same text as being offline. The second load runs on the same page, so its message must replace
// the first.
TEST_F(ClaimsUiTest, ARefusalOrABrokenConnectionTakesThePlaceOfTheContent) {
    signIn();
    server.inject("Med/Claims", ClinicFault{ClinicFault::Kind::Refuse, {}, false, 0, {}, 1});
    ClaimsPage* page = openClaims();
    EXPECT_EQ(page->error().value_or(""), L::t("error"));
    server.inject("Med/Claims", ClinicFault{ClinicFault::Kind::Drop, {}, true, 0, {}, -1});
    testing_support::run(page->load());
    EXPECT_EQ(page->error().value_or(""), L::t("ins.online"));
}

TEST_F(ClaimsUiTest, AUserWithoutTheClaimsRightSeesTheServersRefusalAndNothingChanges) {
    signIn();
    // The batch is made while Omar still has the right; once it is withheld, creating one would be
    // refused and there would be nothing to open.
    const QString id = batchOnServer(false);
    standIn.reference().withholdClaims("omar");
    ClaimsPage* page = openClaims();
    EXPECT_EQ(page->error().value_or(""), testing_support::ClinicReference::noClaimsRight());
    ClaimPage* batch = openBatch(id);
    EXPECT_EQ(batch->error().value_or(""), testing_support::ClinicReference::noClaimsRight());
    // Still the one batch made above, so opening the two refused pages added and removed nothing.
    EXPECT_EQ(standIn.claims().batches("clinic-a").size(), 1);
}

TEST_F(ClaimsUiTest, TheOverviewOfTheStandInsBatchesListsTheOpenOnesInOnePane) {
    signIn();
    // Order decides the figures: the first bill goes into a sent batch and its 120 is waiting,
    // while v2 is billed afterwards, belongs to no batch and leaves its 120 unclaimed.
    batchOnServer(true);
    insuredBill("v2");
    ClaimsPage* page = openClaims();
    ASSERT_TRUE(page->data());
    EXPECT_EQ(page->data()->d("waiting"), 120);
    EXPECT_EQ(page->data()->d("unclaimed"), 120);
    ASSERT_NE(find("clmOpenBatches"), nullptr);
    picture("claims-overview");
    const QString id = page->data()->list("open").first().s("id");
    tapKey("clmOpen-" + id);
    ClaimPage* batch = topAs<ClaimPage>();
    ASSERT_NE(batch, nullptr);
    ASSERT_TRUE(waitFor([batch] { return batch->data().has_value(); }));
    // The count is taken before the batch closes, so the wait below can only be met by a load that
    // closing it set off.
    const int loads = page->loads();
    nav->pop();
    ASSERT_TRUE(waitFor([page, loads] { return page->loads() > loads; }));
}

namespace {

// One month row as the server lists it; from and to are the dates a creation request sends, while
// month is the key and caption.
OJson claimsMonth(const char* month, const char* from, const char* to, int bills, double amount,
                  int noApproval) {
    return OJson{{"month", month}, {"from", from},     {"to", to},
                 {"bills", bills}, {"amount", amount}, {"noApproval", noApproval}};
}

}  // namespace

TEST_F(ClaimsUiTest, TheConfirmationNamesCompanyMonthCountAndAmountAndWarnsOfMissingApprovals) {
    signIn();
    answer("Med/Claims", overview(OJson::array({company("c1", "Alpha", 100, 100, 0)})));
    answer("Med/ClaimsCompany",
           {{"data",
             {{"months", OJson::array({claimsMonth("2024-03", "2024-03-01", "2024-03-31", 12, 12345.6, 0),
                                       claimsMonth("2024-04", "2024-04-01", "2024-04-30", 5, 800, 3)})},
              {"claims", OJson::array()}}}});
    openClaims();
    tapKey("clmComp-c1");
    ASSERT_NE(find("clmMonth-2024-03"), nullptr);
    // March has no missing approvals and so no chip; April has three and shows them.
    EXPECT_EQ(nav->top()->findChild<QWidget*>("clmNoAppr-2024-03"), nullptr);
    ASSERT_NE(find<ChipFace>("clmNoAppr-2024-04"), nullptr);
    EXPECT_EQ(find<ChipFace>("clmNoAppr-2024-04")->text(), L::n("clm.noApprN", 3));
    EXPECT_NE(find("clmNoBatches"), nullptr);

    tapKey("clmCreate-2024-03");
    // The amount is rounded to whole units and grouped, 12345.6 becoming 12,346. The count is
    // passed twice: as 12 to choose the plural form and as text to fill the sentence.
    EXPECT_EQ(answerConfirm(false), L::nf("clm.createAsk", 12, {"Alpha", "Mar 2024", "12", "12,346"}));
    tapKey("clmCreate-2024-04");
    // The missing approvals follow the question after a blank line, in the same words as the chip.
    EXPECT_EQ(answerConfirm(false),
              L::nf("clm.createAsk", 5, {"Alpha", "Apr 2024", "5", "800"}) + "\n\n" + L::n("clm.noApprN", 3));
    EXPECT_TRUE(sent("Med/ClaimCreate").isEmpty());
}

TEST_F(ClaimsUiTest, AMonthThatCannotBeReadOrARefusedCreationOnlyAlerts) {
    signIn();
    answer("Med/Claims", overview(OJson::array({company("c1", "Alpha", 100, 100, 0)})));
    // The first month has an empty end date, so it can be listed and tapped but not turned into a
    // request.
    answer("Med/ClaimsCompany",
           {{"data",
             {{"months", OJson::array({claimsMonth("bad", "2024-03-01", "", 2, 50, 0),
                                       claimsMonth("2024-04", "2024-04-01", "2024-04-30", 2, 50, 0)})},
              {"claims", OJson::array()}}}});
    openClaims();
    tapKey("clmComp-c1");
    QWidget* statementPage = nav->top();
    tapKey("clmCreate-bad");
    // The question is accepted, yet the unreadable date stops the creation before anything is
    // sent; only the alert tells the user.
    answerConfirm(true);
    EXPECT_TRUE(answerAlert().contains("Not a date"));
    EXPECT_TRUE(sent("Med/ClaimCreate").isEmpty());
    server.handle("Med/ClaimCreate", [](const ClinicRequest&) {
        return ClinicReply::refuse(QStringLiteral("Month is locked"));
    });
    tapKey("clmCreate-2024-04");
    answerConfirm(true);
    EXPECT_EQ(answerAlert(), "Month is locked");
    // The range comes from the month's own from and to, not from its caption.
    EXPECT_EQ(sentFields(sent("Med/ClaimCreate").last()),
              QStringList({"compId=c1", "from=2024-04-01", "to=2024-04-30"}));
    // After a refusal the user stays on the same statement and no batch page opens.
    EXPECT_EQ(nav->top(), statementPage);
    auto* statement = statementPage->findChild<CompanyStatement*>();
    ASSERT_NE(statement, nullptr);
    // Busy has to be cleared on the failing path too, or the statement would stay locked after the
    // alert.
    EXPECT_FALSE(statement->busy());
}

TEST_F(ClaimsUiTest, InTwoPanesTheNewBatchOpensFirstAndTheOverviewReloadsWhenItCloses) {
    signIn();
    window.resize(1100, 800);
    insuredBill("v1");
    clearLog();
    ClaimsPage* page = openClaims();
    ASSERT_TRUE(waitFor([page] { return page->statement() && page->statement()->data(); }));
    // Counted once the statement has loaded, as the base for both checks: no reload while the
    // batch is open, and one after it closes.
    const int loads = page->loads();
    picture("claims-statement");
    tapKey("clmCreate-2026-11");
    answerConfirm(true);
    ClaimPage* batch = topAs<ClaimPage>();
    ASSERT_NE(batch, nullptr);
    ASSERT_TRUE(waitFor([batch] { return batch->data().has_value(); }));
    EXPECT_EQ(batch->claim().i("status"), 0);
    EXPECT_EQ(page->loads(), loads);  // the overview has not reloaded under the open batch
    // The batch's own reloads reach it while it is open.
    tapKey("clmSend");
    answerConfirm(true);
    // Waiting for busy to end as well as for the new status lets the send finish completely before
    // the page is popped.
    ASSERT_TRUE(waitFor([batch] { return batch->claim().i("status") == 1 && !batch->busy(); }));
    nav->pop();
    ASSERT_TRUE(waitFor([page, loads] { return page->loads() > loads; }));
    ASSERT_TRUE(waitFor([page] { return page->statement() && page->statement()->data(); }));
    // The only bill has moved into the batch, so the statement lists one claim and its month is no
    // longer offered.
    EXPECT_EQ(page->statement()->data()->list("claims").size(), 1);
    EXPECT_EQ(page->statement()->data()->list("months").size(), 0);
}
