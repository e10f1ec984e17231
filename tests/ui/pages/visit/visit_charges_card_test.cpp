// The visit editor's charges card: stored charges as rows, the total line following the typing,
// the rows locked by a view-only visit or a bill, lines added from the fee list and as free text,
// removed rows, and the rows stored as the one reading the total line shows.
#include <QTest>

#include "core/text/amount_text.h"
#include "nuv_ui/controls/icon_btn.h"
#include "ui/billing/fees_picker.h"
#include "ui/pages/visit/visit_charges_fixture.h"

// Opens a visit with two stored charges, checks how each stored number is written in its field,
// then types a new price and checks that the total changes while the same field object stays in
// place.
TEST_F(VisitChargesUiTest, StoredChargesShowAsRowsAndTheTotalFollowsTheTypingInPlace) {
    const MedVisit v = chargedVisit({charge(1, "Consultation", 1, 150), charge(0, "Dressing", 2, 12.5, 5)});
    VisitPage* page = openCharges(v.Id);
    EXPECT_EQ(field("chText-0")->text(), "Consultation");
    EXPECT_EQ(field("chQty-1")->text(), "2");
    EXPECT_EQ(field("chPrice-1")->text(), "12.5");
    EXPECT_EQ(field("chDis-0")->text(), "") << "no discount shows empty";
    EXPECT_EQ(field("chDis-1")->text(), "5");
    // 1 x 150 plus 2 x 12.5 less the discount of 5 gives 150 + 20 = 170, so a discount is an
    // amount taken off its line, not a percentage.
    EXPECT_EQ(textOf("chTotal"), "Charges total: 170");
    EXPECT_EQ(textOf("billState"), "Not invoiced yet.");
    EXPECT_TRUE(offered("billIssue"));
    chargesShots("charges");
    // Typed as a user types: the field keeps its focus and the line follows each key.
    Field* price = field("chPrice-0");
    price->line()->setFocus();
    // Selecting the old text makes the typed digits replace 150 instead of joining it.
    price->line()->selectAll();
    QTest::keyClicks(price->line(), "1250");
    QCoreApplication::processEvents();
    // The first line is now 1,250 and the second still 20. The total line groups thousands with a
    // comma.
    EXPECT_EQ(textOf("chTotal"), "Charges total: 1,270");
    EXPECT_EQ(field("chPrice-0"), price) << "the row was not built again";
    EXPECT_TRUE(price->line()->hasFocus());
    EXPECT_TRUE(page->edited());
    // The visit is read only after collect(), once the typed price has had to reach its charge as
    // a number.
    page->collect();
    EXPECT_DOUBLE_EQ(page->visit().Charges[0].Price, 1250);
}

