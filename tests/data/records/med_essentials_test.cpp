/*
 * Checks how the clinic's main reply is read from JSON, which permissions follow from it, how its
 * lookups match ids and how it is written back for the cache. Nearly every test feeds a small JSON
 * text through one helper and looks at the resulting record. The reading tests separate three
 * outcomes that must not be mixed up: a missing key takes its default, some unreadable values are
 * reduced to something harmless, and a list or object of the wrong shape throws. The cache test
 * then closes the loop by reading the written form again.
 */
#include <gtest/gtest.h>

#include "core/l10n/l10n.h"
#include "data/local/app_session.h"
#include "data/records/med_essentials.h"

namespace {

// Throws JsTypeError when a part has the wrong shape, so the failing cases can wrap this call
// directly.
MedEssentials parse(const char* text) {
    return MedEssentials::fromJs(Js(OJson::parse(text)));
}

TEST(MedEssentials, EmptyReplyGivesDefaults) {
    const MedEssentials m = parse("{}");
    EXPECT_FALSE(m.ok);
    EXPECT_EQ(m.access, "full");
    // The value -1 stands for a reply that carried no rights, which is different from 0, where
    // nothing is granted.
    EXPECT_EQ(m.rights, -1);
    EXPECT_EQ(m.clinic.country, "SY");
    EXPECT_TRUE(m.canBook());
    EXPECT_TRUE(m.canCards());
    EXPECT_TRUE(m.canBill());
    EXPECT_TRUE(m.canStats());
    // Claims stay closed although the four other checks pass, because a missing rights value does
    // not open them.
    EXPECT_FALSE(m.canClaims(false));
    EXPECT_TRUE(m.medical());
    EXPECT_FALSE(m.isStaff());
    EXPECT_FALSE(m.picsSent);
    EXPECT_FALSE(m.hours.has_value());
    EXPECT_FALSE(m.billRule.has_value());
    EXPECT_TRUE(m.letterhead.isEmpty());
}

TEST(MedEssentials, RightsBits) {
    const MedEssentials none = parse(R"({"rights": 0})");
    EXPECT_FALSE(none.canBook() || none.canCards() || none.canBill() || none.canStats() ||
                 none.canClaims(false));
    // Rights are a bit set: 34 is 32 + 2, which opens cards and claims but not booking. Claims
    // also need more than the bit, as the next reply differs just in its build number, 14 instead
    // of 15, and is refused.
    const MedEssentials claims = parse(R"({"rights": 34, "insOn": true, "serverBuild": 15})");
    EXPECT_TRUE(claims.canCards());
    EXPECT_TRUE(claims.canClaims(false));
    EXPECT_FALSE(claims.canBook());
    const MedEssentials oldServer = parse(R"({"rights": 34, "insOn": true, "serverBuild": 14})");
    EXPECT_FALSE(oldServer.canClaims(false));
    EXPECT_TRUE(oldServer.canClaims(true));  // the demo has no server
    // Every bit of -1 is set, so a plain bit test would pass here; claims must treat -1 as "not
    // sent" before testing bits.
    EXPECT_FALSE(parse(R"({"rights": -1, "insOn": true, "serverBuild": 20})").canClaims(false));
    // An admin gets claims even with rights 0, so the admin flag has to be looked at apart from
    // the bits.
    EXPECT_TRUE(parse(R"({"rights": 0, "admin": true, "insOn": true, "serverBuild": 20})").canClaims(false));
}

// Only an older server that sends no rights gets every right; a value that cannot be read grants none.
TEST(MedEssentials, RightsThatCannotBeReadGrantNothing) {
    // Pairs a reply with the rights it must give. Numeric text is accepted and 6.9 is cut to 6,
    // but values outside the 64-bit signed range give 0. The last case is 2^64 - 1: a plain cast
    // to a signed type would wrap it to -1 and so grant everything.
    const struct {
        const char* reply;
        long long rights;
    } cases[] = {
        {R"({})", -1},
        {R"({"rights": null})", -1},
        {R"({"Rights": 34})", 34},
        {R"({"rights": "34"})", 34},
        {R"({"rights": 6.9})", 6},
        {R"({"rights": "many"})", 0},
        {R"({"rights": ""})", 0},
        {R"({"rights": true})", 0},
        {R"({"rights": [1]})", 0},
        {R"({"rights": {"book": true}})", 0},
        {R"({"rights": 1e300})", 0},
        {R"({"rights": -1e300})", 0},
        {R"({"rights": 18446744073709551615})", 0},
    };
    for (const auto& c : cases) {
        // Adds the reply to any failure message, since all cases share the same checks.
        SCOPED_TRACE(c.reply);
        const MedEssentials m = parse(c.reply);
        EXPECT_EQ(m.rights, c.rights);
        if (c.rights == 0) EXPECT_FALSE(m.canBook() || m.canCards() || m.canBill() || m.canStats());
    }
}

TEST(MedEssentials, CardsFollowAccessAndDoctor) {
    // With no rights bits, being a doctor opens cards under "full" access but not under
    // "personal".
    EXPECT_FALSE(parse(R"({"access": "personal", "rights": 0, "doctor": {"isDoctor": true}})").canCards());
    EXPECT_TRUE(parse(R"({"access": "full", "rights": 0, "doctor": {"isDoctor": true}})").canCards());
    // A null counts as missing and takes the default, while an empty text was really sent and is
    // kept.
    EXPECT_EQ(parse(R"({"access": null})").access, "full");
    EXPECT_EQ(parse(R"({"access": ""})").access, "");
}

TEST(MedEssentials, KeysIgnoreCase) {
    // The number 7 in the list becomes the text "7", and the empty country stays empty instead of
    // turning into "SY".
    const MedEssentials m =
        parse(R"({"OK": true, "Role": "staff", "MYDEPTS": ["lab", 7], "Clinic": {"Country": ""}})");
    EXPECT_TRUE(m.ok);
    EXPECT_TRUE(m.isStaff());
    EXPECT_EQ(m.myDepts, QStringList({"lab", "7"}));
    EXPECT_EQ(m.clinic.country, "");
}

TEST(MedEssentials, Pics) {
    const MedEssentials m =
        parse(R"({"pics": [{"kind": "user", "ref": " "}, {"kind": "dept", "ref": "LAB", "tag": "v2"},
                                               {"kind": "srv", "ref": ""}]})");
    EXPECT_TRUE(m.picsSent);
    ASSERT_EQ(m.pics.size(), 2);  // only the empty ref is dropped
    // The blank ref before it survives, so this entry is at index 1; its ref was sent as "LAB" and
    // is lowered when read.
    EXPECT_EQ(m.pics[1].ref, "lab");
    EXPECT_TRUE(m.pics[1].hasPhoto());
    // An empty list still counts as sent, unlike a reply without the key, so picsSent can't be
    // derived from the size of the list.
    EXPECT_TRUE(parse(R"({"pics": []})").picsSent);
    EXPECT_EQ(MedPic::keyOf("dept", " LaB "), "dept:lab");
}

