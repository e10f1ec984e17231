#pragma once
// The patient dashboard's choices that need no widget: columns by width, which tickets are
// referrals, what the patient owes, today's and the next appointment, the BMI line, the follow-up
// pill, the buttons of today's card and where "Take payment" leads.
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "data/records/med_appt.h"
#include "data/records/med_essentials.h"
#include "data/store/patient_summary.h"

namespace dash_rules {

// 3 from 1000 px, 2 from 640, else 1 (the narrow form).
NUV_APP_EXPORT int columns(int width);

// The summary's tickets that are referrals, in their order (newest first).
NUV_APP_EXPORT QList<MedAppt> referrals(const PatientSummary& s, const MedEssentials& med);
// The visits' positive dues plus those of the referrals that owe, to the cent. Tickets that are
// not referrals count nothing.
NUV_APP_EXPORT double due(const PatientSummary& s, const QList<MedAppt>& referrals);

// The first upcoming entry of `today` that is not a referral.
NUV_APP_EXPORT std::optional<MedAppt> todayAppt(const PatientSummary& s, const MedEssentials& med,
                                                const QDate& today);
// The first upcoming entry after `today` that is not a referral.
NUV_APP_EXPORT std::optional<MedAppt> nextAppt(const PatientSummary& s, const MedEssentials& med,
                                               const QDate& today);

// The buttons of today's card, each shown or not.
struct NUV_APP_EXPORT TodayButtons {
    bool newVisit = false;
    bool arrived = false;
    bool send = false;
    bool operator==(const TodayButtons&) const = default;
};
NUV_APP_EXPORT TodayButtons todayButtons(const std::optional<MedAppt>& today, const MedEssentials& med,
                                         const QString& userName);
// No card without an appointment today unless the user treats patients.
NUV_APP_EXPORT bool showsTodayCard(const std::optional<MedAppt>& today, const MedEssentials& med);

struct NUV_APP_EXPORT BmiLine {
    QString text;  // "BMI 22.5", with " · " and the class for an adult
    QString mark;  // "", "↑ " above normal, "↓ " below
};
// None without a BMI; an adult is at least 6570 days old on `today`.
NUV_APP_EXPORT std::optional<BmiLine> bmiLine(const PatientSummary& s, const QDate& today);

enum class FollowPill { none, bookedToday, bookedLater, overdue };
NUV_APP_EXPORT FollowPill followPill(const QDate& followUp, const std::optional<MedAppt>& today,
                                     const std::optional<MedAppt>& next, const PatientSummary& s,
                                     const MedEssentials& med, const QDate& on);

// Where "Take payment" leads: the oldest visit owed, else the oldest owed referral ticket.
struct NUV_APP_EXPORT PayTarget {
    QString visitId;
    QString ticketId;
};
NUV_APP_EXPORT std::optional<PayTarget> payTarget(const PatientSummary& s, const QList<MedAppt>& referrals);

// A phone that holds at least one digit gets the phone chip and the chat buttons.
NUV_APP_EXPORT bool hasDigit(const QString& phone);
// The number of distinct non-empty doctor names.
NUV_APP_EXPORT int doctorCount(const QList<MedVisit>& visits);

}  // namespace dash_rules