// Each case opens a fresh visit and compares every sign of the lock with one flag: the four fields
// of the row, the add button and the row's remove button.
TEST_F(VisitChargesUiTest, RowsAreLockedWhenViewOnlyOrOnceABillIsIssuedOrQueued) {
    struct Case {
        const char* name;
        bool canTreat;
        int bill;  // 0 none, 1 queued on this device, 2 issued by the server
        bool locked;
    };
    const Case cases[] = {
        {"open", true, 0, false},
        {"view only", false, 0, true},
        {"queued, before its number comes", true, 1, true},
        {"issued", true, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The right to treat is set before the page opens, so the page is built with it. Every
        // case sets it, which keeps the view-only case from leaking into the next.
        essentials([&](MedEssentials& m) { m.canTreat = c.canTreat; });
        MedVisit v = chargedVisit({charge(1, "Consultation", 1, 150)});
        // The second argument tells an issued bill (true) from one still queued (false). Both lock
        // the rows, though a queued bill has no number yet.
        if (c.bill > 0) bill(v, c.bill == 2);
        VisitPage* page = openCharges(v.Id);
        for (const char* key : {"chText-0", "chQty-0", "chPrice-0", "chDis-0"})
            EXPECT_EQ(field(key)->line()->isReadOnly(), c.locked) << key;
        EXPECT_EQ(offered("addCharge"), !c.locked);
        // On a locked visit the remove button must not exist at all, so looking it up gives null.
        EXPECT_EQ(page->findChild<IconBtn*>("chRemove-0") != nullptr, !c.locked);
        if (c.bill == 1) EXPECT_EQ(textOf("billState"), "Invoice waiting to upload (issued on sync).");
        if (c.bill == 2)
            EXPECT_TRUE(textOf("billState").startsWith("Invoice no. ")) << textOf("billState").toStdString();
        nav->pop();
        closeDialogs();
    }
}

TEST_F(VisitChargesUiTest, TheFeeListAddsThePickedServicesThenTheFreeLineItsPromptsAsk) {
    struct Case {
        const char* name;
        int consultations;  // taps on the first service
        bool free;          // the free-line square instead of the add button
        // An empty optional means the prompt is cancelled, while a blank string is an answer that
        // was given. The two differ in what follows.
        std::optional<QString> description, cost;
        QStringList rows;                    // "text qty price" of the rows after the stored one
        std::optional<QString> costAgain{};  // answered once the cost typed first is refused
    };
    // A cancelled cost still adds the line, at price 0, whereas a cancelled or blank description
    // adds no free line. A typed "1,500" ends up in the row as 1500, without its comma.
    const Case cases[] = {
        {"services only", 2, false, {}, {}, {"Consultation 2 150"}},
        {"services and a free line",
         1,
         true,
         "  X-ray of the hand ",
         "75",
         {"Consultation 1 150", "X-ray of the hand 1 75"}},
        {"free line, cost cancelled", 0, true, "X-ray", std::nullopt, {"X-ray 1 0"}},
        {"free line, cost unreadable, then typed as the screen writes it",
         0,
         true,
         "X-ray",
         "abc",
         {"X-ray 1 1500"},
         "1,500"},
        {"free line, cost unreadable, then cancelled",
         0,
         true,
         "X-ray",
         "12 kg",
         {"X-ray 1 0"},
         std::nullopt},
        {"description cancelled keeps the picks", 1, true, std::nullopt, {}, {"Consultation 1 150"}},
        {"blank description adds nothing", 0, true, "   ", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MedVisit v = chargedVisit({charge(0, "Stored", 1, 10)});
        VisitPage* page = openCharges(v.Id);
        tapKey("addCharge");
        QDialog* picker = dialog("feesPicker");
        ASSERT_TRUE(picker);
        // Repeated taps on one service raise its quantity, so two taps give one row "Consultation
        // 2 150" and not two rows.
        for (int i = 0; i < c.consultations; ++i) tapIn(picker, "feeCard-1");
        tapIn(picker, c.free ? "chPickFree" : "chPickAdd");
        if (c.free) {
            QDialog* asking = dialog("prompt");
            ASSERT_TRUE(asking);
            EXPECT_EQ(promptMessage(asking), "Charge description");
            EXPECT_EQ(asking->findChild<Field*>("prompt-field")->options().maxLength,
                      std::optional<int>(150));
            answerPrompt(c.description);
            // The cost is asked only after a description with some text in it; otherwise the
            // prompts end here.
            if (c.description && !c.description->trimmed().isEmpty()) {
                asking = dialog("prompt");
                ASSERT_TRUE(asking);
                EXPECT_EQ(promptMessage(asking), "Cost");
                EXPECT_EQ(asking->findChild<Field*>("prompt-field")->options().maxLength,
                          std::optional<int>(12));
                answerPrompt(c.cost);
                // Only a typed cost that can't be read raises the alert. The prompt then returns
                // with the refused text still in it, and the second answer may be a cancel, which
                // leaves the price at 0.
                if (c.cost && !AmountText::read(*c.cost)) {
                    EXPECT_EQ(answerAlert(), "Cost: type an amount such as 50,000 or 12.5.");
                    ASSERT_TRUE(dialog("prompt"));
                    EXPECT_EQ(dialog("prompt")->findChild<Field*>("prompt-field")->text(), *c.cost);
                    answerPrompt(c.costAgain);
                }
            }
        }
        // The rows arrive after the dialogs are answered, so the test waits for the count. The
        // extra 1 is the stored row, which mid(1) skips below.
        EXPECT_TRUE(waitFor([&] { return page->form().chargeRows.size() == c.rows.size() + 1; }));
        QStringList rows;
        for (const ChargeRow& r : page->form().chargeRows.mid(1))
            rows << r.text + " " + r.qty + " " + r.price;
        EXPECT_EQ(rows, c.rows);
        // The page counts as edited only when a row was added, so a blank description leaves it
        // unedited.
        EXPECT_EQ(page->edited(), !c.rows.isEmpty());
        // A short wait gives a late prompt time to appear before the check that none is open.
        QTest::qWait(20);
        EXPECT_FALSE(dialogOpen("prompt"));
        if (!c.rows.isEmpty()) EXPECT_TRUE(find<Field>("chText-1")) << "the card shows the new rows";
        page->collect();
        // Index 1 is the first added row. Picked services come before the free line, so it carries
        // the service's id 1 whenever something was picked, and 0 when the free line stands alone.
        if (!c.rows.isEmpty()) EXPECT_EQ(page->visit().Charges[1].SrvId, c.consultations > 0 ? 1 : 0);
        closeDialogs();
        nav->pop();
        closeDialogs();
    }
}

// One reading of the rows for the line, the store and the bill: a discount beyond its line takes
// nothing off the others, an empty quantity is the 1 it is stored with, a blank line is neither.
TEST_F(VisitChargesUiTest, TheTotalLineIsWhatIsStoredAndBilled) {
    MedVisit v = chargedVisit(
        {charge(1, "Consultation", 1, 150), charge(0, "Dressing", 1, 40), charge(0, "Exam", 1, 30)});
    VisitPage* page = openCharges(v.Id);
    // The first line counts as 1 x 150. The second is 2 x 10 with a discount of 25 held to 20, so
    // it gives 0, not -5. The third has a price of 30 but blank text and is left out. The total is
    // 150.
    typeInto(page, "chQty-0", "");
    typeInto(page, "chQty-1", "2");
    typeInto(page, "chPrice-1", "10");
    typeInto(page, "chDis-1", "25");
    typeInto(page, "chText-2", "  ");
    EXPECT_EQ(textOf("chTotal"), "Charges total: 150");
    tapKey("visitDraft");
    ASSERT_TRUE(closed());
    // Pending sync work is finished before the visit is read back from the store.
    run(SyncService::waitIdle());
    const auto kept = stored(v.Id);
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->Charges.size(), 2) << "the blank line is not stored";
    EXPECT_DOUBLE_EQ(kept->Charges[0].Qty, 1);
    EXPECT_DOUBLE_EQ(kept->Charges[1].Discount, 20) << "capped at its line";
    EXPECT_DOUBLE_EQ(kept->chargesTotal(), 150);
    // The bill is made from the visit as stored, not from the one built at the top, so its gross
    // of 150 rests on the rows that were kept.
    v = *kept;
    bill(v);
    const auto issued = standIn.bills().bill("clinic-a", v.Id);
    ASSERT_TRUE(issued);
    EXPECT_DOUBLE_EQ(issued->gross, 150);
}

// Checks a removal in the form's rows, on the card and, after saving, in the store.
TEST_F(VisitChargesUiTest, ARemovedRowLeavesTheCardAndTheVisit) {
    const MedVisit v = chargedVisit({charge(1, "Consultation", 1, 150), charge(0, "Dressing", 1, 20)});
    VisitPage* page = openCharges(v.Id);
    tapKey("chRemove-0");
    ASSERT_TRUE(waitFor([page] { return page->form().chargeRows.size() == 1; }));
    EXPECT_TRUE(waitFor([this] { return textOf("chTotal") == "Charges total: 20"; }));
    // The rows are numbered again after a removal, so the former second row now answers to index
    // 0.
    EXPECT_EQ(field("chText-0")->text(), "Dressing");
    tapKey("visitDraft");
    ASSERT_TRUE(closed());
    ASSERT_TRUE(stored(v.Id));
    ASSERT_EQ(stored(v.Id)->Charges.size(), 1);
    EXPECT_EQ(stored(v.Id)->Charges[0].Text, "Dressing");
}

TEST_F(VisitChargesUiTest, TheDentalPlansDoneProceduresAreChargedOnce) {
    const MedVisit v = storeVisit([](MedVisit& visit) {
        visit.Template = "dental";
        // Two equal done entries give one row, and an entry with an empty "t" is charged under its
        // procedure's name alone. The last two add nothing: one has "d" false, the other has the
        // string "true", which doesn't count as the boolean.
        visit.TemplateJson = R"({"plan": [{"t": "11", "p": "filling", "c": 120, "d": true},
                                          {"t": "11", "p": "filling", "c": 120, "d": true},
                                          {"t": "", "p": "crown", "c": 900, "d": true},
                                          {"t": "21", "p": "rct", "c": 300, "d": false},
                                          {"t": "22", "p": "rct", "c": 300, "d": "true"}]})";
        visit.Charges = {charge(1, "Consultation", 1, 150)};
    });
    VisitPage* page = openCharges(v.Id);
    const auto rows = [page] {
        QStringList out;
        for (const ChargeRow& r : page->form().chargeRows) out << r.text + " " + r.qty + " " + r.price;
        return out;
    };
    const QStringList charged{"Consultation 1 150", "Filling 11 1 120", "Crown 1 900"};
    // The second press must leave the same three rows, as the plan's charges are already there:
    // 150 + 120 + 900 = 1,170 both times.
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        tapKey("addPlanCharges");
        ASSERT_TRUE(waitFor([&] { return rows() == charged; })) << rows().join(" | ").toStdString();
        EXPECT_TRUE(find<Field>("chText-2"));
        EXPECT_EQ(textOf("chTotal"), "Charges total: 1,170");
    }
    EXPECT_TRUE(page->edited());
    chargesShots("plan-charges");
    // Under another template, or once billed, the plan adds nothing.
    nav->pop();
    const MedVisit general = chargedVisit({charge(1, "Consultation", 1, 150)});
    openCharges(general.Id);
    // The add button being offered shows that this visit isn't locked, so the plan button is
    // absent for another reason: the template.
    EXPECT_TRUE(offered("addCharge"));
    EXPECT_FALSE(offered("addPlanCharges"));
    nav->pop();
    // The copy keeps the same Id, so opening v.Id afterwards shows the billed visit. A bill that
    // is only queued is enough to withdraw the plan button.
    MedVisit billed = v;
    bill(billed, false);
    openCharges(v.Id);
    EXPECT_FALSE(offered("addPlanCharges"));
}
