// What the materials screens write of a material: the list's detail line and the saved object.
#include <gtest/gtest.h>

#include "data/records/med_clinic_parts.h"
#include "ui/pages/materials/material_text.h"

namespace {

// Builds one plain item and one compound, each also carrying fields that belong to the other kind,
// and checks the detail line and the saved JSON made from them. The padded names, the blank
// component and the values reading "ignored" let the tests show that trimming and dropping take
// place.
MedMaterial materialItem() {
    MedMaterial m;
    m.id = "m9";
    m.name = " Paracetamol ";
    m.form = "tablets";
    m.strength = "500 mg";
    m.dose = "1";
    m.duration = "5 days";
    m.base = "ignored";
    m.parts = {{"ignored", "1", "g"}};
    return m;
}

MedMaterial materialCompound() {
    MedMaterial m;
    m.id = "c1";
    m.name = "Zinc paste";
    m.compound = true;
    m.strength = "ignored";
    m.parts = {{" zinc oxide ", "10", "g"}, {"  ", "5", "g"}};
    m.base = " vaseline ";
    return m;
}

}  // namespace

TEST(MaterialTextTest, TheDetailLineListsWhatIsFilledIn) {
    EXPECT_EQ(material_text::detail(materialItem()), "500 mg · tablets · 1 — 5 days");
    MedMaterial bare = materialItem();
    bare.strength = " ";
    bare.dose.clear();
    // A strength of one space counts as empty like the cleared fields, so the form stands alone
    // with no separator left over.
    bare.duration.clear();
    EXPECT_EQ(material_text::detail(bare), "tablets");
    MedMaterial zinc = materialCompound();
    // Clean parts replace the padded ones, so this checks only the joining, not the trimming.
    zinc.parts = {{"zinc oxide", "10", "g"}};
    zinc.base = "vaseline";
    EXPECT_EQ(material_text::detail(zinc), "zinc oxide 10 g + vaseline");
}

TEST(MaterialTextTest, AnItemIsSavedWithoutPartsOrBaseAndACompoundWithoutStrength) {
    const OJson item = material_text::payload(materialItem());
    // Comparing the dumped text pins the order of the keys and the presence of empty values too.
    EXPECT_EQ(
        item.dump(),
        R"({"Id":"m9","Name":"Paracetamol","Form":"tablets","Strength":"500 mg","Dose":"1","Frequency":"",)"
        R"("Duration":"5 days","Instructions":"","Compound":false,"Parts":[],"Base":""})");
    const OJson compound = material_text::payload(materialCompound());
    EXPECT_EQ(compound["Strength"], "");
    EXPECT_EQ(compound["Compound"], true);
    // A component without a substance is dropped; texts are trimmed.
    EXPECT_EQ(compound["Parts"].dump(), R"([{"Name":"zinc oxide","Amount":"10","Unit":"g"}])");
    EXPECT_EQ(compound["Base"], "vaseline");
}
