/*
 * Decides what the dashboard shows and offers, as functions that work only from their arguments;
 * even the current day is passed in. Referral tickets are set apart by one shared test and do not
 * count as the clinic's own appointments. Results build on each other: referrals() feeds due() and
 * payTarget(), while todayAppt() feeds todayButtons() and showsTodayCard(), and together with
 * nextAppt() also followPill().
 */
#include "ui/pages/patient_dash/dash_rules.h"

#include <QSet>
#include <cmath>

#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "data/records/appt_rights.h"
#include "ui/pages/patient/patient_dues.h"

namespace dash_rules {

// Tested from the widest down: 1000 gives 3, 999 gives 2 and 639 gives 1.
int columns(int width) {
    if (width >= 1000) return 3;
    if (width >= 640) return 2;
    return 1;
}

QList<MedAppt> referrals(const PatientSummary& s, const MedEssentials& med) {
    QList<MedAppt> out;
    for (const MedAppt& t : s.tickets)
        if (appt_rights::isReferral(t, med)) out << t;
    return out;
}

double due(const PatientSummary& s, const QList<MedAppt>& referrals) {
    // The summary's own total takes every ticket; a clinical department's ticket is owed elsewhere.
    return patient_dues::total(s.visits, referrals);
}

namespace {

// The first match wins, so it is the earliest one only if `upcoming` runs in time order.
std::optional<MedAppt> dashFirstUpcoming(const PatientSummary& s, const MedEssentials& med,
                                         const std::function<bool(const QDate&)>& day) {
    for (const MedAppt& a : s.upcoming)
        if (day(a.StartAt.date()) && !appt_rights::isReferral(a, med)) return a;
    return std::nullopt;
}

}  // namespace

std::optional<MedAppt> todayAppt(const PatientSummary& s, const MedEssentials& med, const QDate& today) {
    // Only the date counts, so an appointment from earlier today still matches.
    return dashFirstUpcoming(s, med, [&](const QDate& d) { return d == today; });
}

std::optional<MedAppt> nextAppt(const PatientSummary& s, const MedEssentials& med, const QDate& today) {
    return dashFirstUpcoming(s, med, [&](const QDate& d) { return d > today; });
}

TodayButtons todayButtons(const std::optional<MedAppt>& today, const MedEssentials& med,
                          const QString& userName) {
    TodayButtons b;
    // Someone who can treat gets the new visit button and never the arrived one, which requires
    // the opposite.
    b.newVisit = med.canTreat;
    b.arrived =
        !med.canTreat && today && today->Status == 0 && appt_rights::canMoveAppt(*today, med, userName);
    b.send = med.hasRoles() && med.canBook() && !med.depts.isEmpty();
    return b;
}

bool showsTodayCard(const std::optional<MedAppt>& today, const MedEssentials& med) {
    return today || med.canTreat;
}

std::optional<BmiLine> bmiLine(const PatientSummary& s, const QDate& today) {
    const double b = s.bmi();
    // Written as a negation so that NaN is turned away along with zero and negative values.
    if (!(b > 0)) return std::nullopt;
    BmiLine line;
    line.text = L::f(QStringLiteral("dash.bmiLine"), {format::fmtNum(b, 1, true)});
    const std::optional<QDateTime>& birth = s.patient.BirthDate;
    // Without a birth date, or under 6570 days (18 × 365), the line keeps the number but gets no
    // class. Leap days put this limit a few days before the eighteenth birthday.
    if (!birth || birth->date().daysTo(today) < 6570) return line;
    QString cls;
    // Each lower bound belongs to the higher class: 18.5 is normal, 25 is over and 30 is obese.
    // The unrounded value decides.
    if (b < 18.5) {
        cls = QStringLiteral("dash.bmiUnder");
        line.mark = QStringLiteral("↓ ");
    } else if (b < 25) {
        cls = QStringLiteral("dash.bmiNormal");
    } else if (b >= 30) {
        cls = QStringLiteral("dash.bmiObese");
        line.mark = QStringLiteral("↑ ");
    } else {
        cls = QStringLiteral("dash.bmiOver");
        line.mark = QStringLiteral("↑ ");
    }
    line.text += QStringLiteral(" · ") + L::t(cls);
    return line;
}

// The order is the priority: a booking for today beats a later one, and either beats the follow-up
// date.
FollowPill followPill(const QDate& followUp, const std::optional<MedAppt>& today,
                      const std::optional<MedAppt>& next, const PatientSummary& s, const MedEssentials& med,
                      const QDate& on) {
    if (today) return FollowPill::bookedToday;
    if (next) return FollowPill::bookedLater;
    // A follow-up due on the day itself is not overdue yet; it becomes so the day after.
    if (followUp >= on) return FollowPill::none;
    // Any entry that is not a referral holds back the overdue pill, whatever its day.
    for (const MedAppt& a : s.upcoming)
        if (!appt_rights::isReferral(a, med)) return FollowPill::none;
    return FollowPill::overdue;
}

// Fills exactly one of the two ids. Visits come first, even if an owed referral ticket is older
// than the owed visit.
std::optional<PayTarget> payTarget(const PatientSummary& s, const QList<MedAppt>& referrals) {
    // The visits' own walk, from the oldest on: the first one owed.
    for (auto v = s.visits.crbegin(); v != s.visits.crend(); ++v)
        if (v->due() > 0) return PayTarget{v->Id, {}};
    for (auto r = referrals.crbegin(); r != referrals.crend(); ++r)
        if (patient_dues::owes(*r)) return PayTarget{{}, r->Id};
    return std::nullopt;
}

bool hasDigit(const QString& phone) {
    // QChar::isDigit() also accepts decimal digits of other scripts, such as Arabic-Indic ones. An
    // empty phone gives false.
    return std::any_of(phone.begin(), phone.end(), [](QChar c) { return c.isDigit(); });
}

int doctorCount(const QList<MedVisit>& visits) {
    QSet<QString> names;
    for (const MedVisit& v : visits)
        if (!v.DoctorName.trimmed().isEmpty()) names.insert(v.DoctorName.trimmed());
    return static_cast<int>(names.size());
}

}  // namespace dash_rules
