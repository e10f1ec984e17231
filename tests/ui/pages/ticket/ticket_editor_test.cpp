// The result editor from the ticket screen: a new result offers the catalogue tests linked to the
// ticket's services, a correction starts from the newest result, and only a draft with something in it
// is saved.
#include <gtest/gtest.h>

#include "data/records/lab_draft.h"
#include "sync/catalogues/lab_store.h"
#include "ui/pages/lab/lab_result_editor.h"
#include "ui/pages/ticket/ticket_fixture.h"

namespace {

class TicketEditorTest : public TicketUiTest {
  protected:
    LabResultEditor* editor() {
        LabResultEditor* shown = nullptr;
        waitFor([&] { return (shown = qobject_cast<LabResultEditor*>(nav->top())) != nullptr; });
        return shown;
    }
    // Closes the editor as its save does, with `draft`, or as Back does without one.
    void closeEditor(std::optional<LabDraft> draft) {
        ASSERT_NE(editor(), nullptr);
        nav->pop(draft ? QVariant::fromValue(*draft) : QVariant());
        QCoreApplication::processEvents();
    }
    static LabSheet oneValue(const QString& name, const QString& value) {
        LabSheet sheet;
        LabValue v;
        v.n = name;
        v.v = value;
        sheet.values << v;
        return sheet;
    }
};

}  // namespace

TEST_F(TicketEditorTest, ANewResultOffersTheLinkedTestsAndItsDraftIsSaved) {
    run(LabStore::ensure());
    const int linked = int(LabStore::forServices({2}).size());
    ASSERT_GT(linked, 0);
    const MedAppt a = addTicket(1, "lab", {charge(2, "Blood count", 1, 40)});
    TicketPage* page = openTicket(a.Id);
    tapKey(QStringLiteral("tkAddResult"));
    LabResultEditor* shown = editor();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->rowCount(), linked);
    closeEditor(LabDraft{QString(), oneValue("Haemoglobin", "13.1"), {}});
    ASSERT_TRUE(waitFor([page] { return page->results().size() == 1 && !page->busy(); }));
    EXPECT_TRUE(page->results()[0].sheet().has_value());
    EXPECT_EQ(stored(a.Id)->Status, 3);
    EXPECT_TRUE(has(QStringLiteral("tkCorrect")));
}

TEST_F(TicketEditorTest, ACorrectionStartsFromTheNewestResultWithoutCatalogueTests) {
    run(LabStore::ensure());
    const MedAppt a = addTicket(3, "lab", {charge(2, "Blood count", 1, 40)});
    LabSheet sheet = oneValue("Haemoglobin", "13.1");
    sheet.values << oneValue("Platelets", "250").values;
    run(MedStore::addResult(a, QString(), sheet, {}));
    TicketPage* page = openTicket(a.Id);
    tapKey(QStringLiteral("tkCorrect"));
    LabResultEditor* shown = editor();
    ASSERT_NE(shown, nullptr);
    // The corrected sheet's two values, none of the catalogue's.
    EXPECT_EQ(shown->rowCount(), 2);
    EXPECT_EQ(shown->rowValue(1).n, "Platelets");
    QTest::qWait(1100);  // results keep their time to the second
    closeEditor(LabDraft{QStringLiteral("Platelets clumped: repeat"), std::nullopt, {}});
    ASSERT_TRUE(waitFor([page] { return page->results().size() == 2 && !page->busy(); }));
    EXPECT_EQ(page->results()[0].Text, "Platelets clumped: repeat");
}

TEST_F(TicketEditorTest, AnEditorClosedWithoutADraftOrWithABlankOneSavesNothing) {
    const MedAppt a = addTicket(2);
    TicketPage* page = openTicket(a.Id);
    for (const std::optional<LabDraft>& draft :
         {std::optional<LabDraft>(), std::optional(LabDraft{QStringLiteral("   "), std::nullopt, {}}),
          std::optional(LabDraft{QString(), LabSheet{}, {}})}) {
        tapKey(QStringLiteral("tkAddResult"));
        closeEditor(draft);
        QTest::qWait(100);
        EXPECT_TRUE(page->results().isEmpty());
        EXPECT_TRUE(run(MedStore::resultsFor(a.Id)).isEmpty());
        EXPECT_EQ(stored(a.Id)->Status, 2);
    }
}
