// The prescription card of the visit editor: catalogue, clinic and free drugs through the search
// page, the allergy question, repeating the last prescription, saving and a view-only visit.
#include <QTest>

#include "support/pictures.h"

#include "ui/pages/visit/live_pick_page.h"
#include "ui/pages/visit/visit_catalogue_fixture.h"

// Drives the real editor with a patient who is allergic to penicillin, so that picking or
// repeating amoxicillin raises the confirm dialog, while the other drugs used here go in without a
// question.
class VisitRxTest : public VisitCatalogueUiTest {
  protected:
    void SetUp() override {
        VisitCatalogueUiTest::SetUp();
        patient.Safety = {MedSafetyItem{1, "Penicillin", {}}};
        // The patient holds the allergies both as a list and as JSON; the JSON is derived from the
        // list so that the two agree.
        patient.SafetyJson = MedPatient::safetyJsonOf(patient.Safety);
    }
    // Searches `query` on the drug page and taps the label that starts with `label` (the last one
    // when none is given).
    void pickDrug(const QString& query, const QString& label = {}) {
        // The drug page is found as the top of the navigation stack, so it must have opened before
        // anything is typed. The ASSERT macros need a void function and, on failure, leave this
        // helper but not the test that called it.
        tapKey("addRx");
        LivePickPage* pick = nullptr;
        ASSERT_TRUE(waitFor([&] { return (pick = qobject_cast<LivePickPage*>(nav->top())) != nullptr; }));
        typeInto(pick, "drugSearch", query);
        // The labels must belong to this query: reading them earlier could give the rows of a
        // previous answer and a wrong index.
        ASSERT_TRUE(waitFor([&] { return pick->shownQuery() == query; }));
        const QStringList labels = pick->shownAnswer()->labels;
        // The last row is the default, and the tests use it to add the typed text itself as a free
        // drug. It also stays chosen when no label starts with the text asked for.
        int at = labels.size() - 1;
        if (!label.isEmpty())
            for (int i = 0; i < labels.size(); ++i)
                if (labels[i].startsWith(label)) {
                    at = i;
                    break;
                }
        tapKey(QStringLiteral("pickRow-") + QString::number(at));
        // The row is added once the drug page has gone; the short wait after it lets the event
        // loop handle what follows, such as the allergy question.
        ASSERT_TRUE(waitFor([&] { return qobject_cast<LivePickPage*>(nav->top()) == nullptr; }));
        QTest::qWait(20);
    }
    // Gives "drug|strength" for each row in form order, so a free drug, which has no strength,
    // ends in a bare bar.
    static QStringList drugs(VisitPage* page) {
        QStringList out;
        for (const MedRxLine& l : page->form().rxRows) out << l.Drug + "|" + l.Strength;
        return out;
    }
};

TEST_F(VisitRxTest, DrugsFromTheClinicTheCatalogueAndFreeTextWithTheAllergyQuestion) {
    essentials([](MedEssentials& m) {
        MedMaterial paste;
        paste.name = "Zinc paste";
        paste.form = "Paste";
        paste.compound = true;
        paste.parts = {MedPart{"Zinc oxide", "10", "g"}};
        paste.instructions = "Thin layer";
        m.materials = {paste};
    });
    VisitPage* page = openVisit();
    // The same pick is made twice, declined and then accepted, to show that a refusal leaves the
    // form empty and does not stop a later try.
    pickDrug("Amoxicillin", "Amoxicillin 500 mg");
    const QString asked = answerConfirm(false);
    EXPECT_TRUE(asked.contains("Penicillin") && asked.contains("Amoxicillin")) << asked.toStdString();
    EXPECT_TRUE(drugs(page).isEmpty()) << "declined: nothing added";
    pickDrug("Amoxicillin", "Amoxicillin 500 mg");
    answerConfirm(true);
    EXPECT_EQ(drugs(page), QStringList{"Amoxicillin|500 mg"});
    // The frequency was not typed: it came with the catalogue entry.
    EXPECT_EQ(page->form().rxRows[0].Frequency, "3 times daily");
    pickDrug("zinc", "★ ⚗ Zinc paste");
    EXPECT_FALSE(dialogOpen("confirm"));
    // The parts stand between the Unicode marks for left-to-right embedding and its end, which
    // keeps "Zinc oxide 10 g" in order inside Arabic text; the instructions follow outside the
    // marks.
    EXPECT_EQ(page->form().rxRows.value(1).Instructions,
              QChar(0x202A) + QStringLiteral("Zinc oxide 10 g") + QChar(0x202C) + " — Thin layer");
    pickDrug("Grandma's syrup");
    EXPECT_EQ(drugs(page).value(2), "Grandma's syrup|");
    EXPECT_EQ(textOf("rxHeading-2"), "Grandma's syrup");
    // The blanks around the dose are typed on purpose; the stored line must read "5 ml".
    typeInto(page, "rxDose-2", " 5 ml ");
    typeInto(page, "rxNotes", "Return if worse");
    typeInto(page, "complaint", "rash");
    tapKey("fold-vitals");
    tapKey("fold-clinical");
    shots("prescription");
    // The lines themselves, below the window's first screen.
    if (auto* card = page->findChild<QWidget*>(QStringLiteral("foldCard-rx")))
        EXPECT_FALSE(pictures::save(card->grab().toImage(), QStringLiteral("visit"),
                                    QStringLiteral("prescription-lines"), L::lang())
                         .isEmpty());
    // Taken before the tap, because closing the visit leaves this page.
    const QString id = page->visit().Id;
    tapKey("visitClose");
    ASSERT_TRUE(closed());
    const auto kept = stored(id);
    ASSERT_TRUE(kept && kept->Rx);
    ASSERT_EQ(kept->Rx->Lines.size(), 3);
    EXPECT_EQ(kept->Rx->Lines[2].Dose, "5 ml");
    EXPECT_EQ(kept->Rx->Notes, "Return if worse");
    // The same three lines must also have reached the server, not just the local store.
    const auto row = onServer(id);
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)["Rx"]["Lines"].size(), 3u);
}

