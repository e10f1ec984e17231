// The doctor's materials and their editor against the clinic server stand-in, which keeps what each
// doctor saves: what a save sends and refuses, that the list follows the reloaded essentials, and
// that a lost reply repeated under the editor's one id makes no duplicate.
#include <QPointer>

#include "data/local/app_session.h"
#include "data/records/med_essentials.h"
#include "session/sign_in.h"
#include "support/clinic_materials.h"
#include "ui/pages/admin/admin_fixture.h"
#include "ui/pages/materials/material_edit_page.h"
#include "ui/pages/materials/materials_page.h"

using testing_support::ClinicFault;

class MaterialsPageTest : public AdminUiTest {
  protected:
    void SetUp() override {
        AdminUiTest::SetUp();
        pictureLangs = {"en", "fr", "ar"};
    }
    // Polls until a MaterialEditPage is on top. It gives null when the wait runs out, so callers
    // assert on the result before using it.
    MaterialEditPage* editor() {
        MaterialEditPage* e = nullptr;
        waitFor([&] { return (e = qobject_cast<MaterialEditPage*>(nav->top())) != nullptr; });
        return e;
    }
    // The QPointer turns null if the widget is deleted, so the wait ends either then or when
    // another page comes to the top, without comparing against a dead pointer.
    bool closed(QWidget* w) {
        QPointer<QWidget> guard(w);
        return waitFor([&] { return !guard || nav->top() != guard; });
    }
    // The component row's field of that kind ("matPartName", …) at that row.
    static Field* partField(QWidget* root, const char* key, int row) {
        // Hidden fields are skipped, so a row number counts visible fields only, and a row past
        // the last one gives null.
        QList<Field*> found;
        for (Field* f : root->findChildren<Field*>(QString::fromLatin1(key)))
            if (f->isVisible()) found << f;
        return row < found.size() ? found[row] : nullptr;
    }
    static void typePart(QWidget* root, int row, const QString& name, const QString& amount,
                         const QString& unit) {
        for (const auto& [key, text] :
             {std::pair{"matPartName", name}, {"matPartAmount", amount}, {"matPartUnit", unit}}) {
            Field* f = partField(root, key, row);
            // A failed ASSERT returns from typePart alone: the rest of the row stays untyped while
            // the calling test goes on.
            ASSERT_NE(f, nullptr) << key << row;
            f->setText(text);
        }
    }
    static QString textOf(QWidget* root, const QString& key) {
        auto* t = root ? root->findChild<KitText*>(key) : nullptr;
        // The placeholder for a missing label lets a wait poll for a card that is not drawn yet.
        return t ? t->text() : QStringLiteral("<none>");
    }
    // last() needs at least one request, so this is read only after a save has gone through.
    OJson lastSaved() { return sent("Med/MaterialSave").last().json(); }
    QList<OJson> omarsSaved() { return standIn.materials().of("omar"); }
};

TEST_F(MaterialsPageTest, ANewItemIsSavedWithoutPartsOrBaseAndTheListShowsIt) {
    signIn();
    MaterialsPage* page = open(new MaterialsPage);
    EXPECT_EQ(textOf(page, "matDetail-m1"), "500 mg · Tablet · 1 — 3 times a day — 5 days");
    picture("materials");
    tapKey("matAddItem");
    MaterialEditPage* e = editor();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->rowCount(), 0);
    EXPECT_NE(find("matStrength"), nullptr);
    typeInto(e, "matName", " Ibuprofen ");
    typeInto(e, "matForm", "tablets");
    typeInto(e, "matStrength", "400 mg");
    typeInto(e, "matDose", "1");
    typeInto(e, "matDur", "5 days");
    picture("material-item");
    tapKey("matSave");
    ASSERT_TRUE(closed(e));
    const OJson saved = lastSaved();
    EXPECT_EQ(saved["Id"], e->id().toStdString());
    EXPECT_FALSE(e->id().isEmpty());
    EXPECT_EQ(saved["Name"], "Ibuprofen");
    EXPECT_EQ(saved["Parts"], OJson::array());
    EXPECT_EQ(saved["Base"], "");
    EXPECT_EQ(saved["Compound"], false);
    ASSERT_EQ(omarsSaved().size(), 1);
    // The list draws the reloaded essentials.
    ASSERT_TRUE(waitFor([&] { return AppSession::med().materials.size() == 2; }));
    const QString id = e->id();
    EXPECT_TRUE(waitFor([&] { return textOf(page, "matDetail-" + id) == "400 mg · tablets · 1 — 5 days"; }));
}

