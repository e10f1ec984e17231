/*
 * Checks how prescription lines are made and shown, without the editor: headings, lines made from
 * clinic materials, searching those materials, and lines copied from an earlier prescription. A
 * material or a copied line goes in, and what comes back holds the new line together with the drug
 * tags, and for materials also the name to check. The values are built in memory, so no store or
 * page is needed.
 */
#include <gtest/gtest.h>

#include "ui/pages/visit/visit_rx.h"

namespace {

// Fills the strength even for a compound, so that a test can show it being left out of the line.
MedMaterial material(QString name, bool compound) {
    MedMaterial m;
    m.name = std::move(name);
    m.form = "Cream";
    m.strength = "2%";
    m.dose = "thin layer";
    m.frequency = "twice daily";
    m.duration = "10 days";
    m.compound = compound;
    return m;
}

}  // namespace

TEST(VisitPrescription, HeadingsLeaveNoDanglingDot) {
    // The line's values run drug, form, strength, dose, frequency, duration, instructions. The dot
    // belongs to the form and disappears with it; without a strength, the space before it stays,
    // hence the two spaces after "Saline".
    struct Case {
        MedRxLine line;
        QString heading;
    };
    const Case cases[] = {
        {{"Amoxicillin", "Capsule", "500 mg", {}, {}, {}, {}}, "Amoxicillin 500 mg · Capsule"},
        {{"Paracetamol", {}, {}, {}, {}, {}, {}}, "Paracetamol"},
        {{"Ibuprofen", {}, "400 mg", {}, {}, {}, {}}, "Ibuprofen 400 mg"},
        {{"Saline", "Drops", {}, {}, {}, {}, {}}, "Saline  · Drops"},
    };
    for (const Case& c : cases) EXPECT_EQ(visit_rx::heading(c.line), c.heading) << c.heading.toStdString();
}

TEST(VisitPrescription, ACompoundTakesItsPartsEmbeddedLeftToRightBeforeItsInstructions) {
    MedMaterial m = material("Zinc paste", true);
    m.parts = {MedPart{"Zinc oxide", "10", "g"}};
    // The blanks around the base are trimmed before it is joined to the parts with a plus sign.
    m.base = " Vaseline ";
    m.instructions = "Shake first";
    const auto a = visit_rx::ofMaterial(m);
    EXPECT_EQ(a.line.Drug, "Zinc paste");
    EXPECT_EQ(a.line.Form, "Cream");
    EXPECT_EQ(a.line.Strength, "") << "a compound has no strength";
    EXPECT_EQ(a.line.Instructions, QChar(0x202A) + QStringLiteral("Zinc oxide 10 g + Vaseline") +
                                       QChar(0x202C) + " — Shake first");
    // The checked name carries the parts and the base without the direction marks, so an
    // ingredient can be matched even when the material's own name does not mention it.
    EXPECT_EQ(a.checkedName, "Zinc paste Zinc oxide 10 g + Vaseline");
    EXPECT_TRUE(a.tags.isEmpty());

    MedMaterial plain = material("Clinic cream", false);
    // 320 characters go in and 300 are kept: instructions are cut at that length. A plain material
    // also keeps its strength and is checked by its name alone.
    plain.instructions = QString(320, QChar('x'));
    const auto b = visit_rx::ofMaterial(plain);
    EXPECT_EQ(b.line.Strength, "2%");
    EXPECT_EQ(b.line.Instructions.size(), 300);
    EXPECT_EQ(b.checkedName, "Clinic cream");
}

TEST(VisitPrescription, MaterialsMatchByNameOrPartsAndLabelThemselves) {
    QList<MedMaterial> all;
    for (int i = 0; i < 12; ++i) all << material(QStringLiteral("Cream %1").arg(i), false);
    MedMaterial paste = material("Paste", true);
    paste.parts = {MedPart{"Zinc", "", ""}};
    all.prepend(paste);
    // "Paste" does not contain the query; it is found through its part "Zinc", whatever the case
    // of the letters.
    EXPECT_EQ(visit_rx::materialsFor(all, "zinc").size(), 1);
    // Twelve creams match, so the limit of ten is what decides here.
    EXPECT_EQ(visit_rx::materialsFor(all, "CREAM").size(), 10) << "the first ten";
    // A compound has a second mark and no strength in its label; a plain material shows its
    // strength after the name.
    EXPECT_EQ(visit_rx::materialLabel(paste), "★ ⚗ Paste");
    EXPECT_EQ(visit_rx::materialLabel(all[1]), "★ Cream 0 2%");
}

TEST(VisitPrescription, CopiedLinesTakeTheCatalogueTagsOfTheirExactName) {
    // The lower-case entry stands first, so a match that ignored case would return "other" instead
    // of "penicillin".
    const QList<DrugItem> catalogue{DrugItem("amoxicillin", {}, {}, {}, {}, {}, {}, {"other"}),
                                    DrugItem("Amoxicillin", {}, {}, {}, {}, {}, {}, {"penicillin"})};
    const MedRxLine line{"Amoxicillin", "Capsule", "500 mg", "1", "3 times", "7 days", "after food"};
    const auto a = visit_rx::ofLine(line, catalogue);
    EXPECT_EQ(a.tags, QStringList{"penicillin"});
    EXPECT_EQ(a.line.Instructions, "after food");
    // A drug that is not in the catalogue is still copied, just without tags.
    EXPECT_TRUE(visit_rx::ofLine({"Unknown", {}, {}, {}, {}, {}, {}}, catalogue).tags.isEmpty());
}
