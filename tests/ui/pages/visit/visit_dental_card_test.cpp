// The dental chart and treatment plan of the visit editor: tooth states picked and kept in both
// tooth sets, the plan's rows with their totals, what is stored, a cancelled visit and the narrow
// layout.
#include <QCheckBox>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/picker.h"
#include "ui/pages/visit/tooth_tile.h"
#include "ui/pages/visit/visit_fixture.h"

// Drives the visit page's dental card through its widgets and checks what the user sees and what
// is stored. A test stores a visit whose template values are given as JSON, opens it, taps and
// types, and in most cases saves with visitDraft and compares the stored JSON as text. Redraws,
// sheets and closing finish after the tap that starts them, so the tests wait for a widget to
// appear or go before the next step. Widgets are looked up again after a redraw, since the old
// pointers may no longer be the ones on screen.
class VisitDentalTest : public VisitUiTest {
  protected:
    MedVisit dentalVisit(const char* templateJson, int status = 0) {
        return storeVisit([templateJson, status](MedVisit& v) {
            v.Template = QStringLiteral("dental");
            v.TemplateJson = QString::fromUtf8(templateJson);
            v.Status = status;
            // Status 2 is the cancelled one: the page opens such a visit for viewing only, which
            // the test of a cancelled visit relies on.
            if (status == 2) v.CancelReason = QStringLiteral("Booked twice");
        });
    }
    // A missing tile gives an invalid colour, which equals none of the expected ones, so the
    // comparison fails without a crash on a null pointer.
    QColor toothColour(int tooth) {
        auto* tile = find<ToothTile>(QStringLiteral("tooth-") + QString::number(tooth));
        return tile ? tile->fill() : QColor();
    }
    // Taps the tooth and picks the state at that position of the sheet.
    void pickState(int tooth, int state) {
        tapKey(QStringLiteral("tooth-") + QString::number(tooth));
        QDialog* sheet = dialog("actionSheet");
        // A failed ASSERT leaves this helper but not the test that called it, so the tooth is
        // printed to tell which pick went wrong.
        ASSERT_TRUE(sheet) << tooth;
        EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Tooth %1 state").arg(tooth));
        tapIn(sheet, QStringLiteral("sheet-item-") + QString::number(state));
        // Without this wait the next lookup of the action sheet could find the one that is still
        // closing.
        testing_support::waitUntil([] { return !dialogOpen(QStringLiteral("actionSheet")); });
    }
    static void choose(const QString& key, int index) {
        auto* picker = nav::appNav()->top()->findChild<Picker*>(key);
        ASSERT_TRUE(picker) << key.toStdString();
        picker->combo()->setCurrentIndex(index);
        // Qt emits activated when a user picks an entry, not when code sets the index, so the
        // helper emits it by hand. Without it a page that listens to activated would never learn
        // of the choice.
        emit picker->combo()->activated(index);
        QCoreApplication::processEvents();
    }
    // Pictures of the specialty card with the other open cards folded, from the chart down.
    void dentalShots(const QString& name) {
        // These taps toggle the cards, so both must be open when the helper is called. A second
        // call on the same page would unfold them again.
        tapKey("fold-vitals");
        tapKey("fold-clinical");
        const QSize was = window.size();
        window.resize(was.width(), 1200);
        // The chart's position is measured below, so folding and resizing have to settle first.
        QTest::qWait(400);
        auto* scroll = nav->top()->findChild<QScrollArea*>();
        auto* chart = nav->top()->findChild<QWidget*>("toothChart");
        ASSERT_TRUE(scroll && chart);
        // The chart's position is taken within the scrolled content, which is what the bar's value
        // counts, and 60 pixels are left above it: a chart at 500 scrolls to 440. Qt keeps the
        // value within the bar's range.
        scroll->verticalScrollBar()->setValue(chart->mapTo(scroll->widget(), QPoint()).y() - 60);
        shots(name);
        window.resize(was);
        QTest::qWait(30);
    }
    // A visit that is not found gives a null value, whose text matches none of the expected ones.
    OJson storedValues(const QString& id) {
        const auto kept = stored(id);
        return kept ? OJson::parse(kept->TemplateJson.toStdString()) : OJson();
    }
};

