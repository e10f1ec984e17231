// The materials-used editor: its list edits as tables of cases, then the picker on the screen (tiles,
// rows, the amount prompt, the reference search and its free entry) and the read-only line.
#include <QCoro/QCoroTimer>
#include <QTest>
#include <QVBoxLayout>

#include <QScopeGuard>

#include "core/env/app_assets.h"
#include "data/records/med_essentials.h"
#include "data/records/used_item.h"
#include "data/store/med_ref.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/kit_text.h"
#include "ui/pages/admin/admin_fixture.h"
#include "ui/parts/equal_grid.h"
#include "ui/parts/toast_bar.h"
#include "ui/used/used_edit.h"
#include "ui/used/used_line.h"
#include "ui/used/used_picker.h"

namespace {

UsedItem usedOf(const QString& name, const QString& amount = {}, const QString& unit = {}) {
    return UsedItem{name, amount, unit};
}

// Flattens a list to text such as "Saline|2|ml; Tape||", so one comparison covers order, names,
// amounts and units, and a failure prints both lists readably.
std::string usedDump(const QList<UsedItem>& items) {
    QStringList out;
    for (const UsedItem& i : items) out << i.name + QLatin1Char('|') + i.amount + QLatin1Char('|') + i.unit;
    return out.join(QStringLiteral("; ")).toStdString();
}

}  // namespace

