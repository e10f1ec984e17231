// Which fold cards the patient editor shows, in which order, for each kind of user and file.
#include <gtest/gtest.h>

#include "ui/pages/patient/patient_card_order.h"
#include "ui/pages/patient/patient_lists.h"

namespace {

// Feeds sets of facts about the user, the file and the clinic to the function that picks the
// patient editor's cards, and compares whole ordered lists of keys, so a missing, extra or
// misplaced card fails alike. Further tests turn single facts off from a common starting point and
// check how the country, type and blood lists treat unknown values.
struct PatientOrderCase {
    const char* who;
    PatientCardFacts facts;
    QStringList keys;
};

// All the clinic's features are on, so the cases differ only by the three arguments; hasTickets
// keeps its default.
PatientCardFacts patientFacts(bool medical, bool staff, bool stored) {
    PatientCardFacts f;
    f.medical = medical;
    f.staff = staff;
    f.stored = stored;
    f.insuranceOn = true;
    f.hasRoles = true;
    f.hasDepts = true;
    f.hasLabs = true;
    return f;
}

}  // namespace

TEST(PatientCardOrder, EachKindOfUserGetsItsOwnOrder) {
    // Insurance is on in all the cases, so its absence from both staff lists comes from the role.
    // A new file puts the identity cards first and has no tickets card.
    const QList<PatientOrderCase> cases{
        {"doctor, stored file",
         patientFacts(true, false, true),
         {"safety", "visits", "tickets", "lab", "devices", "attachments", "ids", "identity", "contact",
          "insurance", "guardian", "other"}},
        {"doctor, new file",
         patientFacts(true, false, false),
         {"ids", "identity", "contact", "insurance", "guardian", "safety", "visits", "lab", "devices",
          "attachments", "other"}},
        {"personal access",
         patientFacts(false, false, true),
         {"ids", "identity", "contact", "insurance", "guardian", "visits", "tickets", "lab", "other"}},
        {"staff with medical access",
         patientFacts(true, true, true),
         {"ids", "identity", "contact", "guardian", "safety", "tickets", "lab", "devices", "attachments",
          "other"}},
        {"staff with personal access",
         patientFacts(false, true, true),
         {"ids", "identity", "contact", "guardian", "tickets", "lab", "other"}},
    };
    for (const PatientOrderCase& c : cases) EXPECT_EQ(patient_card_order::keys(c.facts), c.keys) << c.who;
}

TEST(PatientCardOrder, TheDataDecidesTheTicketsLabAndInsuranceCards) {
    PatientCardFacts f = patientFacts(true, false, true);
    f.insuranceOn = false;
    f.hasLabs = false;
    f.hasDepts = false;
    EXPECT_FALSE(patient_card_order::keys(f).contains("tickets"));  // no departments, no tickets
    f.hasTickets = true;
    EXPECT_TRUE(patient_card_order::keys(f).contains("tickets"));  // earlier tickets still show
    // hasTickets is still true here, so without roles even earlier tickets do not bring the card
    // back.
    f.hasRoles = false;
    EXPECT_FALSE(patient_card_order::keys(f).contains("tickets"));
    EXPECT_FALSE(patient_card_order::keys(f).contains("lab"));
    EXPECT_FALSE(patient_card_order::keys(f).contains("insurance"));
}

TEST(PatientLists, ValuesOutsideTheListsReadAsTheFirstEntry) {
    EXPECT_EQ(patient_lists::countryIx("EG"), 11);
    EXPECT_EQ(patient_lists::countryIx("FR"), 0);
    // A type's number is not its index: 9 sits at index 5, while 7 is not listed and falls back to
    // 0.
    EXPECT_EQ(patient_lists::typeIx(9), 5);
    EXPECT_EQ(patient_lists::typeIx(7), 0);
    EXPECT_EQ(patient_lists::bloodIx("O-"), 8);
    EXPECT_EQ(patient_lists::bloodIx("C+"), 0);
    EXPECT_EQ(patient_lists::countryAt(40), "EG");
    // -1 is what a Qt combo box reports with nothing chosen.
    EXPECT_EQ(patient_lists::typeAt(-1), 1);
}

TEST(PatientLists, ACountryWithoutATextShowsItsBareCode) {
    EXPECT_EQ(patient_lists::countryName("ZZ"), "ZZ");
    EXPECT_TRUE(patient_lists::countryName("SY").endsWith(" (SY)"));
}