TEST(MedEssentials, WrongShapesFail) {
    EXPECT_THROW(parse(R"({"doctors": "x"})"), JsTypeError);
    EXPECT_THROW(parse(R"({"clinic": []})"), JsTypeError);
    EXPECT_THROW(parse(R"({"myDepts": {}})"), JsTypeError);
    // The text "540" is refused for an hour, although the same kind of numeric text is accepted
    // for rights.
    EXPECT_THROW(parse(R"({"hours": {"days": "1111100", "from": "540", "to": 1020, "slot": 20}})"),
                 JsTypeError);
    // a damaged letterhead reads as empty instead
    const MedEssentials m = parse(R"({"letterhead": {"logo": "x", "doctors": "bad"}})");
    EXPECT_TRUE(m.letterhead.isEmpty());
    EXPECT_TRUE(parse(R"({"letterhead": "text"})").letterhead.isEmpty());
}

TEST(MedEssentials, Lookups) {
    const MedEssentials m = parse(R"({
        "depts": [{"id": "lab", "name": "Laboratory", "kind": 1}, {"id": "er", "name": "Emergency", "kind": 2}],
        "doctors": [{"userName": "Omar", "deptId": "er"}, {"userName": "lina", "deptIds": ["lab", 3]}],
        "services": [{"id": 1, "name": "CBC", "deptId": "LAB", "price": 10},
                     {"id": 2, "name": "Visit", "nameEn": "Visit EN", "price": 20},
                     {"id": 3, "name": "Old", "deptId": "gone", "price": 5}],
        "insCompanies": [{"id": "Co1", "name": "Ins"}]})");
    EXPECT_EQ(m.dept("lab")->kind, 1);
    // The reply sent kind 2 here and it reads as 0, while kind 1 above is kept.
    EXPECT_EQ(m.dept("er")->kind, 0);
    EXPECT_FALSE(m.dept("").has_value());
    EXPECT_EQ(m.deptName("er"), "Emergency");
    EXPECT_EQ(m.deptName("none"), "");
    // The user name is trimmed and compared without case, and the single deptId of this doctor
    // ends up in the deptIds list.
    EXPECT_EQ(m.doctorOf("  OMAR ")->deptIds, QStringList({"er"}));
    EXPECT_FALSE(m.doctorOf(" ").has_value());
    // The department was sent as the number 3 and is matched as text.
    EXPECT_TRUE(m.doctorOf("lina")->inDept("3"));
    EXPECT_FALSE(m.doctorOf("lina")->inDept(""));
    EXPECT_EQ(m.company("CO1")->name, "Ins");
    EXPECT_FALSE(m.company("").has_value());
    // Neither the case of the argument nor that of the service's "LAB" matters.
    ASSERT_EQ(m.servicesOf("Lab").size(), 1);
    EXPECT_EQ(m.servicesOf("lab")[0].name, "CBC");
    // Department er gets Visit, which names no department, and Old, whose "gone" matches no listed
    // department. CBC is left out because its own department exists.
    const auto wide = m.servicesOf("er");
    ASSERT_EQ(wide.size(), 2);
    EXPECT_EQ(wide[0].name, "Visit");
    EXPECT_EQ(wide[1].name, "Old");
}

