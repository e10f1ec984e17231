#include <gtest/gtest.h>
#include <QScrollArea>
#include <QScrollBar>

#include "core/text/format.h"
#include "data/med_store_fixture.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/kit_text.h"
#include "ui/event_loop.h"
#include "ui/pages/dues/due_page.h"
#include "ui/pages/page_shots.h"

namespace {

class DuePageScreenTest : public MedStoreTest {
  protected:
    void SetUp() override {
        MedStoreTest::SetUp();
        page_shots::useLanguage("en");
    }
    void owes(const QString& patient, long long fileNo, double price) {
        const QString at = format::iso(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
        insertRow(*db, "MedPatient",
                  {{"Id", patient}, {"Scope", slug}, {"Name", "Patient " + patient}, {"FileNo", fileNo}});
        const QString charges =
            QString(R"([{"SrvId":1,"Text":"Visit","Qty":1.0,"Price":%1,"Discount":0.0}])").arg(price);
        insertRow(*db, "MedVisit",
                  {{"Id", "v-" + patient},
                   {"Scope", slug},
                   {"PatientId", patient},
                   {"VisitDate", at},
                   {"CreatedAt", at},
                   {"UpdatedAt", at},
                   {"TemplateJson", "{}"},
                   {"DxJson", "[]"},
                   {"ChargesJson", charges},
                   {"Status", 1}});
    }
    static QString textOf(QWidget* page, const QString& name) {
        auto* t = page->findChild<KitText*>(name);
        return t ? t->text() : QStringLiteral("(none)");
    }

    // Made before SetUp and gone after TearDown: the next suite finds the language this one found.
    page_shots::LanguageKept languageKept_;
};

}  // namespace

TEST_F(DuePageScreenTest, ASearchNarrowsTheRowsButNeverTheTotal) {
    owes("p1", 120, 100);
    owes("p2", 7, 70);
    DuePage page;
    page.resize(600, 800);
    page.show();
    ASSERT_TRUE(ui_test::inEventLoop([] {}, [&] { return page.debtors().has_value(); }));
    EXPECT_EQ(textOf(&page, "dueTotal"), "170");
    EXPECT_TRUE(page.findChild<QWidget*>("duePrint"));
    EXPECT_TRUE(page.findChild<QWidget*>("due-p1"));
    EXPECT_TRUE(page.findChild<QWidget*>("due-p2"));
    page_shots::save(&page, "dues");

    auto* search = page.findChild<Field*>("dueSearch");
    ASSERT_TRUE(search);
    search->setText(QString::fromUtf8("١٢٠"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(page.findChild<QWidget*>("due-p1"));
    EXPECT_FALSE(page.findChild<QWidget*>("due-p2"));

    search->setText("nobody");
    QCoreApplication::processEvents();
    EXPECT_TRUE(page.findChild<QWidget*>("dueNoMatch"));
    EXPECT_FALSE(page.findChild<QWidget*>("duePrint"));
    EXPECT_EQ(textOf(&page, "dueTotal"), "170");
    EXPECT_EQ(page.findChild<Field*>("dueSearch"), search);  // the field itself stays, with its text
}

TEST_F(DuePageScreenTest, NoDebtorsShowsOnlyTheSummary) {
    DuePage page;
    page.show();
    ASSERT_TRUE(ui_test::inEventLoop([] {}, [&] { return page.debtors().has_value(); }));
    EXPECT_EQ(textOf(&page, "dueTotal"), "0");
    EXPECT_FALSE(page.findChild<QWidget*>("dueSearch"));
    EXPECT_FALSE(page.findChild<QWidget*>("duePrint"));
}

TEST_F(DuePageScreenTest, ALongListDrawsItsCardsABatchAtATimeWhileTheSearchCoversEveryRow) {
    for (int i = 1; i <= 100; ++i) owes(QStringLiteral("p%1").arg(i), i, i);
    DuePage page;
    page.resize(600, 800);
    page.show();
    ASSERT_TRUE(ui_test::inEventLoop([] {}, [&] { return page.debtors().has_value(); }));
    const auto cards = [&page] {
        int n = 0;
        for (QWidget* w : page.findChildren<QWidget*>()) n += w->objectName().startsWith("due-") ? 1 : 0;
        return n;
    };
    EXPECT_GT(cards(), 0);
    EXPECT_LT(cards(), 100);
    EXPECT_TRUE(page.findChild<QWidget*>("due-p100"));  // the most owed comes first
    EXPECT_FALSE(page.findChild<QWidget*>("due-p1"));
    EXPECT_EQ(textOf(&page, "dueTotal"), "5,050");

    auto* search = page.findChild<Field*>("dueSearch");
    ASSERT_TRUE(search);
    search->setText("Patient p1");
    QCoreApplication::processEvents();
    EXPECT_EQ(cards(), 12);  // p1, p10 … p19 and p100
    EXPECT_TRUE(page.findChild<QWidget*>("due-p1"));

    search->setText("");
    QCoreApplication::processEvents();
    QScrollArea* body = nullptr;
    for (auto* area : page.findChildren<QScrollArea*>())
        if (area->widget() && area->widget()->isAncestorOf(search)) body = area;
    ASSERT_TRUE(body);
    // Scrolled to its end a few times, the list reaches its last card.
    for (int k = 0; k < 10 && cards() < 100; ++k) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QScrollBar* bar = body->verticalScrollBar();
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(cards(), 100);
    EXPECT_TRUE(page.findChild<QWidget*>("due-p1"));
}
