// Every named server operation: the path, content type and body bytes it sends, as the clinic
// server stand-in received them, and the form texts of amounts, prices and dates.
#include <QDate>
#include <functional>

#include "clinic_stand_in_fixture.h"
#include "net/form_encoder.h"
#include "net/server_message.h"

using stand_in_test::StandInTest;
using testing_support::ClinicFault;
using testing_support::ClinicRequest;
using testing_support::run;

namespace ops_test {

const QByteArray form = "application/x-www-form-urlencoded; charset=utf-8";
const QByteArray json = "application/json; charset=utf-8";

struct Golden {
    const char* name;
    // A callable and not a task, because a QCoro task starts running as soon as it is created.
    // Storing tasks would send the whole table at once while it is being built; this way a request
    // leaves when the loop calls its row.
    std::function<QCoro::Task<Js>()> call;
    QString path;
    QByteArray contentType;
    // Compared byte for byte, so field order and the spelling of escapes count as much as the
    // values. In the regStatus row the token "tok en/1" has to arrive as tok+en%2F1: a plus for
    // the space and upper-case hex for the slash.
    QByteArray body;
};

// Used for the device id, whose value is known only at run time. That part of the regStatus row is
// therefore built with the form encoder itself, while the other form bodies are spelled out by
// hand and so check the encoder independently.
QByteArray encoded(const QString& text) {
    return form_encoder::component(text);
}

QList<Golden> goldens() {
    using A = ApiClient;
    // These five JSON texts are passed as strings, and their rows expect exactly the same text in
    // UTF-8. An operation that parsed and rewrote them, changing key order or spacing, would fail.
    const QString lab = R"({"Id":"t1","Name":"Hemoglobin","Unit":"g/dL"})";
    const QString dept = R"({"Id":"lab","Name":"Laboratory","Place":"","Kind":1})";
    const QString head = R"({"clinic":{"title":"Al Noor"},"logo":"","topMm":12})";
    const QString device = R"({"Id":"d1","Name":"ECG","Kind":"ecg","Model":"","Room":"2","DeptId":""})";
    const QString material = R"({"Id":"m1","Name":"Paracetamol","Form":"Tablet"})";
    // Rows for one operation pin how a missing value differs from an empty one. visitBill leaves
    // out coverId and approvalNo when they are empty, but claimPay still sends reference= and
    // note=. For serviceSave, std::nullopt drops deptId, while an empty QString sends deptId= and
    // so moves the service to every department. userUpdate sends active=-1 when the state is not
    // given, and 0 or 1 when it is.
    return {
        // Accounts and sign-in.
        {"ping", [] { return A::ping(); }, "MedAccount/Ping", form, ""},
        {"stores", [] { return A::stores(); }, "MedAccount/Stores", form, ""},
        {"regStatus", [] { return A::regStatus(41, "tok en/1"); }, "MedAccount/Status", form,
         "regId=41&token=tok+en%2F1&deviceId=" + encoded(DeviceIdent::deviceId())},
        {"register",
         [] {
             // The expected body keeps the keys in the order written here, Kind before RegId
             // before FullName. An object type that sorts its keys would put FullName first and
             // break the comparison.
             return A::register_(OJson{
                 {"Kind", "doctor"}, {"RegId", 0}, {"FullName", "Sami Haddad"}, {"Platform", "Windows"}});
         },
         "MedAccount/Register", json,
         R"({"Kind":"doctor","RegId":0,"FullName":"Sami Haddad","Platform":"Windows"})"},
        // Session data and sync.
        {"essentials", [] { return A::essentials(); }, "Med/Essentials", form, ""},
        {"changes", [] { return A::changes(5, 6, 7, 8, "E 1", 9); }, "Med/Changes", form,
         "since=5&sinceVisits=6&sinceAttach=7&sinceAppt=8&epoch=E+1&sinceResult=9"},
        {"visitBill with cover and approval", [] { return A::visitBill("v1", "A-7", "cov1"); },
         "Med/VisitBill", form, "visitId=v1&coverId=cov1&approvalNo=A-7"},
        {"visitBill without cover or approval", [] { return A::visitBill("v1", "", ""); }, "Med/VisitBill",
         form, "visitId=v1"},
        {"visitBill with an approval only", [] { return A::visitBill("v1", "A-7", ""); }, "Med/VisitBill",
         form, "visitId=v1&approvalNo=A-7"},
        // Reference data and settings.
        {"labTests", [] { return A::labTests(); }, "Med/LabTests", form, ""},
        {"labTestSave", [lab] { return A::labTestSave(lab); }, "Med/LabTestSave", json, lab.toUtf8()},
        {"labTestDelete", [] { return A::labTestDelete("t1"); }, "Med/LabTestDelete", form, "id=t1"},
        {"consentSave",
         [] {
             // The order written here is kept as well: title comes before remove, and the boolean
             // goes out as a JSON true, not as the 1 that form fields use.
             return A::consentSave(OJson{{"id", "f1"}, {"title", "Surgery"}, {"remove", true}});
         },
         "Med/ConsentSave", json, R"({"id":"f1","title":"Surgery","remove":true})"},
        {"signatureSave", [] { return A::signatureSave("data:image/png;base64,iV+/="); }, "Med/SignatureSave",
         form, "png=data%3Aimage%2Fpng%3Bbase64%2CiV%2B%2F%3D"},
        {"picSave without a photo", [] { return A::picSave("dept", "lab", 3, "flask", std::nullopt, 0); },
         "Med/PicSave", form, "kind=dept&item=lab&icon=flask&color=3&photoMode=0"},
        {"picSave with a photo",
         [] { return A::picSave("user", "sami", 0, "", QString("data:image/jpeg;base64,AA"), 1); },
         "Med/PicSave", form,
         "kind=user&item=sami&icon=&color=0&photoMode=1&photo=data%3Aimage%2Fjpeg%3Bbase64%2CAA"},
        {"deptSave", [dept] { return A::deptSave(dept); }, "Med/DeptSave", json, dept.toUtf8()},
        {"deptDelete", [] { return A::deptDelete("lab"); }, "Med/DeptDelete", form, "id=lab"},
        {"deptSettings on", [] { return A::deptSettings(true); }, "Med/DeptSettings", form, "queuePerDept=1"},
        {"deptSettings off", [] { return A::deptSettings(false); }, "Med/DeptSettings", form,
         "queuePerDept=0"},
        {"hoursSave", [] { return A::hoursSave("0111110", 540, 1020, 20); }, "Med/HoursSave", form,
         "days=0111110&from=540&to=1020&slot=20"},
        {"doctorApply",
         [] { return A::doctorApply("Sami Haddad", "Internal medicine", "L-1", "Damascus", ""); },
         "Med/DoctorApply", form,
         "fullName=Sami+Haddad&specialty=Internal+medicine&licenseNo=L-1&syndicate=Damascus&image="},
        {"letterheadSave", [head] { return A::letterheadSave(head); }, "Med/LetterheadSave", json,
         head.toUtf8()},
        {"deviceSave", [device] { return A::deviceSave(device); }, "Med/DeviceSave", json, device.toUtf8()},
        {"deviceDelete", [] { return A::deviceDelete("d1"); }, "Med/DeviceDelete", form, "id=d1"},
        {"printDesigns", [] { return A::printDesigns(); }, "Med/PrintDesigns", form, ""},
        // Users and access.
        {"users", [] { return A::users(); }, "Med/Users", form, "deleted=1"},
        {"userAdd", [] { return A::userAdd("rana", "Rana K", "pw 123456"); }, "Med/UserAdd", form,
         "userName=rana&displayName=Rana+K&password=pw+123456"},
        {"userUpdate of the display name only",
         [] { return A::userUpdate(7, std::nullopt, QString("Rana K.")); }, "Med/UserUpdate", form,
         "uid=7&active=-1&displayName=Rana+K."},
        {"userUpdate stopping the user", [] { return A::userUpdate(7, false); }, "Med/UserUpdate", form,
         "uid=7&active=0"},
        {"userUpdate of everything",
         [] { return A::userUpdate(7, true, QString("Rana"), QString("new pass")); }, "Med/UserUpdate", form,
         "uid=7&active=1&password=new+pass&displayName=Rana"},
        {"userDelete", [] { return A::userDelete(7); }, "Med/UserDelete", form, "uid=7"},
        {"userRestore", [] { return A::userRestore(7); }, "Med/UserRestore", form, "uid=7"},
        {"doctorDept", [] { return A::doctorDept("sami", "gen"); }, "Med/DoctorDept", form,
         "userName=sami&deptId=gen"},
        {"userAccess",
         [] {
             // The departments travel as one field. They are joined with a comma, which is then
             // escaped, so {"lab", "gen"} becomes depts=lab%2Cgen. An empty list, as in the next
             // row, still sends depts= with nothing after it.
             return A::userAccess("rana", 2, 1, {"lab", "gen"}, 5);
         },
         "Med/UserAccess", form, "userName=rana&uid=2&role=1&depts=lab%2Cgen&rights=5"},
        {"userAccess without departments", [] { return A::userAccess("rana", 2, 0, {}, -1); },
         "Med/UserAccess", form, "userName=rana&uid=2&role=0&depts=&rights=-1"},
        // Patients, attachments and the registry.
        {"attachGet", [] { return A::attachGet("a1"); }, "Med/AttachGet", form, "id=a1"},
        {"attachRemove", [] { return A::attachRemove("a1", "wrong patient"); }, "Med/AttachRemove", form,
         "id=a1&reason=wrong+patient"},
        {"cardIssue", [] { return A::cardIssue("p1"); }, "Med/CardIssue", form, "patientId=p1"},
        {"registryCard", [] { return A::registryCard("C-100245", "4821"); }, "Med/RegistryCard", form,
         "cardNo=C-100245&pin=4821"},
        {"registryLookup", [] { return A::registryLookup("SA", 1, "1234567890"); }, "Med/RegistryLookup",
         form, "country=SA&idType=1&number=1234567890"},
        {"registryOtp", [] { return A::registryOtp("r1"); }, "Med/RegistryOtp", form, "ref=r1"},
        {"registryReveal", [] { return A::registryReveal("r1", "sms", "123456"); }, "Med/RegistryReveal",
         form, "ref=r1&method=sms&value=123456"},
        // Money, claims and catalogues.
        {"billDoc", [] { return A::billDoc("v1"); }, "Med/BillDoc", form, "visitId=v1"},
        {"cashDays", [] { return A::cashDays(); }, "Med/CashDays", form, "days=7"},
        {"cashbox", [] { return A::cashbox("2026-12-17"); }, "Med/Cashbox", form, "day=2026-12-17"},
        {"claims", [] { return A::claims(); }, "Med/Claims", form, ""},
        {"claimsCompany", [] { return A::claimsCompany("c1"); }, "Med/ClaimsCompany", form, "compId=c1"},
        {"claim", [] { return A::claim("b1"); }, "Med/Claim", form, "id=b1"},
        {"claim as CSV", [] { return A::claim("b1", true); }, "Med/Claim", form, "id=b1&csv=1"},
        {"claimCreate", [] { return A::claimCreate("c1", QDate(2026, 11, 1), QDate(2026, 11, 30)); },
         "Med/ClaimCreate", form, "compId=c1&from=2026-11-01&to=2026-11-30"},
        {"claimAct", [] { return A::claimAct("b1", "send"); }, "Med/ClaimAct", form, "id=b1&act=send"},
        {"claimPay of a whole amount",
         [] { return A::claimPay("b1", "p-1", 250, QDate(2026, 12, 3), "TR 55", ""); }, "Med/ClaimPay", form,
         "id=b1&payId=p-1&amount=250&date=2026-12-03&reference=TR+55&note="},
        {"claimPay with cents",
         [] { return A::claimPay("b1", "p-2", 12.75, QDate(2026, 12, 3), "", "part"); }, "Med/ClaimPay", form,
         "id=b1&payId=p-2&amount=12.75&date=2026-12-03&reference=&note=part"},
        {"claimPayRemove", [] { return A::claimPayRemove("b1", "p-1"); }, "Med/ClaimPayRemove", form,
         "id=b1&payId=p-1"},
        {"claimReject to the patient", [] { return A::claimReject("b1", "v1", 12.5, true, "no approval"); },
         "Med/ClaimReject", form, "id=b1&visitId=v1&amount=12.5&toPatient=1&note=no+approval"},
        {"claimReject written off", [] { return A::claimReject("b1", "v1", 30, false, ""); },
         "Med/ClaimReject", form, "id=b1&visitId=v1&amount=30&toPatient=0&note="},
        {"insBillEdit", [] { return A::insBillEdit("v1", "A-9"); }, "Med/InsBillEdit", form,
         "visitId=v1&approvalNo=A-9"},
        {"insCompanies", [] { return A::insCompanies(); }, "Med/InsCompanies", form, ""},
        {"insCompanySave",
         [] {
             // sharePct is a number here and has to arrive without quotes, as 20 and not "20".
             return A::insCompanySave(OJson{{"id", "c1"}, {"name", "Sham"}, {"sharePct", 20}});
         },
         "Med/InsCompanySave", json, R"({"id":"c1","name":"Sham","sharePct":20})"},
        {"services", [] { return A::services(); }, "Med/Services", form, ""},
        {"serviceSave of a new service",
         [] { return A::serviceSave(0, "X-ray", "X-ray", 150, true, 0, std::nullopt); }, "Med/ServiceSave",
         form, "id=0&name=X-ray&nameEn=X-ray&price=150.0&active=true&taxClass=0"},
        {"serviceSave moved to every department",
         [] { return A::serviceSave(4, "Echo", "", 75.5, false, 1, QString()); }, "Med/ServiceSave", form,
         "id=4&name=Echo&nameEn=&price=75.5&active=false&taxClass=1&deptId="},
        {"serviceSave of a department's service",
         [] { return A::serviceSave(4, "Echo", "Echo", 1e6, true, 2, QString("lab")); }, "Med/ServiceSave",
         form, "id=4&name=Echo&nameEn=Echo&price=1000000.0&active=true&taxClass=2&deptId=lab"},
        {"materialSave", [material] { return A::materialSave(material); }, "Med/MaterialSave", json,
         material.toUtf8()},
        {"materialDelete", [] { return A::materialDelete("m1"); }, "Med/MaterialDelete", form, "id=m1"},
        {"stats without data",
         [] { return A::stats(QDate(2026, 1, 1), QDate(2026, 1, 31), "", "clinic", false); }, "Med/Stats",
         form, "from=2026-01-01&to=2026-01-31&q=&view=clinic"},
        {"stats with data",
         [] { return A::stats(QDate(999, 2, 3), QDate(2026, 1, 31), "sami", "network", true); }, "Med/Stats",
         form, "from=0999-02-03&to=2026-01-31&q=sami&view=network&data=1"},
        // Last: it ends the session.
        {"logout", [] { return A::logout(); }, "MedAccount/Logout", form, ""},
    };
}

// Runs each row and compares the one request it caused with the row. Path, content type and body
// are checked separately, so a failure shows which of them differs.
TEST_F(StandInTest, EveryOperationSendsItsPathFieldsAndEncodingsAsTheServerReceivesThem) {
    for (const Golden& g : goldens()) {
        SCOPED_TRACE(g.name);
        // Empties the record before the call, so that the count below covers this row alone and
        // sent[0] is its request.
        stand.server().clearLog();
        const Js reply = run(g.call());
        EXPECT_TRUE(reply.has("ok"));
        const QList<ClinicRequest> sent = stand.server().requests();
        // An ASSERT, because the lines below read sent[0], which does not exist in an empty list.
        // It also catches a request that was repeated. A failure here ends the whole test, leaving
        // the remaining rows unchecked.
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].path, g.path);
        EXPECT_EQ(sent[0].contentType, g.contentType);
        EXPECT_EQ(sent[0].body, g.body);
    }
}

