#pragma once
// The builders of the demo's sample records, all sharing the seed's values: the time of seeding,
// its date, the clinic slug and the interface language (Arabic texts under Arabic, else English).
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "data/records/lab_sheet.h"
#include "data/records/med_appt.h"
#include "data/records/med_patient.h"
#include "data/records/med_result.h"
#include "data/records/med_visit.h"
#include "data/records/used_item.h"

class NUV_APP_EXPORT DemoBuilders {
  public:
    DemoBuilders(QDateTime now, QString slug, QString lang);

    const QDateTime& now() const { return now_; }
    const QDate& today() const { return today_; }
    // The Arabic text in an Arabic interface, else the English one.
    QString text(const char* arabic, const char* english) const;
    // The calendar day that many days before today, at the clock time.
    QDateTime daysAgo(int days, int hour, int minute) const;
    // One line of the sample service: quantity 1, its price, no discount, named in the language.
    MedCharge charge(long long serviceId) const;

    MedPatient patient(long long fileNo, const char* arabicName, const char* englishName, int gender,
                       QDate birthDate, QString phone, QString identity, QString bloodType,
                       QList<MedSafetyItem> safety = {}) const;
    // Closed unless told; VisitDate is that day at 10 + (days ago mod 6) o'clock.
    MedVisit visit(const MedPatient& patient, int daysAgo, QString templ, QString complaint, QString exam,
                   QString plan, QList<MedDx> diagnoses, std::optional<MedRx> rx, QList<MedCharge> charges,
                   int status = 1, QString templateJson = QStringLiteral("{}")) const;
    // Today's booking with the demo doctor; waiting or called in puts it in today's queue.
    MedAppt appt(const MedPatient& patient, int hour, int minute, int status, long long queueNo) const;
    // A ticket of the chronic-care patient at 09:15; done means billed (200 + days ago) and paid.
    MedAppt chronicTicket(const MedPatient& patient, QString deptId, int daysAgo, int status,
                          QList<MedCharge> charges) const;
    // A ticket at hour:10; done means billed (300 + days ago), and paid unless told.
    MedAppt ticket(const MedPatient& patient, QString deptId, int daysAgo, int hour, int status,
                   QList<MedCharge> charges, bool paid = true) const;

    static LabValue labValue(QString id, QString arabicName, QString englishName, QString unit,
                             QString reading, std::optional<double> low, std::optional<double> high,
                             std::optional<double> criticalHigh = std::nullopt,
                             std::optional<double> criticalLow = std::nullopt);
    // HbA1c, FBS, LDL, creatinine and potassium with the five readings, in that order.
    static LabSheet chronicSheet(QString a1c, QString fbs, QString ldl, QString creatinine,
                                 QString potassium);
    // By the lab technician, five hours after the ticket's start unless a time is given.
    MedResult labResult(const MedAppt& ticket, const LabSheet& sheet,
                        std::optional<QDateTime> createdAt = std::nullopt) const;
    // Forty minutes after the ticket's start.
    MedResult textResult(const MedAppt& ticket, QString text, QList<UsedItem> used, QString byUser,
                         QString byName) const;

  private:
    MedAppt ticketBase(const MedPatient& patient, QString deptId, QDateTime start, int status,
                       QList<MedCharge> charges) const;

    QDateTime now_;
    QDate today_;
    QString slug_;
    QString lang_;
};
