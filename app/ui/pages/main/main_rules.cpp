/*
 * Works out what the main page shows from the session, the clinic's essentials and the day's
 * entries, keeping nothing between calls. The functions over entries get their data as arguments,
 * while those for the account, the rights and the chip read the session each time they are called.
 * A list from `mine` can go on to `myNext`, and the result of `nextBooked` to `nextLine`.
 */
#include "ui/pages/main/main_rules.h"

#include <algorithm>

#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/records/appt_rights.h"
#include "net/net_state.h"
#include "ui/pages/main/main_icons.h"

namespace main_rules {

bool seesClinical(const MedEssentials& med) {
    return med.medical() && !med.isStaff();
}

// The rank does not follow the status number: 3 and 4 fall below booked. A patient with a finished
// visit and a later booking therefore counts as booked.
int statusRank(int status) {
    switch (status) {
        case 2:
            return 4;
        case 1:
            return 3;
        case 0:
            return 2;
        default:
            return 1;
    }
}

QHash<QString, int> statusByPatient(const QList<MedAppt>& day) {
    QHash<QString, int> out;
    for (const MedAppt& a : day) {
        if (!a.PatientId || a.PatientId->isEmpty()) continue;
        const auto known = out.constFind(*a.PatientId);
        // Equal ranks keep the first entry, so after a status 3 a later 4 changes nothing, while a
        // later 0 replaces it.
        if (known != out.constEnd() && statusRank(*known) >= statusRank(a.Status)) continue;
        out.insert(*a.PatientId, a.Status);
    }
    return out;
}

std::optional<MedAppt> nextBooked(const QList<MedAppt>& day, const QDateTime& now) {
    // At 10:00 a booking for 9:45 still counts as next, and one for 9:44 does not.
    const QDateTime from = now.addSecs(-900);
    std::optional<MedAppt> best;
    for (const MedAppt& a : day) {
        if (a.Status != 0 || a.StartAt < from) continue;
        if (!best || a.StartAt < best->StartAt) best = a;
    }
    return best;
}

QString nextLine(const std::optional<MedAppt>& next) {
    if (!next) return L::t(QStringLiteral("med.tdNextNone"));
    return L::t(QStringLiteral("med.tdNext")) + QStringLiteral(" · ") + format::hm(next->StartAt) +
           QStringLiteral(" · ") + next->PatientName;
}

// Staff get the entries of their departments, and none if they have no department; referrals are
// not filtered out for them. Others lose referrals, and a doctor among several keeps only entries
// under the own user name, compared without regard to case. A clinic's sole doctor keeps entries
// under any name.
QList<MedAppt> mine(const QList<MedAppt>& entries, const MedEssentials& med, const QString& userName) {
    QList<MedAppt> out;
    if (med.isStaff()) {
        for (const MedAppt& a : entries)
            if (!a.DeptId.isEmpty() && med.myDepts.contains(a.DeptId, Qt::CaseInsensitive)) out.append(a);
        return out;
    }
    const bool ownOnly = med.medical() && med.doctor.isDoctor && med.doctors.size() > 1;
    for (const MedAppt& a : entries) {
        if (appt_rights::isReferral(a, med)) continue;
        if (ownOnly && a.DoctorUser.toLower() != userName.toLower()) continue;
        out.append(a);
    }
    return out;
}

std::optional<MedAppt> myNext(const QList<MedAppt>& mine) {
    // The status is the outer loop, so a waiting entry wins even when one with the doctor stands
    // before it in the list.
    for (int status : {1, 2})
        for (const MedAppt& a : mine)
            if (a.PatientId && !a.PatientId->isEmpty() && a.Status == status) return a;
    return std::nullopt;
}

int minutesSince(const std::optional<QDateTime>& from, const QDateTime& now) {
    if (!from) return 0;
    // The division drops the part minute, so 119 seconds give 1; a time in the future is held at
    // 0.
    return int(std::max<qint64>(0, from->secsTo(now) / 60));
}

Acct acct() {
    if (AppSession::demo()) return Acct::demo;
    const MedEssentials& med = AppSession::med();
    if (AppSession::pendingReg() || med.clinic.state == 0 || med.clinic.state == 1 ||
        (med.doctor.isDoctor && med.doctor.status != 2))
        return Acct::pending;
    return Acct::active;
}

bool deskQueue(int screenWidth) {
    const MedEssentials& med = AppSession::med();
    return screenWidth >= deskFrom && AppSession::hasSession() && !AppSession::pendingReg() &&
           (med.canBook() || med.isStaff()) && med.clinic.state > 0;
}

bool cashOn() {
    const MedEssentials& med = AppSession::med();
    return !AppSession::pendingReg() && med.clinic.state > 0 && med.canBill() && med.serverBuild > 10;
}

bool mayBook() {
    const MedEssentials& med = AppSession::med();
    return med.canBook() && !AppSession::pendingReg() && med.clinic.state > 0;
}

// The first matching case wins, so the order is the priority. The demo and connecting chips leave
// out the count of waiting changes.
ChipState statusChip(long long pending, bool syncing) {
    const auto withCount = [pending](QString text) {
        return pending >= 1 ? text + QStringLiteral(" · ") + QString::number(pending) : text;
    };
    if (AppSession::demo()) return {L::t(QStringLiteral("demo.chip")), main_icons::demo, ChipTone::band};
    if (AppSession::pendingReg()) {
        if (AppSession::med().doctor.status == 3)
            return {withCount(L::t(QStringLiteral("reg.chipLocal"))), main_icons::hourglass, ChipTone::rose};
        return {withCount(L::t(QStringLiteral("reg.chip"))), main_icons::hourglass, ChipTone::amber};
    }
    // What waits stays in sight while a sync runs, and when the server does not answer.
    if (syncing) return {withCount(L::t(QStringLiteral("med.syncing"))), main_icons::sync, ChipTone::accent};
    // Tested before the silent and offline cases, so a connection still being checked is not
    // reported as failed.
    if (AppSession::offline() && AppSession::verifying())
        return {L::t(QStringLiteral("med.connecting")), main_icons::sync, ChipTone::accent};
    if (NetState::silent())
        return {withCount(L::t(QStringLiteral("med.noAnswer"))), main_icons::offline, ChipTone::critical};
    if (AppSession::offline())
        return {withCount(L::t(QStringLiteral("med.offline"))), main_icons::offline, ChipTone::critical};
    if (pending < 1) return {L::t(QStringLiteral("med.online")), main_icons::check, ChipTone::good};
    return {L::f(QStringLiteral("med.pending"), {pending}), main_icons::pending, ChipTone::warning};
}

int tileColumns(int contentWidth) {
    return contentWidth >= 900 ? 4 : contentWidth >= 560 ? 3 : 2;
}

int squareColumns(int contentWidth) {
    return contentWidth >= 560 ? 4 : 3;
}

// On a wide page up to six squares fill one row, though one or two still get three columns. More
// are split over two rows, the odd one going to the first: 7 squares give 4 columns, so 4 and 3.
int quickColumns(int pageWidth, int squares) {
    if (pageWidth < deskFrom) return pageWidth >= 560 ? 3 : 2;
    if (squares <= 2) return 3;
    if (squares <= 6) return squares;
    return (squares + 1) / 2;
}

}  // namespace main_rules