TEST_F(StandInTest, TheStandInAnswersEveryOperationWithOk) {
    // Paths whose answer depends on records the table does not make are left to their own tests.
    const QStringList needRecords = {"Med/VisitBill", "Med/AttachGet", "Med/AttachRemove", "Med/BillDoc",
                                     "Med/Claim", "Med/ClaimAct", "Med/ClaimPay", "Med/ClaimPayRemove",
                                     "Med/ClaimReject", "Med/InsBillEdit",
                                     // A lookup's reference and a card are the registry's own records.
                                     "Med/RegistryOtp", "Med/RegistryReveal", "Med/RegistryCard"};
    for (const Golden& g : goldens()) {
        // Matched by path, so all rows of a listed operation are skipped together: both Med/Claim
        // rows and the three Med/VisitBill rows.
        if (needRecords.contains(g.path)) continue;
        SCOPED_TRACE(g.name);
        const Js reply = run(g.call());
        // The server's message is printed with a failure, since it usually says why the operation
        // was refused.
        EXPECT_TRUE(reply.b("ok")) << reply.s("message").toStdString();
    }
}

// One amount with its two spellings: num is the text expected from _num, price the text expected
// from _price.
struct AmountCase {
    double amount;
    const char* num;
    const char* price;
};

TEST(ApiClientEncoding, AmountsAreWholeWithoutDecimalsAndPricesAlwaysCarryADecimalPoint) {
    // The two forms differ for whole numbers: 250 gives "250" and "250.0". Fractions read the same
    // in both, and 0.1 + 0.2 keeps its 17 digits, so nothing is rounded to cents. Minus zero loses
    // its sign as an amount but keeps it as a price, "0" against "-0.0". In exponent form neither
    // adds a decimal part: 1e21 gives "1e+21" twice.
    const AmountCase cases[] = {
        {250, "250", "250.0"},
        {150, "150", "150.0"},
        {12.75, "12.75", "12.75"},
        {12.5, "12.5", "12.5"},
        {150.5, "150.5", "150.5"},
        {0.1 + 0.2, "0.30000000000000004", "0.30000000000000004"},
        {-3, "-3", "-3.0"},
        {0, "0", "0.0"},
        {-0.0, "0", "-0.0"},
        {1e21, "1e+21", "1e+21"},
        {123456789012, "123456789012", "123456789012.0"},
    };
    for (const AmountCase& c : cases) {
        SCOPED_TRACE(c.num);
        // _num spells amounts such as claimPay's 250 as "250", and _price spells prices such as
        // serviceSave's 150 as "150.0". Swapping them would change the bytes that the table above
        // expects.
        EXPECT_EQ(ApiClient::_num(c.amount), QString(c.num));
        EXPECT_EQ(ApiClient::_price(c.amount), QString(c.price));
    }
}