TEST_F(VisitRxTest, RepeatingSkipsADeclinedLineAndAddsAfterTheRowsThere) {
    // The earlier visit that the repeat button copies from; its middle line is the one that
    // clashes with the allergy.
    storeVisit([](MedVisit& v) {
        v.Rx = MedRx("rx-old", "", "",
                     {MedRxLine{"Paracetamol", "Tablet", "500 mg", "1", "", "", ""},
                      MedRxLine{"Amoxicillin", "Capsule", "500 mg", "1", "", "", ""},
                      MedRxLine{"Omeprazole", "Capsule", "20 mg", "1", "", "", ""}});
    });
    VisitPage* page = openVisit();
    pickDrug("Vitamin D drops");
    tapKey("repeatRx");
    EXPECT_TRUE(answerConfirm(false).contains("Amoxicillin"));
    // One row already there plus three copied, less the declined one, makes 3. The row that was
    // there keeps first place and the copied ones keep their order.
    ASSERT_TRUE(waitFor([page] { return page->form().rxRows.size() == 3; }));
    EXPECT_EQ(drugs(page), (QStringList{"Vitamin D drops|", "Paracetamol|500 mg", "Omeprazole|20 mg"}));
    // Rows are addressed by position, so this removes "Vitamin D drops" and leaves the two copied
    // lines.
    tapKey("rxRemove-0");
    QTest::qWait(20);
    EXPECT_EQ(drugs(page).size(), 2);
}

TEST_F(VisitRxTest, NoEarlierPrescriptionIsSaid) {
    openVisit();
    tapKey("repeatRx");
    EXPECT_EQ(answerAlert(), L::t("med.rxNoLast"));
}

TEST_F(VisitRxTest, AViewOnlyVisitShowsItsLinesReadOnlyWithoutButtons) {
    const MedVisit v = storeVisit([](MedVisit& v) {
        // Status 2 is a cancelled visit, which is view-only even for a user who may treat.
        v.Status = 2;
        v.Reason = v.CancelReason = "double";
        v.Rx = MedRx("rx-1", "note", "", {MedRxLine{"Paracetamol", "Tablet", "500 mg", "1", "", "", ""}});
    });
    VisitPage* page = openVisit(v.Id);
    // The fields are still built, so the lines can be read, but they refuse typing; the buttons
    // below must be missing altogether, not merely disabled.
    auto* dose = find<Field>("rxDose-0");
    ASSERT_TRUE(dose);
    EXPECT_TRUE(dose->line()->isReadOnly());
    EXPECT_FALSE(page->findChild<QWidget*>("rxRemove-0"));
    EXPECT_FALSE(page->findChild<QWidget*>("addRx"));
    EXPECT_FALSE(page->findChild<QWidget*>("repeatRx"));
    EXPECT_TRUE(page->findChild<Field*>("rxNotes")->line()->isReadOnly());
}