TEST(UsedEdit, ATileAddsAtItsUsualAmountAndTakesOffEveryEntryOfItsNameInAnyCase) {
    struct Case {
        const char* label;
        QList<UsedItem> items;
        UsedItem known;
        QList<UsedItem> expected;
    };
    // In the last case "gauze " and "GAUZE" both count as Gauze once blanks and letter case are
    // ignored, so one toggle removes the two of them, whatever their amounts, and leaves Tape.
    const QList<Case> cases{
        {"usual amount and unit", {}, usedOf("Saline", "2", "ml"), {usedOf("Saline", "2", "ml")}},
        {"no usual amount: 1",
         {usedOf("Tape")},
         usedOf("Gloves", "", "pair"),
         {usedOf("Tape"), usedOf("Gloves", "1", "pair")}},
        {"chosen in other letter case and with blanks",
         {usedOf("gauze ", "3"), usedOf("Tape"), usedOf("GAUZE", "1")},
         usedOf("Gauze", "2"),
         {usedOf("Tape")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(usedDump(used_edit::toggled(c.items, c.known)), usedDump(c.expected)) << c.label;
}

// A refused name gives an empty optional rather than an unchanged list, which lets the caller tell
// that nothing was added.
TEST(UsedEdit, AddingByNameTakesOnlyANewNonBlankName) {
    const QList<UsedItem> items{usedOf("Gauze", "2")};
    EXPECT_FALSE(used_edit::added(items, "  gAUZE "));
    EXPECT_FALSE(used_edit::added(items, "   "));
    // The outer blanks are cut off, while the inner blank and the capital stay; the new entry goes
    // last with amount 1.
    const auto next = used_edit::added(items, "  Cotton roll ");
    ASSERT_TRUE(next);
    EXPECT_EQ(usedDump(*next), usedDump({usedOf("Gauze", "2"), usedOf("Cotton roll", "1")}));
}

TEST(UsedEdit, StepsRaiseOrLowerTheAmountAndRemoveAtZero) {
    struct Case {
        QString amount;
        int step;
        std::optional<QString> expected;  // none: removed
    };
    const QList<Case> cases{
        {"1", -1, std::nullopt}, {"x", -1, std::nullopt}, {"x", +1, "1"}, {"", +1, "1"},
        {"2.5", +1, "3.5"},      {"2", +1, "3"},          {"3", -1, "2"}, {"0.5", -1, std::nullopt},
        {"\u0662", +1, "3"},     {"2,5", -1, "1.5"},
    };
    for (const Case& c : cases) {
        // Tape stands in front so that index 1 has to pick the right row, and the unit "ml" has to
        // survive the step.
        const QList<UsedItem> items{usedOf("Tape"), usedOf("Gauze", c.amount, "ml")};
        const QList<UsedItem> next = used_edit::stepped(items, 1, c.step);
        const std::string label = c.amount.toStdString() + " " + std::to_string(c.step);
        if (!c.expected) {
            EXPECT_EQ(usedDump(next), usedDump({usedOf("Tape")})) << label;
            continue;
        }
        EXPECT_EQ(usedDump(next), usedDump({usedOf("Tape"), usedOf("Gauze", *c.expected, "ml")})) << label;
    }
}

TEST(UsedEdit, ATypedAmountSplitsIntoAmountAndUnit) {
    struct Case {
        QString typed, amount, unit;
    };
    const QList<Case> cases{
        {"5g", "5", "g"},
        {"  2.5 ml ", "2.5", "ml"},
        {"\u0665 \u0645\u0644", "\u0665", "\u0645\u0644"},
        {"\u0661\u066B\u0665 g", "\u0661\u066B\u0665", "g"},
        {"1,5 cm", "1,5", "cm"},
        {"about 5 g", "about 5 g", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        // The item starts as 9 box, so every case also shows that both old values are replaced;
        // empty text clears both.
        const UsedItem item = used_edit::typed(usedOf("Gauze", "9", "box"), c.typed);
        EXPECT_EQ(item.name, "Gauze");
        EXPECT_EQ(item.amount, c.amount) << c.typed.toStdString();
        EXPECT_EQ(item.unit, c.unit) << c.typed.toStdString();
    }
}

TEST(UsedEdit, MaterialsAreRecordedFromServerBuildSeventeenAndInTheDemo) {
    struct Case {
        long long build;
        bool demo;
        bool on;
    };
    // The limit is tested on both sides, 16 off and 17 on; the demo is on even with build 0.
    for (const Case& c : QList<Case>{
             {0, false, false}, {16, false, false}, {17, false, true}, {18, false, true}, {0, true, true}}) {
        MedEssentials e;
        e.serverBuild = c.build;
        EXPECT_EQ(e.usedApplies(c.demo), c.on) << c.build << " " << c.demo;
    }
}

// Puts a picker on a page and plays its caller. A tap makes the picker report a new list, the
// callback counts and stores it and hands it back through setItems, and the tests then compare
// `stored` with what the rows show.
class UsedPickerTest : public AdminUiTest {
  protected:
    void SetUp() override {
        AdminUiTest::SetUp();
        pictureLangs = {"en", "fr", "ar"};
    }
    // A caller that keeps each new list and gives it back, as the ticket and result screens do.
    UsedPicker* make(QList<UsedItem> items, QList<UsedItem> known = {}) {
        // Copied before the list is moved into the picker below; the other way round `stored`
        // could start out empty.
        stored = items;
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("usedHost"));
        auto* box = new QVBoxLayout(page);
        box->setContentsMargins(16, 16, 16, 16);
        // The callback reaches the picker through the member, which is set only once the
        // constructor has returned, so it counts on no report during construction.
        picker = new UsedPicker(std::move(items), std::move(known), [this](QList<UsedItem> next) {
            ++changes;
            stored = next;
            picker->setItems(next);
        });
        // Adding it to the page's layout makes the page the picker's parent, so the page deletes
        // it.
        box->addWidget(picker);
        box->addStretch();
        open(page);
        return picker;
    }
    // A reference search that answers after `delayMs` with two drugs named after the text.
    void holdSearch() {
        // After the wait the coroutine touches only `q`, which was passed by value and so lives in
        // its own frame, not the fixture.
        picker->_setSearch([this](QString q) -> QCoro::Task<QList<DrugItem>> {
            // Noted before any wait, so a test can tell that a search has begun while its answer
            // is still outstanding.
            asked << q;
            // Read when the search begins, so a test can change delayMs afterwards and slow down
            // or speed up only later searches.
            const int delay = delayMs;
            if (delay > 0) {
                QTimer wait;
                wait.setSingleShot(true);
                wait.start(delay);
                co_await wait;
            }
            co_return QList<DrugItem>{DrugItem(q + "-cillin", "Tablet", "500 mg"),
                                      DrugItem(q + "-gel", "Gel")};
        });
    }
    QString amountShown(int row) {
        auto* box = find<CoatCard>(QStringLiteral("usedAmount-") + QString::number(row));
        return box ? box->findChild<KitText*>()->text() : QStringLiteral("<none>");
    }
    // Goes through the real prompt: tap the amount, replace the text, confirm, then wait for the
    // dialog to close before the caller looks at the result. A failed ASSERT leaves only this
    // helper, not the calling test.
    void typeAmount(int row, const QString& typed) {
        tapKey(QStringLiteral("usedAmount-") + QString::number(row));
        QDialog* ask = dialog(QStringLiteral("prompt"));
        ASSERT_NE(ask, nullptr);
        auto* field = ask->findChild<Field*>(QStringLiteral("prompt-field"));
        ASSERT_NE(field, nullptr);
        field->setText(typed);
        tapIn(ask, QStringLiteral("prompt-ok"));
        waitFor([] { return !dialogOpen(QStringLiteral("prompt")); });
    }
    void typeSearch(const QString& text) {
        auto* f = find<Field>(QStringLiteral("usedSearch"));
        ASSERT_NE(f, nullptr);
        f->setText(text);
    }

    // Becomes null by itself when the page that owns the picker is deleted.
    QPointer<UsedPicker> picker;
    QList<UsedItem> stored;
    // How many lists the picker has reported; 0 means it never told its caller of a change.
    int changes = 0;
    QStringList asked;
    int delayMs = 0;
};

TEST_F(UsedPickerTest, TilesChooseAndRowsStepAndTakeATypedAmount) {
    make({}, {usedOf("Saline", "2", "ml"), usedOf("Gloves", "", "pair"), usedOf("Gauze")});
    tapKey("usedTile-0");
    tapKey("usedTile-1");
    EXPECT_EQ(usedDump(stored), usedDump({usedOf("Saline", "2", "ml"), usedOf("Gloves", "1", "pair")}));
    EXPECT_EQ(amountShown(0), "2 ml");
    // The check mark is present as a child only on chosen tiles; Gauze was not tapped, so the
    // third tile has none.
    EXPECT_NE(find("usedTile-0")->findChild<QWidget*>("usedTileCheck"), nullptr);
    EXPECT_EQ(find("usedTile-2")->findChild<QWidget*>("usedTileCheck"), nullptr);
    tapKey("usedMore-0");
    EXPECT_EQ(amountShown(0), "3 ml");
    // The typed unit replaces the old one: 1 pair becomes 5 g.
    typeAmount(1, "5g");
    EXPECT_EQ(usedDump(stored), usedDump({usedOf("Saline", "3", "ml"), usedOf("Gloves", "5", "g")}));
    // Confirming an empty text keeps the row but clears its amount and unit, and the row then
    // shows a dash.
    typeAmount(1, "");
    EXPECT_EQ(amountShown(1), "\u2014");
    picture("used-picker");
    tapKey("usedLess-1");
    EXPECT_EQ(usedDump(stored), usedDump({usedOf("Saline", "3", "ml")})) << "an empty amount counts as 0";
    // Saline has been stepped up to 3 by now, yet its tile, whose usual amount is 2, still takes
    // it off, because only the name is compared.
    tapKey("usedTile-0");
    EXPECT_TRUE(stored.isEmpty());
    EXPECT_EQ(picker->findChild<QWidget*>("usedRows"), nullptr);
}

TEST_F(UsedPickerTest, ACancelledAmountPromptChangesNothing) {
    make({usedOf("Gauze", "2")});
    tapKey("usedAmount-0");
    QDialog* ask = dialog(QStringLiteral("prompt"));
    ASSERT_NE(ask, nullptr);
    // The prompt opens with the current amount, so cancelling has a value it could have written
    // back.
    EXPECT_EQ(ask->findChild<Field*>(QStringLiteral("prompt-field"))->text(), "2");
    tapIn(ask, QStringLiteral("prompt-cancel"));
    waitFor([] { return !dialogOpen(QStringLiteral("prompt")); });
    EXPECT_EQ(changes, 0);
}

TEST_F(UsedPickerTest, OnlyTheNewestSearchIsShownAndClearingDropsTheHits) {
    make({usedOf("Tape")});
    holdSearch();
    delayMs = 400;
    typeSearch("a");
    // The first search must have begun with its 400 ms delay before delayMs is set to 0, or it
    // would answer at once and no older answer would arrive late.
    ASSERT_TRUE(waitFor([this] { return asked.size() == 1; }));
    delayMs = 0;
    typeSearch("ab");
    ASSERT_TRUE(waitFor([this] { return !picker->hits().isEmpty(); }));
    // Longer than the 400 ms of the first search, so its answer has had time to arrive and be
    // turned away before the hits are checked.
    QTest::qWait(500);
    ASSERT_EQ(picker->hits().size(), 2);
    EXPECT_EQ(picker->hits().first().name, "ab-cillin") << "the slower, older answer is dropped";
    ASSERT_NE(find("usedAddFree"), nullptr);
    EXPECT_EQ(find("usedAddFree")->accessibleName(), L::f("used.addFree", {"ab"}));
    delayMs = 300;
    typeSearch("abc");
    // Blanks alone count as an empty search. The wait that follows outlasts the 300 ms delay,
    // giving a late answer for "abc" the chance to bring the hits back.
    typeSearch("  ");
    QTest::qWait(400);
    EXPECT_TRUE(picker->hits().isEmpty());
    EXPECT_EQ(picker->findChild<QWidget*>("usedHits"), nullptr);
}

TEST_F(UsedPickerTest, AHitOrTheFreeEntryAddsOnceAndClearsTheSearch) {
    make({usedOf("Tape", "1", "roll")});
    holdSearch();
    typeSearch("amoxi");
    ASSERT_TRUE(waitFor([this] { return picker->hits().size() == 2; }));
    picture("used-picker-search");
    tapKey("usedHit-0");
    // The hit's name is joined with its strength but not its form: "Tablet" is left out. As with
    // other additions by name, the amount starts at 1.
    EXPECT_EQ(usedDump(stored), usedDump({usedOf("Tape", "1", "roll"), usedOf("amoxi-cillin 500 mg", "1")}));
    EXPECT_EQ(find<Field>("usedSearch")->text(), "");
    EXPECT_TRUE(picker->hits().isEmpty());
    // Differs from the listed Tape only in blanks and letter case. The count stays at 1, from the
    // hit added above.
    typeSearch("  TAPE ");
    tapKey("usedAddFree");
    EXPECT_EQ(changes, 1) << "a name already chosen adds nothing";
    EXPECT_EQ(find<Field>("usedSearch")->text(), "") << "and still clears the search";
    typeSearch(" cotton ");
    tapKey("usedAddFree");
    EXPECT_EQ(stored.last().name, "cotton");
}

TEST_F(UsedPickerTest, TheReferenceIsSearchedWithoutTheClinicsPrescriptions) {
    // No search is injected in this test, so the picker uses its own over the asset files.
    // NUV_SOURCE_DIR has to name the source folder; if it is unset, the path becomes "/assets".
    AppAssets::useDir(qEnvironmentVariable("NUV_SOURCE_DIR") + QStringLiteral("/assets"));
    MedRef::_reset();
    // A scope guard also runs when an ASSERT leaves the test early, so later tests do not inherit
    // this asset folder.
    const auto shipped = qScopeGuard([] {
        MedRef::_reset();
        AppAssets::useDir({});
    });
    make({});
    typeSearch("amox");
    ASSERT_TRUE(waitFor([this] { return !picker->hits().isEmpty(); }));
    // The number of hits depends on the data files, so only the upper limit and the match are
    // checked. The text may stand anywhere in the name, in any letter case.
    EXPECT_LE(picker->hits().size(), UsedPicker::kMaxHits);
    for (const DrugItem& d : picker->hits())
        EXPECT_TRUE(d.name.toLower().contains("amox")) << d.name.toStdString();
}

TEST_F(UsedPickerTest, AFortyFirstMaterialIsNotKeptAndTheTilesFollowTheWindowWidth) {
    QList<UsedItem> forty;
    // Fills the list exactly to its limit with distinct names, m0, m1 and so on, so the next tile
    // has no room left.
    for (int i = 0; i < UsedItem::maxItems; ++i) forty << usedOf(QStringLiteral("m%1").arg(i), "1");
    make(forty, {usedOf("Saline"), usedOf("Gauze")});
    EXPECT_EQ(picker->columns(), 2);
    tapKey("usedTile-0");
    // The tap is still reported once, but the list that arrives has the old length and no Saline:
    // the entry past the limit is dropped and the earlier ones stay.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(stored.size(), UsedItem::maxItems);
    EXPECT_FALSE(used_edit::has(stored, "Saline"));
    auto* told = window.findChild<ToastBar*>(QStringLiteral("toast"));
    ASSERT_NE(told, nullptr);
    EXPECT_EQ(told->text(), "The list is full: at most 40 materials.");
    window.resize(800, 900);
    // The columns follow the new width only once the resize has been handled, hence the wait. The
    // grid is then asked as well, to show that it uses the picker's number.
    ASSERT_TRUE(waitFor([this] { return picker->columns() == 4; }));
    EXPECT_EQ(picker->findChild<EqualGrid*>("usedTiles")->perRow(), 4);
    window.resize(720, 900);
}

TEST_F(UsedPickerTest, TheLineJoinsTheItemsAndShowsNothingForNone) {
    auto* page = new QWidget;
    auto* box = new QVBoxLayout(page);
    auto* line = new UsedLine({usedOf("Gauze", "2", "ml"), usedOf("Tape"), usedOf("Gloves", "", "pair")});
    auto* none = new UsedLine({});
    none->setObjectName(QStringLiteral("usedLineNone"));
    box->addWidget(line);
    box->addWidget(none);
    box->addStretch();
    open(page);
    EXPECT_EQ(line->text(), "Used: Gauze 2 ml\u060C Tape\u060C Gloves pair");
    EXPECT_TRUE(line->isVisible());
    // The page itself is shown, so the empty line must have hidden itself.
    EXPECT_FALSE(none->isVisible());
    EXPECT_EQ(none->text(), "");
    testing_support::run(L::setLang(QStringLiteral("fr")));
    relabel();
    // Only the beginning is compared, up to the first item, which leaves the separator in French
    // open.
    EXPECT_TRUE(line->text().startsWith(L::t("used.title") + ": Gauze 2 ml"));
    picture("used-line");
}