TEST_F(VisitDentalTest, ToothStatesArePickedAndBothToothSetsKeepTheirs) {
    // Tooth 75 belongs to the primary set, which is hidden at first. It is there to show that
    // saving keeps the states of teeth not on screen.
    const MedVisit v = dentalVisit(R"({"teeth":{"36":"caries","75":"crown"},"f":{"gums":"healthy"}})");
    openVisit(v.Id);
    EXPECT_EQ(toothColour(36), QColor("#f6c453")) << "caries in yellow";
    EXPECT_EQ(toothColour(11), QColor("#ffffff")) << "no key: sound";
    EXPECT_FALSE(shown("tooth-75")) << "the permanent set first";
    EXPECT_FALSE(shown("planTotal")) << "no rows, no total";
    pickState(36, 0);  // sound
    EXPECT_EQ(toothColour(36), QColor("#ffffff"));
    pickState(18, 9);  // to extract
    EXPECT_EQ(toothColour(18), QColor("#a83a46"));
    tapKey("tooth-21");
    tapIn(dialog("actionSheet"), "sheet-cancel");
    QCoreApplication::processEvents();
    EXPECT_EQ(toothColour(21), QColor("#ffffff")) << "a dismissed sheet changes nothing";

    tapKey("teethSwitch");
    ASSERT_TRUE(waitFor([this] { return shown("tooth-75"); }));
    EXPECT_FALSE(shown("tooth-18"));
    EXPECT_EQ(toothColour(75), QColor("#d9a6e8")) << "the primary tooth kept its crown";
    // The button names the set it leads to, not the one being shown.
    EXPECT_EQ(find<Btn>("teethSwitch")->label(), "Permanent teeth");
    pickState(55, 2);  // filled
    tapKey("teethSwitch");
    ASSERT_TRUE(waitFor([this] { return shown("tooth-18"); }));
    EXPECT_EQ(toothColour(18), QColor("#a83a46"));
    EXPECT_EQ(toothColour(36), QColor("#ffffff"));

    tapKey("visitDraft");
    ASSERT_TRUE(closed());
    // Tooth 36 was set to sound and so has no key left. The new teeth follow 75 in the order they
    // were picked, and the gums field is untouched. The order of keys matters because texts are
    // compared.
    EXPECT_EQ(storedValues(v.Id).dump(),
              R"({"teeth":{"75":"crown","18":"extract","55":"filled"},"f":{"gums":"healthy"}})");
}

