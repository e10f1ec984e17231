#pragma once
// PatientDashPage: one patient at a glance, from one summary load: the bar, the header band with
// today's appointment, the banners, the cards in one to three columns and the visits timeline.
// The frame and loading are in patient_dash_page.cpp; the header band, today's card and the banners
// in patient_dash_hero.cpp; the actions in patient_dash_actions.cpp; the quick actions in
// patient_dash_quick.cpp; the clinical cards in
// patient_dash_clinical.cpp; the other cards and the timeline in patient_dash_cards.cpp.
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <array>
#include <optional>

#include "app_export.h"
#include "data/store/patient_summary.h"

class QScrollArea;
class QVBoxLayout;

class NUV_APP_EXPORT PatientDashPage : public QWidget {
    Q_OBJECT
  public:
    explicit PatientDashPage(QString patientId, QWidget* parent = nullptr);

    // True until the first load has finished, also a failed one.
    bool loading() const { return !loaded_; }
    const std::optional<PatientSummary>& summary() const { return summary_; }
    int columns() const { return columns_; }
    // Reads the summary again; only the latest started read is applied. UI thread.
    QCoro::Task<> reload();

  protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

  private:
    // Access of the signed-in user.
    bool medical() const;
    bool staff() const;
    bool seesClinical() const;
    bool seesAllergies() const;
    bool seesVisits() const;
    bool seesReferrals() const;
    QList<MedAppt> referrals() const;
    double due() const;
    std::optional<MedAppt> todayAppt() const;
    std::optional<MedAppt> nextAppt() const;

    void redraw();
    QWidget* bar();
    QWidget* page(const PatientSummary& s);
    QWidget* grid(const std::array<QList<QWidget*>, 3>& groups);

    // patient_dash_hero.cpp
    QWidget* hero(const PatientSummary& s, bool narrow);
    QWidget* todayCard(const PatientSummary& s, bool narrow);
    QWidget* allergyBand(const MedPatient& p);
    QWidget* registryDiffers();

    // patient_dash_quick.cpp
    QWidget* quickActions(const PatientSummary& s, bool narrow);
    QCoro::Task<> quickFlow(QString flow);

    // patient_dash_clinical.cpp
    QWidget* safetyCard(const PatientSummary& s);
    QWidget* lastVisitCard(const PatientSummary& s);
    QWidget* vitalsCard(const PatientSummary& s);
    QWidget* vital(const QString& label, const QString& unit, const QString& value,
                   const QList<double>& values, const QString& line, double minSpan, const QString& bmi,
                   const QString& bmiMark);
    QWidget* labCard(const PatientSummary& s);
    QWidget* labRow(const LabSeries& series);

    // patient_dash_cards.cpp
    std::array<QList<QWidget*>, 3> cards(const PatientSummary& s);
    QWidget* firstVisitCard();
    QWidget* apptsCard(const PatientSummary& s);
    QWidget* referralsCard(const PatientSummary& s);
    QWidget* dueCard(const PatientSummary& s);
    QWidget* attachmentsCard(const PatientSummary& s);
    QWidget* timelineCard(const PatientSummary& s, bool wide);

    // patient_dash_actions.cpp; each reloads when done, as its screen closes.
    QCoro::Task<> go(QWidget* screen);
    // The pending count and the summary read again after a screen the page waited for.
    QCoro::Task<> backFromScreen();
    QCoro::Task<> visitThenReload(MedPatient patient, QString visitId);
    void edit(const QString& focus = {});
    void openVisit(const QString& visitId);
    void openTicket(const QString& ticketId);
    QCoro::Task<> newVisit();
    QCoro::Task<> arrived(MedAppt appt);
    QCoro::Task<> send(MedPatient patient);
    // Takes a consent; the page reads its summary again only when one was filed.
    QCoro::Task<> consent(MedPatient patient);
    QCoro::Task<> whatsApp(QString phone);
    void pay();
    void book();

    QString patientId_;
    std::optional<PatientSummary> summary_;
    std::optional<QString> error_;  // the first read failed
    bool loaded_ = false;
    int generation_ = 0;
    int columns_ = 0;
    QVBoxLayout* root_;
    QWidget* shown_ = nullptr;
};

namespace patient_dash_page {
// Pushes the dashboard of the patient; completes when it closes.
NUV_APP_EXPORT QCoro::Task<QVariant> openPatient(QWidget* context, QString patientId);
}  // namespace patient_dash_page