TEST_F(MaterialsPageTest, ACompoundNeedsANamedComponentAndIsSavedWithoutStrength) {
    signIn();
    open(new MaterialsPage);
    tapKey("matAddCompound");
    MaterialEditPage* e = editor();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->rowCount(), 2);
    // The strength field is hidden but still exists, which lets the test type into it further down
    // and check that its text is not sent.
    EXPECT_EQ(e->findChild<Field*>("matStrength")->isVisible(), false);
    typeInto(e, "matName", "Zinc paste");
    tapKey("matSave");
    EXPECT_EQ(answerAlert(), L::t("mat.needPart"));
    // A row with an amount and a unit but no substance does not count.
    typePart(e, 0, " ", "10", "g");
    tapKey("matSave");
    EXPECT_EQ(answerAlert(), L::t("mat.needPart"));
    // Now both the name and the component are missing; the alert speaks of the name, so that is
    // checked first.
    typeInto(e, "matName", " ");
    tapKey("matSave");
    EXPECT_EQ(answerAlert(), L::t("mat.needName"));
    // Three refusals and no request: the editor stops these saves before anything is sent.
    EXPECT_TRUE(sent("Med/MaterialSave").isEmpty());
    // Removing every row leaves the same refusal.
    tapKey("matPartRemove-0");
    // The row that remains is reached as row 0 again, so the count has to drop before the second
    // tap.
    ASSERT_TRUE(waitFor([e] { return e->rowCount() == 1; }));
    tapKey("matPartRemove-0");
    ASSERT_TRUE(waitFor([e] { return e->rowCount() == 0; }));
    typeInto(e, "matName", "Zinc paste");
    tapKey("matSave");
    EXPECT_EQ(answerAlert(), L::t("mat.needPart"));
    tapKey("matAddPart");
    // The count alone is not enough, because typePart finds only visible fields.
    ASSERT_TRUE(waitFor([e] { return e->rowCount() == 1 && partField(e, "matPartName", 0); }));
    typePart(e, 0, " zinc oxide ", "10", "g");
    typeInto(e, "matStrength", "should not be sent");
    typeInto(e, "matBase", " vaseline ");
    picture("material-compound");
    tapKey("matSave");
    ASSERT_TRUE(closed(e));
    const OJson saved = lastSaved();
    EXPECT_EQ(saved["Strength"], "");
    EXPECT_EQ(saved["Compound"], true);
    EXPECT_EQ(saved["Parts"].dump(), R"([{"Name":"zinc oxide","Amount":"10","Unit":"g"}])");
    EXPECT_EQ(saved["Base"], "vaseline");
    const QString id = e->id();
    EXPECT_TRUE(
        waitFor([&] { return textOf(nav->top(), "matDetail-" + id) == "zinc oxide 10 g + vaseline"; }));
    EXPECT_EQ(textOf(nav->top(), "matTitle-" + id), "⚗ Zinc paste");
}

TEST_F(MaterialsPageTest, ASaveRepeatedAfterALostReplyKeepsTheEditorsIdAndMakesNoDuplicate) {
    signIn();
    open(new MaterialsPage);
    tapKey("matAddItem");
    MaterialEditPage* e = editor();
    ASSERT_NE(e, nullptr);
    typeInto(e, "matName", "Amoxicillin");
    // Stored on the server, but every try of the client loses the reply.
    server.inject("Med/MaterialSave", {ClinicFault::Kind::CommitThenDrop, "", true, 0, {}, -1});
    tapKey("matSave");
    EXPECT_EQ(answerAlert(), L::t("mat.online"));
    // The editor stays open with its text, so the next tap saves the same draft under the same id.
    EXPECT_EQ(nav->top(), e);
    EXPECT_EQ(find<Field>("matName", e)->text(), "Amoxicillin");
    server.clearFaults();
    tapKey("matSave");
    ASSERT_TRUE(closed(e));
    // Gathers the id of each request, repeated tries included; once duplicates are removed, only
    // the editor's id may remain.
    QStringList ids;
    for (const auto& r : sent("Med/MaterialSave"))
        ids << QString::fromStdString(r.json()["Id"].get<std::string>());
    ids.removeDuplicates();
    EXPECT_EQ(ids, QStringList({e->id()}));
    // The server stored the save whose reply was lost and then got it again, yet keeps one record.
    EXPECT_EQ(omarsSaved().size(), 1);
}