TEST(ApiClientEncoding, DatesAreYearMonthDayWithTheYearPaddedToFourDigits) {
    EXPECT_EQ(ApiClient::_ymd(QDate(2026, 3, 4)), "2026-03-04");
    // A year below 1000 shows the padding: 987 becomes 0987, which keeps the text ten characters
    // long. The stats row with the year 999 checks the same through a whole request.
    EXPECT_EQ(ApiClient::_ymd(QDate(987, 12, 31)), "0987-12-31");
    EXPECT_EQ(ApiClient::_flag(true), "1");
    EXPECT_EQ(ApiClient::_flag(false), "0");
}

// An operation that takes a time-out from its caller. The time-out stays a parameter of the
// callable, so the test below picks one value for all the cases.
struct TimeoutCase {
    const char* name;
    QString path;
    std::function<QCoro::Task<Js>(ApiClient::Timeout)> call;
};

TEST_F(StandInTest, TheCallersTimeOutBoundsTheOperationsThatTakeOne) {
    using namespace std::chrono_literals;
    const TimeoutCase cases[] = {
        {"ping", "MedAccount/Ping", [](ApiClient::Timeout t) { return ApiClient::ping(t); }},
        {"stores", "MedAccount/Stores", [](ApiClient::Timeout t) { return ApiClient::stores(t); }},
        {"changes", "Med/Changes",
         [](ApiClient::Timeout t) { return ApiClient::changes(0, 0, 0, 0, "", 0, t); }},
        {"logout", "MedAccount/Logout", [](ApiClient::Timeout t) { return ApiClient::logout(t); }},
    };
    for (const TimeoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The 5000 ms delay is far above the 300 ms allowed below, so the reply cannot arrive
        // first, even on a slow machine.
        stand.server().inject(c.path, ClinicFault{ClinicFault::Kind::Delay, {}, true, 0, 5000ms, 1});
        try {
            run(c.call(300ms));
            // Reached when the call returns normally, which means the time-out had no effect. An
            // exception of another type is not caught here and fails the test by itself.
            ADD_FAILURE() << "no time-out";
        } catch (const NetFault& fault) {
            EXPECT_EQ(fault.message, "timeout");
        }
        stand.server().clearFaults();
    }
}

}  // namespace ops_test

