#pragma once
// The quick visit against the clinic server stand-in: omar signed in online as a doctor in quick
// mode, the patient of the visit fixture, helpers that open the screen, wait for it to load and read
// what it wrote to the outbox, and pictures of it in the three languages.
#include <QTest>

#include "ui/pages/quick_visit/quick_visit_page.h"
#include "ui/pages/visit/open_visit.h"
#include "ui/pages/visit/visit_charges_fixture.h"
#include "ui/quick/quick_mode.h"

class QuickVisitUiTest : public VisitChargesUiTest {
  protected:
    void SetUp() override {
        VisitChargesUiTest::SetUp();
        QuickMode::_reset();
        run(QuickMode::set(true));
        ASSERT_TRUE(QuickMode::quickVisits());
    }
    void TearDown() override {
        QuickMode::_reset();
        VisitChargesUiTest::TearDown();
    }
    // Opens the visit through the one way every screen opens one, and waits for its screen to load.
    QWidget* openThrough(std::optional<QString> id = std::nullopt) {
        opening =
            std::make_unique<QCoro::Task<>>(open_visit::openVisit(nav->widget(0), patient, std::move(id)));
        waitFor([this] {
            QWidget* top = nav->top();
            if (auto* q = qobject_cast<QuickVisitPage*>(top)) return !q->loading();
            if (auto* v = qobject_cast<VisitPage*>(top)) return !v->loading();
            return false;
        });
        QCoreApplication::processEvents();
        return nav->top();
    }
    QuickVisitPage* openQuick(std::optional<QString> id = std::nullopt) {
        auto* page = open(new QuickVisitPage(patient, std::move(id)));
        EXPECT_TRUE(waitFor([page] { return !page->loading() && page->extrasDone(); }));
        QCoreApplication::processEvents();
        return page;
    }
    bool left() {
        return waitFor([this] { return nav->top() && nav->top()->objectName() == QStringLiteral("home"); });
    }
    // The stored visits of the patient, newest first.
    QList<MedVisit> visits() { return run(MedStore::visitsForPatient(patient.Id, 50)); }
    void widen(int width) {
        window.resize(width, 900);
        QCoreApplication::processEvents();
        QTest::qWait(30);
        QCoreApplication::processEvents();
    }
    // Pictures of the window as pictures/quick_visit/<name>-<lang>.png in the three languages.
    void quickShots(const QString& name) {
        pictureEveryLang(QStringLiteral("quick_visit"), name, 60);
        QTest::qWait(30);
    }

    std::unique_ptr<QCoro::Task<>> opening;
};