TEST_F(MaterialsPageTest, ARefusedSaveSaysWhyAndKeepsTheEssentials) {
    signIn();
    open(new MaterialsPage);
    tapKey("matAddItem");
    MaterialEditPage* e = editor();
    ASSERT_NE(e, nullptr);
    typeInto(e, "matName", "Cream");
    // The second refusal carries no text, so the alert falls back to "Error".
    const std::pair<ClinicFault, QString> cases[] = {
        {{ClinicFault::Kind::Refuse, "Too many items", true, 0, {}, 1}, "Too many items"},
        {{ClinicFault::Kind::Refuse, "", false, 0, {}, 1}, "Error"},
    };
    for (const auto& [fault, told] : cases) {
        // Counted anew before each save, so an unchanged number afterwards shows that a refusal
        // reloads nothing.
        const int loads = server.count("Med/Essentials");
        server.inject("Med/MaterialSave", fault);
        tapKey("matSave");
        EXPECT_EQ(answerAlert(), told);
        EXPECT_EQ(nav->top(), e);
        EXPECT_EQ(server.count("Med/Essentials"), loads);
    }
}

TEST_F(MaterialsPageTest, RemovingAsksFirstAndReloadsTheEssentialsWhateverTheServerSaid) {
    signIn();
    // Lina's own material, in Omar's essentials: the server refuses to remove another doctor's.
    server.handle("Med/Essentials", [this](const testing_support::ClinicRequest&) {
        OJson e = standIn.reference().essentials();
        e["materials"].push_back({{"id", "lina-1"}, {"name", "Lina's syrup"}, {"compound", false}});
        for (const OJson& m : standIn.materials().of("omar")) e["materials"].push_back(m);
        return testing_support::ClinicReply::json(e);
    });
    // The handler was set after the sign-in, so the essentials are loaded again before the page
    // draws them.
    testing_support::run(SignIn::loadEssentials());
    MaterialsPage* page = open(new MaterialsPage);
    ASSERT_NE(find("matCard-lina-1"), nullptr);
    server.handle("Med/MaterialDelete", [](const testing_support::ClinicRequest& r) {
        return r.field("id") == QStringLiteral("lina-1")
                   ? testing_support::ClinicReply::refuse(QStringLiteral("Another doctor's material"))
                   : testing_support::ClinicReply::ok();
    });
    tapKey("matRemove-lina-1");
    EXPECT_EQ(answerConfirm(false), L::f("mat.deleteAsk", {"Lina's syrup"}));
    EXPECT_TRUE(sent("Med/MaterialDelete").isEmpty());
    // Counted after the declined question, so the one extra load expected below belongs to the
    // confirmed removal.
    const int loads = server.count("Med/Essentials");
    tapKey("matRemove-lina-1");
    answerConfirm(true);
    EXPECT_EQ(answerAlert(), "Another doctor's material");
    EXPECT_EQ(server.count("Med/Essentials"), loads + 1);
    EXPECT_FALSE(page->busy());
    // The card is still there because the reloaded essentials still hold Lina's material.
    EXPECT_NE(page->findChild<QWidget*>("matCard-lina-1"), nullptr);
    // With the request dropped there is no server text to show, so the alert is the page's own.
    server.inject("Med/MaterialDelete", {ClinicFault::Kind::Drop, "", true, 0, {}, -1});
    tapKey("matRemove-m1");
    answerConfirm(true);
    EXPECT_EQ(answerAlert(), L::t("mat.online"));
}

TEST_F(MaterialsPageTest, AnEmptyListSaysWhereTheItemsWillGo) {
    signIn([](OJson& e) { e["materials"] = OJson::array(); });
    open(new MaterialsPage);
    ASSERT_NE(find("matEmpty"), nullptr);
    picture("materials-empty");
}
