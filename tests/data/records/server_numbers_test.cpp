// Numbers from the server or a stored column that lie past the range of the field they are read into
// (inputs kept from fuzzing the readers): each reads as the field's default, never as the value of a
// cast past the range.
#include <gtest/gtest.h>

#include <functional>

#include "data/records/ins_bill.h"
#include "data/records/insurance.h"
#include "data/records/lab_test.h"
#include "data/records/med_charge.h"
#include "data/records/med_essentials.h"
#include "data/records/med_patient.h"
#include "data/records/work_hours.h"
#include "data/store/med_store.h"

namespace server_numbers_test {

OJson js(const char* text) {
    return OJson::parse(text);
}

struct NumberCase {
    const char* reader;
    // A function rather than a ready value, so the reader runs inside the test, where its failure
    // is reported under the case's name. The long long result lets fields of different types share
    // one table.
    std::function<long long()> read;
    long long expected;
};

// The inputs miss the range in different ways. 1e300 fits no integer type, so casting it is
// undefined. 4294967297 is 2^32 + 1, which cut to 32 bits would become a believable 1, and 2^64 -
// 1 would become -1 in a signed 64-bit field. Expecting 0 tells the default apart from those
// wrapped values.
const NumberCase cases[] = {
    {"safety item kind 1e300", [] { return MedSafetyItem::fromJson(js(R"({"Kind": 1e300})")).Kind; }, 0},
    {"safety item kind 2^32 + 1", [] { return MedSafetyItem::fromJson(js(R"({"Kind": 4294967297})")).Kind; },
     0},
    {"safety list found by fuzzing",
     [] {
         // value(0) returns a default-built element when the list is empty, so the lookup itself
         // can't fail on a dropped entry.
         return MedPatient::readSafety(
                    R"([{"Kind":1e192,"Texu":"#####################A*sthma","Cod%":"J45"}])")
             .value(0)
             .Kind;
     },
     0},
    {"charge service -1e300", [] { return MedCharge::fromJson(js(R"({"SrvId": -1e300})")).SrvId; }, 0},
    {"charge service 2^64 - 1",
     [] { return MedCharge::fromJson(js(R"({"SrvId": 18446744073709551615})")).SrvId; }, 0},
    {"charge list service 1e300",
     [] { return MedCharge::listOf(R"([{"SrvId": 1e300, "Qty": 2}])").value(0).SrvId; }, 0},
    {"company share kind 1e300",
     [] { return (long long)InsCompany::fromJson(js(R"({"shareKind": 1e300})")).shareKind; }, 0},
    {"company sort 2^32 + 1",
     [] { return (long long)InsCompany::fromJson(js(R"({"sort": 4294967297})")).sort; }, 0},
    {"company policies -1e300",
     [] { return (long long)InsCompany::fromJson(js(R"({"Policies": -1e300})")).policies; }, 0},
    {"company rule service 1e300",
     [] { return InsCompany::fromJson(js(R"({"rules": [{"srv": 1e300}]})")).rules.value(0).srv; }, 0},
    {"working hours from 1e300",
     [] {
         // Here 0 stands for "no value": one bound past the range makes the whole record
         // unreadable, instead of giving hours that start at midnight.
         return (long long)WorkHours::fromJson(
                    js(R"({"days": "1111100", "from": 1e300, "to": 1020, "slot": 20})"))
             .has_value();
     },
     0},
    {"clinic privacy 2^32 + 1",
     [] {
         return (long long)MedEssentials::fromJs(Js(js(R"({"clinic": {"privacy": 4294967297}})")))
             .clinic.privacy;
     },
     0},
    {"service tax class 2^32 + 2",
     [] {
         // 2^32 + 2 cut to 32 bits would be 2, so a wrapped value would show up as a different tax
         // class.
         return (long long)MedEssentials::fromJs(
                    Js(js(R"({"services": [{"id": 1, "taxClass": 4294967298}]})")))
             .services.value(0)
             .taxClass;
     },
     0},
    {"server patient identity type 2^32 + 1",
     [] {
         return (long long)MedStore::patientFromServer(
                    js(R"({"id": "p1", "idents": [{"id": "d", "idType": 4294967297}]})"))
             .Idents.value(0)
             .IdType;
     },
     0},
    {"server patient safety kind 1e300",
     [] {
         return (long long)MedStore::patientFromServer(
                    js(R"({"id": "p1", "safety": [{"kind": 1e300, "text": "x"}]})"))
             .Safety.value(0)
             .Kind;
     },
     0},
    {"bill claim state 1e300",
     [] {
         InsBill b;
         // This reader takes column names with their values instead of JSON, so the number arrives
         // as a double that no JSON parser has looked at.
         b.readIns({{"BillClaim", 1e300}});
         return (long long)b.BillClaim;
     },
     0},
    {"lab test services 1e300 and 2^64 - 1 left out",
     [] {
         // In a list of ids a number past the range is left out, not replaced by 0, since a 0
         // would stand there as one more id. Of the four elements just the 7 remains.
         const QList<long long> srv =
             LabTest::fromJs(Js(js(R"({"id": "t", "srv": [1e300, 18446744073709551615, -1e300, 7]})"))).srv;
         // Adding 100 to the size keeps a wrong list from looking like the expected 0, even when
         // it is empty, and shows its length: four kept elements would report 104.
         return srv == QList<long long>{7} ? 0LL : static_cast<long long>(srv.size()) + 100;
     },
     0},
};

TEST(ServerNumbers, NumbersPastTheFieldsRangeReadAsTheDefault) {
    for (const NumberCase& c : cases) {
        // Names the failing row in the output. EXPECT_EQ lets the loop go on, so one run reports
        // all the rows that fail.
        SCOPED_TRACE(c.reader);
        EXPECT_EQ(c.read(), c.expected);
    }
}

}  // namespace server_numbers_test
