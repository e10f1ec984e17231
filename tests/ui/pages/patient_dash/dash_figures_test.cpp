// The patient's dashboard in Arabic shows every composite figure in the order it was entered: the
// phone, the blood pressure and its first reading, a lab range; read back from the screen's texts.
#include "support/utf8.h"
#include "ui/pages/patient_dash/patient_dash_fixture.h"
#include "ui/shown_figures.h"

TEST_F(PatientDashTest, EveryFigureReadsAsEnteredOnTheArabicDashboard) {
    patient.Phone = QStringLiteral("+964 770 123 4567");
    storePatient();
    storeVisit(30, [](MedVisit& v) {
        v.BpSys = 120;
        v.BpDia = 80;
    });
    storeVisit(3, [](MedVisit& v) {
        v.BpSys = 130;
        v.BpDia = 85;
        v.Complaint = u8("صداع");
    });
    storeResult("r1", QDateTime::currentDateTime().addDays(-2),
                R"({"v":[{"n":"K","u":"mmol/L","v":"4.1","f":"","lo":3.5,"hi":5.1}]})");
    run(L::setLang(QStringLiteral("ar")));
    window.setLayoutDirection(Qt::RightToLeft);
    PatientDashPage* page = openDash(1000);
    for (const char* figure : {"+964 770 123 4567", "130/85", "120/80", "3.5 – 5.1"}) {
        SCOPED_TRACE(figure);
        EXPECT_EQ(shown_figures::readBack(page, u8(figure)).toStdString(), figure);
    }
    pictureAll(QStringLiteral("figures"));
}
