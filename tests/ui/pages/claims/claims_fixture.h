#pragma once
// The claims screens against the clinic server stand-in: Omar signed in, insured bills and claim
// batches made on the stand-in as the server makes them, or a path answered with a reply of the
// test's own where the server's figures must be exact; the CSV's documents folder is temporary.
#include <QDir>
#include <QTemporaryDir>

#include "data/local/app_session.h"
#include "net/api_client.h"
#include "support/async.h"
#include "ui/pages/admin/admin_fixture.h"
#include "ui/pages/claims/claim_page.h"
#include "ui/pages/claims/claims_page.h"
#include "ui/pages/stats/stats_csv.h"

class ClaimsUiTest : public AdminUiTest {
  protected:
    void SetUp() override {
        AdminUiTest::SetUp();
        pictureLangs = {"en", "fr", "ar"};
        stats_csv::setFolder(docs.path() + QStringLiteral("/NUV Clinic"));
        stats_csv::setShower([this](const QString& path) { shownFile = path; });
    }
    void TearDown() override {
        stats_csv::setFolder(std::nullopt);
        stats_csv::setShower({});
        AppSession::setDemo(false);
        AppSession::setOffline(false);
        AdminUiTest::TearDown();
    }

    // From now on the path answers "ok" true with these members.
    void answer(const QString& path, const OJson& members) {
        server.handle(path, [members](const ClinicRequest&) { return ClinicReply::ok(members); });
    }
    static OJson company(const char* id, const char* name, double owed, double unclaimed, double waiting,
                         const QString& oldestSent = {}) {
        return OJson{{"id", id},
                     {"name", name},
                     {"nameEn", name},
                     {"owed", owed},
                     {"unclaimed", unclaimed},
                     {"waiting", waiting},
                     {"oldestSent", oldestSent.toStdString()}};
    }
    static OJson overview(OJson companies, OJson open = OJson::array()) {
        return OJson{{"data",
                      {{"owed", 1500},
                       {"unclaimed", 1000},
                       {"unclaimedBills", 3},
                       {"waiting", 500},
                       {"waitingClaims", 1},
                       {"paidMonth", 250},
                       {"companies", companies},
                       {"open", open}}}};
    }
    // A billed visit of 150 on 12 November on the patient's policy with the sample company (which
    // owes 120 of it), made on the stand-in as the sync would send it.
    void insuredBill(const QString& visitId, const QString& patient = QStringLiteral("Huda Salem")) {
        const OJson p{
            {"Covers",
             OJson::array({{{"Id", "cov1"}, {"CompId", "c1"}, {"MemberNo", "M-77"}, {"Active", true}}})},
            {"Id", "p1"},
            {"BaseStamp", 0},
            {"Name", patient.toStdString()},
            {"Gender", 2},
            {"BirthDate", "1980-05-01"},
            {"Phone", "0933111222"},
            {"Country", "SY"},
            {"Idents", OJson::array()},
            {"Safety", OJson::array()}};
        const OJson v{
            {"Id", visitId.toStdString()},
            {"PatientId", "p1"},
            {"BaseVersion", 0},
            {"VisitDate", "2026-11-12T10:30:00"},
            {"Template", "general"},
            {"Complaint", ""},
            {"Status", 1},
            {"Reason", ""},
            {"Dx", OJson::array()},
            {"Rx", OJson()},
            {"Charges",
             OJson::array(
                 {{{"SrvID", 1}, {"Text", "Consultation"}, {"Qty", 1}, {"Price", 150}, {"Discount", 0}}})},
            {"Devices", OJson::array()}};
        ASSERT_TRUE(
            testing_support::run(ApiClient::postRawJson("Med/PatientSave", QString::fromStdString(p.dump())))
                .b("ok"));
        ASSERT_TRUE(
            testing_support::run(ApiClient::postRawJson("Med/VisitSave", QString::fromStdString(v.dump())))
                .b("ok"));
        ASSERT_TRUE(testing_support::run(ApiClient::visitBill(visitId, "", "cov1")).b("ok"));
    }
    // A November batch of the sample company on the stand-in, sent when asked; its id.
    QString batchOnServer(bool sent) {
        insuredBill(QStringLiteral("v1"));
        const Js made =
            testing_support::run(ApiClient::claimCreate("c1", QDate(2026, 11, 1), QDate(2026, 11, 30)));
        EXPECT_TRUE(made.b("ok"));
        if (sent) EXPECT_TRUE(testing_support::run(ApiClient::claimAct(made.s("id"), "send")).b("ok"));
        clearLog();
        return made.s("id");
    }
    ClaimsPage* openClaims() {
        ClaimsPage* page = open(new ClaimsPage);
        EXPECT_TRUE(waitFor([page] { return page->data() || page->error(); }));
        return page;
    }
    ClaimPage* openBatch(const QString& id, const QString& companyName = QStringLiteral("Sham Insurance")) {
        ClaimPage* page = open(new ClaimPage(id, companyName));
        EXPECT_TRUE(waitFor([page] { return page->data() || page->error(); }));
        return page;
    }
    template <class Page>
    Page* topAs() {
        Page* p = nullptr;
        waitFor([&] { return (p = qobject_cast<Page*>(nav->top())) != nullptr; });
        return p;
    }
    QStringList paths() {
        QStringList out;
        for (const auto& r : server.requests()) out << r.path;
        return out;
    }

    QTemporaryDir docs;
    QString shownFile;
};
