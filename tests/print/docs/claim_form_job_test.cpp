// The claim form's job against the clinic server stand-in: the bill document of the visit becomes the
// form; a refusal shows its message in place of the document.
#include "net/api_client.h"
#include "net/device_ident.h"
#include "print/docs/doc_fixture.h"
#include "print/docs/print_jobs.h"
#include "support/clinic_print.h"
#include "support/clinic_stand_in.h"

namespace print_docs_test {
namespace {

using testing_support::run;

class ClaimFormJob : public DocTest {
  protected:
    // Runs once for the suite, ahead of every SetUp, which already needs the client to set its
    // mode and address.
    static void SetUpTestSuite() {
        run(DeviceIdent::init());
        run(ApiClient::init());
    }
    void SetUp() override {
        // Comes first, because it selects Arabic and a clinic without a signature, and both are
        // replaced below.
        DocTest::SetUp();
        useLang("en");
        stand.addUser(QStringLiteral("alnoor"), QStringLiteral("dr.sami"), QStringLiteral("pw"));
        run(ApiClient::setMode(QStringLiteral("local")));
        run(ApiClient::setLocalUrl(stand.server().baseUrl()));
        // No hook set elsewhere can run when a call of these tests fails.
        ApiClient::setReloginHook(nullptr);
        ASSERT_TRUE(run(ApiClient::login(QStringLiteral("alnoor"), QStringLiteral("dr.sami"),
                                         QStringLiteral("pw"), {}))
                        .b("ok"));
        MedEssentials med = clinicEssentials(Head::None);
        // The tests look for this picture's text in the form to tell whether it was signed.
        med.signature = QStringLiteral("data:image/png;base64,U0lHTg==");
        AppSession::setMed(med);
    }
    PrintSource job(const MedVisit& visit) { return run(print_jobs::claimForm(visit, samplePatient())); }

    testing_support::ClinicStandIn stand;
    testing_support::ClinicPrint print{stand.server()};
};

TEST_F(ClaimFormJob, TurnsTheVisitsBillDocumentIntoTheForm) {
    print.setBillDoc(
        QStringLiteral("v1"),
        OJson{{"ok", true},
              {"invNo", "INV-77"},
              {"company", "Shifa"},
              {"total", 500},
              {"ins", 400},
              {"lines", OJson::array({{{"text", "Consult"}, {"qty", "2"}, {"unit", 250}, {"net", 500}}})}});
    const PrintSource source = job(sampleVisit());
    EXPECT_TRUE(source.error.isEmpty());
    EXPECT_TRUE(source.builtIn.contains(QStringLiteral("<span class=\"num\">INV-77</span>")));
    EXPECT_TRUE(source.builtIn.contains(QStringLiteral("To: <b>Shifa</b>")));
    EXPECT_TRUE(source.builtIn.contains(QStringLiteral("<span class=\"num\">500.00</span>")))
        << "no patient part: the total";
    EXPECT_TRUE(source.builtIn.contains(QStringLiteral("src=\"data:image/png;base64,U0lHTg==\"")))
        << "the own visit is signed";
    const auto requests = stand.server().requests(QStringLiteral("Med/BillDoc"));
    // One job asks for the bill exactly once, with the id of the visit.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].field(QStringLiteral("visitId")), QStringLiteral("v1"));
}

TEST_F(ClaimFormJob, AnotherDoctorsVisitCarriesNoSignaturePicture) {
    print.setBillDoc(QStringLiteral("v1"), OJson{{"ok", true}});
    MedVisit visit = sampleVisit();
    // The signed-in user is dr.sami, so this visit is a colleague's. Its DoctorName still says
    // سامي, so the name expected below can only come from the clinic's list of doctors.
    visit.DoctorUser = QStringLiteral("dr.rana");
    const PrintSource source = job(visit);
    EXPECT_FALSE(source.builtIn.contains(QStringLiteral("U0lHTg==")));
    EXPECT_TRUE(source.builtIn.contains(QStringLiteral("د. رنا حداد")));
}

TEST_F(ClaimFormJob, ARefusalShowsItsMessageOrTheFixedTextInPlaceOfTheDocument) {
    // Only a boolean true counts as success: the string "true" is refused like false. A missing or
    // empty message gives the fixed text.
    struct Case {
        const char* name;
        OJson reply;
        QString error;
    };
    const Case cases[] = {
        {"with a message", OJson{{"ok", false}, {"message", "The bill is not issued yet"}},
         QStringLiteral("The bill is not issued yet")},
        {"without one", OJson{{"ok", false}}, QStringLiteral("Unexpected server response")},
        {"with an empty one", OJson{{"ok", false}, {"message", ""}},
         QStringLiteral("Unexpected server response")},
        {"ok that is no boolean", OJson{{"ok", "true"}}, QStringLiteral("Unexpected server response")},
    };
    for (const Case& c : cases) {
        // Replaces the reply of the case before, as all cases use the same visit.
        print.setBillDoc(QStringLiteral("v1"), c.reply);
        const PrintSource source = job(sampleVisit());
        EXPECT_EQ(source.error, c.error) << c.name;
        EXPECT_TRUE(source.builtIn.isEmpty()) << c.name;
    }
}

TEST_F(ClaimFormJob, AFailedCallIsTheScreensLoadFailure) {
    // The connection is dropped, so there is no reply to take a message from, and the failure
    // arrives as an exception, not in the error field.
    stand.server().inject(QStringLiteral("Med/BillDoc"), {testing_support::ClinicFault::Kind::Drop});
    EXPECT_ANY_THROW(job(sampleVisit()));
}

}  // namespace
}  // namespace print_docs_test