TEST_F(VisitDentalTest, ThePlanTotalFollowsTheRowsAndIsStoredAsTyped) {
    // The third row carries three oddities at once: a code outside the table, a done mark that is
    // text, and an extra key x that is gone after the save.
    const MedVisit v = dentalVisit(R"({"teeth":{"16":"caries","21":"crown","36":"rct","48":"missing"},"plan":[
        {"t":"16","p":"filling","c":100,"d":false},
        {"t":"","p":"scaling","c":250,"d":true},
        {"t":"21","p":"laser","c":0,"d":"true","x":1}]})");
    VisitPage* page = openVisit(v.Id);
    // 100 + 250 + 0 make the 350, and only the scaling row is truly done.
    EXPECT_EQ(textOf("planTotal"), "Plan total: 350 · Done: 250");
    EXPECT_EQ(find<Picker>("planProc-0")->combo()->currentText(), "Filling");
    EXPECT_EQ(find<Picker>("planProc-2")->combo()->currentText(), "laser") << "an unknown code by itself";
    EXPECT_FALSE(find<QCheckBox>("planDone-2")->isChecked()) << "\"true\" as a text is not done";

    auto* cost = find<Field>("planCost-0");
    ASSERT_TRUE(cost);
    cost->line()->setFocus();
    // With the old text selected, the insert below replaces 100; otherwise the new digits would be
    // added to it.
    cost->line()->selectAll();
    // Typed where the cursor is, as an Arabic keyboard gives its digits.
    cost->line()->insert(QString::fromUtf8("١٥٠"));
    QCoreApplication::processEvents();
    // The first row went from 100 to 150, so the total rises by 50, while the done sum waits for
    // its tick two steps later.
    EXPECT_EQ(textOf("planTotal"), "Plan total: 400 · Done: 250");
    EXPECT_EQ(page->findChild<Field*>("planCost-0"), cost) << "the field is not rebuilt while typed in";
    EXPECT_TRUE(cost->line()->hasFocus());
    find<QCheckBox>("planDone-0")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(textOf("planTotal"), "Plan total: 400 · Done: 400");
    typeInto(page, "planTooth-1", QString::fromUtf8("٤٧"));
    typeInto(page, "planCost-2", "no cost");
    QCoreApplication::processEvents();
    EXPECT_EQ(textOf("planTotal"), "Plan total: 400 · Done: 400") << "a cost that is no number counts 0";

    // The charges take the done procedures of the plan as it is on the screen, before any save.
    const QList<DentalDoneRow> done = page->donePlanRows();
    ASSERT_EQ(done.size(), 2);
    EXPECT_EQ(done[0].text(), "Filling 16");
    EXPECT_EQ(done[0].cost, 150);
    // The tooth was typed in Arabic digits and comes back as 47, so a charge text is the same
    // whichever keyboard was used.
    EXPECT_EQ(done[1].text(), QString::fromUtf8("Scaling 47"));

    tapKey("planAdd");
    ASSERT_TRUE(waitFor([this] { return shown("planRow-3"); }));
    EXPECT_EQ(find<Field>("planCost-0")->text(), QString::fromUtf8("١٥٠")) << "kept through the redraw";
    EXPECT_EQ(find<Picker>("planProc-3")->combo()->currentText(), "Examination");
    // Position 11 is the X-ray, stored below as xray; a new row starts at position 0, the
    // examination.
    choose("planProc-3", 11);
    typeInto(page, "planCost-3", "35.5");
    QCoreApplication::processEvents();
    // 150 + 250 + 0 + 35.5 is 435.5, shown as 436. Only the display is rounded: the save below
    // keeps 35.5.
    EXPECT_EQ(textOf("planTotal"), "Plan total: 436 · Done: 400") << "whole numbers in the total line";
    tapKey("planRemove-1");
    // Removing a row renumbers those after it, so the fourth row becomes the third and planRow-3
    // disappears. The total falls by 250 to 185.5, shown as 186.
    ASSERT_TRUE(waitFor([this] { return !shown("planRow-3"); }));
    EXPECT_EQ(textOf("planTotal"), "Plan total: 186 · Done: 150");
    dentalShots("dental");

    // Stored, a cost that is no amount is refused with its field and tooth, and nothing is kept.
    tapKey("visitDraft");
    EXPECT_EQ(answerAlert(), "Cost (Tooth 21): type an amount such as 50,000 or 12.5.");
    EXPECT_TRUE(page->edited());
    // After the removal the laser row is at position 1, so this empties the "no cost" typed
    // earlier into planCost-2. An empty cost is accepted and stored as 0.
    typeInto(page, "planCost-1", "");
    tapKey("visitDraft");
    ASSERT_TRUE(closed());
    EXPECT_EQ(storedValues(v.Id)["plan"].dump(), R"([{"t":"16","p":"filling","c":150,"d":true},)"
                                                 R"({"t":"21","p":"laser","c":0,"d":false},)"
                                                 R"({"t":"","p":"xray","c":35.5,"d":false}])");
}

