#pragma once
// The patient dashboard against the clinic server stand-in: omar signed in, a patient in the local
// store, helpers that store visits, appointments and results, open the dashboard at a width and
// wait for it, find its texts, and keep pictures of it in the three languages.
#include <QScrollArea>
#include <QTest>

#include "core/text/format.h"
#include "data/local/local_store.h"
#include "data/store/med_store.h"
#include "nuv_ui/controls/kit_text.h"
#include "ui/pages/patient/clinic_patient_fixture.h"
#include "ui/pages/patient_dash/patient_dash_page.h"

class PatientDashTest : public ClinicPatientUiTest {
  protected:
    void SetUp() override {
        ClinicPatientUiTest::SetUp();
        signInForPatient(withRoles);
        patient.FileNo = 41;
        patient.Phone = QStringLiteral("0933 123 456");
        patient.BloodType = QStringLiteral("A+");
        clearLog();
    }
    void storePatient() { run(MedStore::save(patient)); }

    MedVisit storeVisit(int daysAgo, const std::function<void(MedVisit&)>& edit = {}) {
        MedVisit v;
        v.Id = MedStore::newId();
        v.PatientId = patient.Id;
        v.Status = 1;
        v.DoctorName = QStringLiteral("Omar Haddad");
        v.VisitDate = v.CreatedAt = QDateTime(QDate::currentDate().addDays(-daysAgo), QTime(10, 0));
        if (edit) edit(v);
        run(MedStore::saveVisit(v));
        return v;
    }
    MedAppt storeAppt(const QDateTime& at, int status, const std::function<void(MedAppt&)>& edit = {}) {
        MedAppt a;
        a.PatientId = patient.Id;
        a.PatientName = patient.Name;
        a.StartAt = at;
        a.Status = status;
        a.Kind = QStringLiteral("exam");
        if (edit) edit(a);
        run(MedStore::saveAppt(a));
        return a;
    }
    // A referral ticket of a department the clinic does not list.
    MedAppt storeReferral(const QDateTime& at, int status, double billed = 0) {
        return storeAppt(at, status, [billed](MedAppt& a) {
            a.DeptId = QStringLiteral("lab");
            if (billed > 0) {
                a.BillIid = 1;
                a.BillTotal = billed;
            }
        });
    }
    void storeResult(const QString& id, const QDateTime& at, const QString& lab) {
        auto db = run(LocalStore::db());
        insertRow(*db, "MedResult",
                  {{"Id", id},
                   {"ApptId", "t-" + id},
                   {"PatientId", patient.Id},
                   {"CreatedAt", format::iso(at)},
                   {"Lab", lab}});
    }

    PatientDashPage* openDash(int width = 1000, std::optional<QString> id = std::nullopt) {
        window.resize(width, 900);
        QCoreApplication::processEvents();
        auto* page = open(new PatientDashPage(id.value_or(patient.Id)));
        EXPECT_TRUE(waitFor([page] { return !page->loading(); }));
        QCoreApplication::processEvents();
        QTest::qWait(20);
        return page;
    }
    // The text of a KitText of the page, or "<none>" when there is none.
    QString textOf(const QString& key, QWidget* in = nullptr) {
        QWidget* root = in ? in : nav->top();
        auto* t = root ? root->findChild<KitText*>(key) : nullptr;
        return t ? t->text() : QStringLiteral("<none>");
    }
    bool has(const QString& key) {
        QWidget* top = nav->top();
        return top && top->findChild<QWidget*>(key) != nullptr;
    }
    // Scrolls the dashboard so that the widget's top is in view.
    void showPart(const QString& key) {
        auto* area = nav->top()->findChild<QScrollArea*>(QStringLiteral("dashScroll"));
        QWidget* part = nav->top()->findChild<QWidget*>(key);
        ASSERT_NE(area, nullptr);
        ASSERT_NE(part, nullptr) << key.toStdString();
        area->ensureWidgetVisible(part, 0, 0);
        QCoreApplication::processEvents();
    }
    // Keeps pictures/patient_dash/<name>-<lang>.png in Arabic, English and French.
    void pictureAll(const QString& name) { pictureEveryLang(QStringLiteral("patient_dash"), name, 40); }
};