TEST(MedEssentials, MaterialsAndLetterhead) {
    MedMaterial mat;
    mat.parts = {MedPart{"Lidocaine", "2", "%"}, MedPart{"Vaseline", "50", "g"}};
    mat.base = " cream ";
    // The base is trimmed and joined after the parts, as one more item.
    EXPECT_EQ(mat.partsText(), "Lidocaine 2 % + Vaseline 50 g + cream");
    // Three entries leave one doctor: the blank title of x is dropped, and the two spellings of
    // Omar share a key, where the later head replaces the earlier one. A doctor without a head of
    // his own falls back to the clinic's.
    const MedEssentials m = parse(R"({"letterhead": {"clinic": {"title": "Clinic"}, "topMm": 12,
        "doctors": [{"user": "Omar", "head": {"title": "Dr Omar"}}, {"user": "x", "head": {"title": "  "}},
                    {"user": "OMAR", "head": {"lines": "second"}}]}})");
    EXPECT_EQ(m.letterhead.doctors.size(), 1);
    EXPECT_EQ(m.letterhead.forDoctor("omar").lines, "second");
    EXPECT_EQ(m.letterhead.forDoctor("x").title, "Clinic");
    EXPECT_FALSE(m.letterhead.isEmpty());
}

TEST(MedEssentials, CachedFormReadsBack) {
    const MedEssentials m = parse(R"({"ok": true, "clinic": {"name": "C", "state": 2, "joinCode": "J"},
        "doctor": {"isDoctor": true, "status": 2, "fullName": "Omar"}, "access": "personal", "rights": 5,
        "myDepts": ["lab"], "insOn": true, "insCompanies": [{"id": "co", "name": "Ins"}],
        "billRule": {"std": 10, "inc": true}, "isMain": true, "queuePerDept": true,
        "doctors": [{"userName": "omar", "deptIds": ["lab"]}], "services": [{"id": 4, "name": "CBC", "price": 150}],
        "materials": [{"name": "Cream", "compound": true, "parts": [{"name": "A", "amount": "1", "unit": "g"}]}],
        "devices": [{"id": "d", "kind": "ecg"}], "depts": [{"id": "lab", "kind": 1}],
        "pics": [{"kind": "user", "ref": "omar", "color": 4278190335}], "labStamp": "s1", "serverBuild": 16,
        "hours": {"days": "1111100", "from": 480, "to": 960, "slot": 15},
        "consentForms": [{"id": "f1", "title": "Surgery"}], "signature": "sig"})");
    // The order of keys matters here, since the checks below compare whole texts. Most names are
    // capitalised but those inside Pics and Letterhead are not; the form can still be read back
    // because reading ignores case.
    const OJson cached = m.toJson();
    std::vector<std::string> keys;
    for (const auto& [k, _] : cached.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "Ok",         "Clinic",         "Doctor",       "RegistryAllowed", "CanTreat",
                        "SmsEnabled", "BillOnlineOnly", "Access",       "Admin",           "Role",
                        "MyDepts",    "Rights",         "IsMain",       "QueuePerDept",    "Doctors",
                        "Services",   "Letterhead",     "Materials",    "Devices",         "Depts",
                        "Pics",       "LabStamp",       "ServerBuild",  "Hours",           "ConsentForms",
                        "Signature",  "InsOn",          "InsCompanies", "BillRule"}));
    EXPECT_EQ(cached["Clinic"].dump(),
              R"({"Name":"C","Privacy":0,"Country":"SY","State":2,"Note":"","JoinCode":"J"})");
    EXPECT_EQ(cached["Services"][0].dump(),
              R"({"Id":4,"Name":"CBC","NameEn":"","Price":150.0,"TaxClass":0,"DeptId":""})");
    EXPECT_EQ(cached["Hours"].dump(), R"({"Days":"1111100","From":480,"To":960,"Slot":15})");
    EXPECT_EQ(cached["Pics"][0].dump(),
              R"({"kind":"user","ref":"omar","icon":"","color":4278190335,"tag":""})");
    EXPECT_EQ(
        cached["Letterhead"].dump(),
        R"({"clinic":{"title":"","lines":"","titleEn":"","linesEn":""},"logo":"","topMm":0,"doctors":[]})");

    // Writing the re-read record must give the same text, which shows that nothing written is lost
    // on reading. That comparison can't notice a field that is never written, so several values
    // are also checked on their own.
    const MedEssentials back = MedEssentials::fromJs(Js(cached));
    EXPECT_EQ(back.toJson().dump(), cached.dump());
    EXPECT_TRUE(back.picsSent);
    EXPECT_TRUE(back.ok);
    EXPECT_EQ(back.rights, 5);
    // Rights 5 is 4 + 1 and shares no bit with the 34 that opened cards earlier.
    EXPECT_TRUE(back.canBill());
    EXPECT_FALSE(back.canCards());
    EXPECT_EQ(back.hours->slot, 15);
    EXPECT_EQ(back.consentForms.size(), 1);
    EXPECT_EQ(back.materials[0].parts[0].unit, "g");
    EXPECT_EQ(back.company("co")->name, "Ins");
}

TEST(MedServiceItem, LowerCasesDeptAndLabels) {
    const MedServiceItem s(1, QString::fromUtf8("فحص"), "Exam", 10, 0, "LAB");
    EXPECT_EQ(s.deptId, "lab");
    // The label follows the language in use when the test runs, so both outcomes are allowed for.
    // Without an English name, as in the next check, it falls back to the plain name in either
    // language.
    EXPECT_EQ(s.label(), L::lang() == "ar" ? s.name : QString("Exam"));
    EXPECT_EQ(MedServiceItem(2, "Only", "", 1).label(), "Only");
}

}  // namespace