TEST_F(VisitDentalTest, ThePlanSurvivesAnotherTemplateAndComesBackWithTheChart) {
    const MedVisit v =
        dentalVisit(R"({"teeth":{"46":"implant"},"plan":[{"t":"46","p":"implant","c":900,"d":true}]})");
    VisitPage* page = openVisit(v.Id);
    // The cost is typed but not saved, so the switch of template has to carry it over from the
    // field.
    typeInto(page, "planCost-0", "950");
    tapKey("fold-when");
    choose("visitTemplate", 0);
    ASSERT_TRUE(waitFor([this] { return find("tpl-glucose") != nullptr; }));
    EXPECT_FALSE(page->findChild<QWidget*>("toothChart")) << "no chart under the general template";
    EXPECT_TRUE(page->donePlanRows().size() == 1 && page->donePlanRows()[0].cost == 950)
        << "the typed cost was written before the switch and stays";
    choose("visitTemplate", 1);
    ASSERT_TRUE(waitFor([this] { return shown("planRow-0"); }));
    EXPECT_EQ(find<Field>("planCost-0")->text(), "950");
    EXPECT_EQ(toothColour(46), QColor("#6cc3b5"));
    // The positions used here are 0 for the general template, 1 for dental and 4 for eye.
    choose("visitTemplate", 4);
    ASSERT_TRUE(waitFor([this] { return find("tpl-vaR") != nullptr; }));
    tapKey("visitDraft");
    ASSERT_TRUE(closed());
    const auto kept = stored(v.Id);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Template, "eye");
    // The visit is saved as an eye visit, yet the plan and the teeth stay in its values, so
    // changing the template loses no dental data.
    EXPECT_EQ(storedValues(v.Id)["plan"].dump(), R"([{"t":"46","p":"implant","c":950,"d":true}])");
    EXPECT_EQ(storedValues(v.Id)["teeth"].dump(), R"({"46":"implant"})");
}

TEST_F(VisitDentalTest, ACancelledVisitShowsTheChartAndPlanWithNothingToChange) {
    const MedVisit v =
        dentalVisit(R"({"teeth":{"36":"caries"},"plan":[{"t":"36","p":"filling","c":100,"d":true}]})", 2);
    VisitPage* page = openVisit(v.Id);
    ASSERT_TRUE(page->viewOnly());
    EXPECT_TRUE(shown("tooth-36"));
    EXPECT_TRUE(shown("planTotal"));
    // Buttons that change something are absent, while the plan's fields stay visible and are
    // locked, as checked below.
    for (const char* key : {"teethSwitch", "planAdd", "planRemove-0"}) EXPECT_FALSE(shown(key)) << key;
    tapKey("tooth-36");
    // A sheet could open a moment after the tap, so the check waits; at once it would pass even if
    // a sheet were on its way.
    QTest::qWait(50);
    EXPECT_FALSE(dialogOpen("actionSheet")) << "a tap on a tooth does nothing";
    EXPECT_TRUE(find<Field>("planCost-0")->line()->isReadOnly());
    EXPECT_FALSE(find<QCheckBox>("planDone-0")->isEnabled());
    EXPECT_FALSE(find<Picker>("planProc-0")->combo()->isEnabled());
    EXPECT_FALSE(page->edited());
}

TEST_F(VisitDentalTest, OnANarrowScreenTheProcedureHasALineOfItsOwn) {
    const MedVisit v = dentalVisit(R"({"plan":[{"t":"11","p":"crown","c":300,"d":false}]})");
    VisitPage* page = openVisit(v.Id);
    // 599 and 600 are the two sides of the layout's breaking point. The widgets are looked up in
    // each pass because the change of layout may rebuild them.
    for (int width : {599, 600}) {
        window.resize(width, 900);
        QTest::qWait(30);
        QCoreApplication::processEvents();
        auto* proc = find<Picker>("planProc-0");
        auto* tooth = find<Field>("planTooth-0");
        auto* cost = find<Field>("planCost-0");
        ASSERT_TRUE(proc && tooth && cost) << width;
        // Both positions are measured within the page, so a positive difference means that the
        // tooth field lies below the procedure. Side by side, it is not positive.
        const int below = tooth->mapTo(page, QPoint()).y() - proc->mapTo(page, QPoint()).y();
        EXPECT_EQ(below > 0, width == 599) << width;
        EXPECT_EQ(tooth->width(), 64) << width;
        EXPECT_EQ(cost->width() == 100, width == 600) << width;
        if (width == 599) dentalShots("dental-narrow");
    }
}
