#pragma once
// The visit editor against the clinic server stand-in: omar signed in online as a doctor who may
// treat, a patient in the local store, helpers that open the editor and wait for it to load, read
// the store and the stand-in's rows, and keep pictures of the screen in the three languages.
#include <QScrollArea>

#include "data/store/med_store.h"
#include "support/clinic_records.h"
#include "sync/sync_service.h"
#include "ui/pages/patient/clinic_patient_fixture.h"
#include "ui/pages/visit/visit_page.h"

class VisitUiTest : public ClinicPatientUiTest {
  protected:
    void SetUp() override {
        ClinicPatientUiTest::SetUp();
        signInForPatient();
        run(MedStore::save(patient));
        clearLog();
    }

    // A visit of the patient stored on this device, changed by `edit` first, and unless `synced` is
    // false sent to the stand-in and read back from it.
    MedVisit storeVisit(const std::function<void(MedVisit&)>& edit = {}, bool synced = true) {
        MedVisit v;
        v.Id = MedStore::newId();
        v.PatientId = patient.Id;
        v.VisitDate = v.CreatedAt = QDateTime(QDate::currentDate().addDays(-3), QTime(10, 15));
        if (edit) edit(v);
        run(MedStore::saveVisit(v));
        if (!synced) return v;
        // On the server and out of the outbox before the test's own saves begin.
        run(SyncService::trySync());
        run(SyncService::waitIdle());
        clearLog();
        return v;
    }

    VisitPage* openVisit(std::optional<QString> id = std::nullopt) {
        auto* page = open(new VisitPage(patient, std::move(id)));
        EXPECT_TRUE(waitFor([page] { return !page->loading(); }));
        QCoreApplication::processEvents();
        return page;
    }

    bool shown(const QString& key) {
        auto* w = nav->top() ? nav->top()->findChild<QWidget*>(key) : nullptr;
        return w && w->isVisible();
    }
    std::optional<MedVisit> stored(const QString& id) { return run(MedStore::getVisit(id)); }
    // The stand-in's row of the visit once the sync has brought it there.
    std::optional<testing_support::ClinicRecords::OJson> onServer(const QString& id) {
        std::optional<testing_support::ClinicRecords::OJson> row;
        waitFor([&] {
            row = standIn.records().row(QStringLiteral("clinic-a"), testing_support::Family::Visits, id);
            return row.has_value();
        });
        return row;
    }
    // The page closed itself and went back home.
    bool closed() {
        return waitFor([this] { return nav->top() && nav->top()->objectName() == QStringLiteral("home"); });
    }
    // Answers the open prompt with `text`, or cancels it when none.
    void answerPrompt(std::optional<QString> text) {
        QDialog* d = dialog(QStringLiteral("prompt"));
        ASSERT_NE(d, nullptr);
        if (text) {
            auto* f = d->findChild<Field*>(QStringLiteral("prompt-field"));
            ASSERT_NE(f, nullptr);
            f->setText(*text);
            tapIn(d, QStringLiteral("prompt-ok"));
        } else {
            tapIn(d, QStringLiteral("prompt-cancel"));
        }
        testing_support::waitUntil([] { return !dialogOpen(QStringLiteral("prompt")); });
    }

    // Saves the window as pictures/visit/<name>-<lang>.png in English, Arabic and French.
    void shots(const QString& name) {
        pictureEveryLang(QStringLiteral("visit"), name, 40);
        QTest::qWait(20);
    }
};
