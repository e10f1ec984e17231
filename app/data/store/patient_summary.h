#pragma once
// Everything the patient dashboard shows about one patient, read from the local database in one
// load: visits, the recent readings of each vital sign, lab series, tickets, attachments, upcoming
// appointments and the money still owed. It only reads and keeps nothing between loads. UI thread.
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>
#include <utility>

#include "app_export.h"
#include "data/records/lab_sheet.h"
#include "data/records/med_appt.h"
#include "data/records/med_attachment.h"
#include "data/records/med_patient.h"
#include "data/records/med_visit.h"

// One vital sign over the patient's visits, oldest first, at most `maxPoints`.
struct NUV_APP_EXPORT VitalSeries {
    static constexpr int maxPoints = 6;
    QList<std::pair<QDateTime, double>> points;

    bool isEmpty() const { return points.isEmpty(); }
    // These three need a point.
    double first() const { return points.first().second; }
    double last() const { return points.last().second; }
    QDateTime lastAt() const { return points.last().first; }
    QList<double> values() const;
};

class NUV_APP_EXPORT PatientSummary {
  public:
    static constexpr int maxUpcoming = 30;

    MedPatient patient;
    QList<MedVisit> visits;  // not cancelled, newest VisitDate first, from the newest 200
    VitalSeries bpSys, bpDia, weight, pulse, spo2, temp;
    std::optional<double> heightCm;  // the newest positive height
    QList<LabSeries> labs;
    QList<MedAppt> tickets;  // department tickets, newest first
    QSet<QString> withResult;
    QList<MedAttachment> attachments;  // not removed, newest first
    QList<MedAppt> upcoming;
    // What the patient still owes, to the cent: the open visits and the department tickets that are
    // neither no-show nor cancelled, as the clinic's own dues count them.
    double due = 0;
    std::optional<MedVisit> oldestDue;  // the oldest visit with something owed
    int vitalVisits = 0;                // visits that gave at least one reading

    // None when the patient does not exist; the failure of any read fails the load.
    static QCoro::Task<std::optional<PatientSummary>> load(QString patientId);
    // Booked, waiting and called-in appointments and tickets from today's midnight on, soonest
    // first, at most 30.
    static QCoro::Task<QList<MedAppt>> upcomingFor(QString patientId);

    const MedVisit* last() const { return visits.isEmpty() ? nullptr : &visits.first(); }
    // The newest visit's follow-up only.
    std::optional<QDateTime> followUp() const;
    // The newest weight over the square of the height in metres; 0 without both.
    double bmi() const;
    // The latest reading among blood pressure, weight, pulse, oxygen and temperature.
    std::optional<QDateTime> vitalsAt() const;

  private:
    void addVitals();
    void addDues();
};
