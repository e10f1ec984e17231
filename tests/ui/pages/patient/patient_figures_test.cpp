// The patient file in Arabic shows its figures in the order they were entered: the visits' and the
// referrals' dates with their times and the amount owed, read back from the texts as they are drawn.
#include <QDateTime>

#include "core/text/format.h"
#include "data/records/med_appt.h"
#include "data/records/med_visit.h"
#include "support/visual_order.h"
#include "ui/pages/patient/patient_fixture.h"
#include "ui/pages/patient/patient_visit_list.h"
#include "ui/shown_figures.h"

namespace {

// The figure as the visit list draws it in the first row holding it, from left to right.
QString visitRowReadBack(QWidget* root, const QString& figure) {
    for (PatientVisitList* list : root->findChildren<PatientVisitList*>()) {
        for (int i = 0; i < list->count(); ++i) {
            const PatientVisitList::Row& row = list->row(i);
            if (row.head.contains(figure))
                return visual_order::figureAsShown(row.head, figure, list->layoutDirection(),
                                                   list->headStyle(i).font());
            if (row.facts.contains(figure))
                return visual_order::figureAsShown(row.facts, figure, list->layoutDirection(),
                                                   list->factsStyle().font());
        }
    }
    return QStringLiteral("<not shown>");
}

}  // namespace

TEST_F(PatientUiTest, EveryFigureReadsAsEnteredOnTheArabicPatientFile) {
    signIn(withRoles);
    const MedPatient rana = storedPatient("Rana Khalil", {{"SY", 1, "01012345678"}});
    const QDateTime visitAt(QDate::currentDate().addDays(-3), QTime(9, 30));
    MedVisit v;
    v.PatientId = rana.Id;
    v.Status = 1;
    v.VisitDate = visitAt;
    v.DoctorName = QStringLiteral("Omar Haddad");
    v.BillIid = 1;
    v.BillTotal = 1250.5;
    run(MedStore::saveVisit(v));
    MedAppt ticket;
    ticket.Id = MedStore::newId();
    ticket.PatientId = rana.Id;
    ticket.PatientName = QStringLiteral("Rana Khalil");
    ticket.DeptId = QStringLiteral("lab");
    ticket.StartAt = QDateTime(QDate::currentDate().addDays(-1), QTime(14, 5));
    run(MedStore::saveAppt(ticket));
    run(L::setLang(QStringLiteral("ar")));
    window.setLayoutDirection(Qt::RightToLeft);
    PatientPage* page = openEditor(rana.Id);
    ASSERT_TRUE(cardOpen("visits"));
    ASSERT_TRUE(cardOpen("tickets"));
    const QString visitWhen = format::ymdHm(visitAt);
    EXPECT_EQ(visitRowReadBack(page, visitWhen).toStdString(), visitWhen.toStdString()) << "the visit's row";
    const QString ticketWhen = format::ymdHm(ticket.StartAt);
    EXPECT_EQ(shown_figures::readBack(page, ticketWhen).toStdString(), ticketWhen.toStdString())
        << "the referral's row";
    EXPECT_EQ(shown_figures::readBack(page, QStringLiteral("1,250.5")).toStdString(), "1,250.5")
        << "the amount owed";
    showCard(QStringLiteral("visits"));
    pictureAll(QStringLiteral("figures"));
}