namespace ops_test {

// An operation whose reply gets lost, and whether the client may send it again.
struct ResendCase {
    const char* name;
    QString path;
    std::function<QCoro::Task<Js>()> call;
    bool once;  // the server receives it once when every reply is lost after the change
};

// When a reply is lost, the client cannot tell whether the change was made. Repeating a request
// that adds a record could add it twice, so such requests must arrive once; those that name their
// record may be repeated.
TEST_F(StandInTest, OperationsThatAddWithoutAnIdOfTheirOwnArriveOnceWhenTheReplyIsLost) {
    using A = ApiClient;
    const ResendCase cases[] = {
        {"claimCreate", "Med/ClaimCreate",
         [] { return A::claimCreate("c1", QDate(2026, 11, 1), QDate(2026, 11, 30)); }, true},
        {"claimAct", "Med/ClaimAct", [] { return A::claimAct("b1", "send"); }, true},
        {"claimReject", "Med/ClaimReject", [] { return A::claimReject("b1", "v1", 5, true, ""); }, true},
        {"serviceSave of a new service", "Med/ServiceSave",
         [] { return A::serviceSave(0, "X-ray", "", 150, true, 0, std::nullopt); }, true},
        {"insCompanySave of a new company", "Med/InsCompanySave",
         [] {
             // An empty id marks a new company, so a second arrival could create a second one.
             return A::insCompanySave(OJson{{"id", ""}, {"name", "Sham"}});
         },
         true},
        // A record that names itself can be stored twice without harm: sent again after a lost reply.
        {"serviceSave of a stored service", "Med/ServiceSave",
         [] { return A::serviceSave(4, "Echo", "", 75, true, 0, std::nullopt); }, false},
        {"insCompanySave of a stored company", "Med/InsCompanySave",
         [] {
             // The same operation with an id overwrites the record c1, so it may arrive again. The
             // id alone decides between the two cases.
             return A::insCompanySave(OJson{{"id", "c1"}, {"name", "Sham"}});
         },
         false},
        {"claimPay", "Med/ClaimPay", [] { return A::claimPay("b1", "p-1", 5, QDate(2026, 12, 1), "", ""); },
         false},
    };
    for (const ResendCase& c : cases) {
        SCOPED_TRACE(c.name);
        stand.server().clearLog();
        stand.server().inject(c.path, ClinicFault{ClinicFault::Kind::CommitThenDrop, {}, true, 0, {}, -1});
        // The caller sees a NetFault in both kinds of case. What differs is how often the server
        // was asked, and that is counted below.
        EXPECT_THROW(run(c.call()), NetFault);
        // For a repeatable operation it is enough that more than one request arrived. The exact
        // number of attempts is checked in the retry tests.
        if (c.once)
            EXPECT_EQ(stand.server().count(c.path), 1);
        else
            EXPECT_GT(stand.server().count(c.path), 1);
        // A fault injected with -1 does not run out, so it has to be taken away by hand.
        stand.server().clearFaults();
    }
}

}  // namespace ops_test
