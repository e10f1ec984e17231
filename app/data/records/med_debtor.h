#pragma once
// What one patient owes across open visits and tickets, and the two orders of the debtors list.
#include <QDateTime>
#include <QString>
#include <optional>

#include "app_export.h"

class NUV_APP_EXPORT MedDebtor {
  public:
    explicit MedDebtor(QString patientId) : patientId(std::move(patientId)) {}

    QString patientId;
    QString name;
    QString phone;
    long long fileNo = 0;
    double amount = 0;  // kept rounded to cents
    int count = 0;
    QString oldestText;  // format.iso form; empty when no item has a date

    // The oldest text read as a time, or 1 January 9999 when it is empty or unreadable.
    QDateTime oldest() const;
    // The parsed date is not copied; it is read again on demand.
    MedDebtor copy() const;

    // Comparisons returning <0, 0 or >0.
    static int byAmount(const MedDebtor& a, const MedDebtor& b);
    static int byOldest(const MedDebtor& a, const MedDebtor& b);

  private:
    static int byDate(const MedDebtor& a, const MedDebtor& b);
    static const QDateTime& never();
    mutable std::optional<QDateTime> oldestDate_;
};

struct NUV_APP_EXPORT FollowUp {
    QString visitId;
    QString patientId;
    QString name;
    QString phone;
    QString doctorName;
    long long fileNo = 0;
    QDateTime visitDate;
    QDateTime followUp;
};
