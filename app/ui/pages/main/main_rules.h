#pragma once
// The main page's decisions that depend only on the session, the clinic's essentials and today's
// entries: whose entries are the user's, the next appointment, each patient's status, the account
// state, the status chip and whether the desk queue stands beside the page.
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "data/records/med_appt.h"
#include "data/records/med_essentials.h"

namespace main_rules {

// The user sees clinical data: access not "personal" and role not "staff".
NUV_APP_EXPORT bool seesClinical(const MedEssentials& med);
// Rank of a status in a patient's day: called in 4, arrived 3, booked 2, any other 1.
NUV_APP_EXPORT int statusRank(int status);
// Patient id → the most advanced status of the day; among equals the first entry wins.
NUV_APP_EXPORT QHash<QString, int> statusByPatient(const QList<MedAppt>& day);
// The booked entry with the earliest start not earlier than 15 minutes before now.
NUV_APP_EXPORT std::optional<MedAppt> nextBooked(const QList<MedAppt>& day, const QDateTime& now);
// "med.tdNextNone", or "med.tdNext · HH:MM · name".
NUV_APP_EXPORT QString nextLine(const std::optional<MedAppt>& next);
// The user's own part of the entries, in their order.
NUV_APP_EXPORT QList<MedAppt> mine(const QList<MedAppt>& entries, const MedEssentials& med,
                                   const QString& userName);
// The first of the user's waiting entries with a patient file, else the first one with the doctor.
NUV_APP_EXPORT std::optional<MedAppt> myNext(const QList<MedAppt>& mine);
// The whole minutes from `from` to now; 0 without a time or before it.
NUV_APP_EXPORT int minutesSince(const std::optional<QDateTime>& from, const QDateTime& now);

enum class Acct { active, pending, demo };
NUV_APP_EXPORT Acct acct();
// The rights to book (booking right or role "staff"), a session, no pending registration, an active
// clinic, and a screen at least 1000 wide.
NUV_APP_EXPORT bool deskQueue(int screenWidth);
// No registration pending, clinic state above 0, the billing right and a server build above 10.
NUV_APP_EXPORT bool cashOn();
// The booking right, no pending registration and a clinic state above 0.
NUV_APP_EXPORT bool mayBook();

// What the status chip shows.
enum class ChipTone { band, rose, amber, accent, critical, good, warning };
struct NUV_APP_EXPORT ChipState {
    QString text;
    int icon = 0;
    ChipTone tone = ChipTone::band;
    bool operator==(const ChipState&) const = default;
};
NUV_APP_EXPORT ChipState statusChip(long long pending, bool syncing);

// Layout widths.
constexpr int wideFrom = 760;
constexpr int deskFrom = 1000;
constexpr int deskWidth = 420;
NUV_APP_EXPORT int tileColumns(int contentWidth);
NUV_APP_EXPORT int squareColumns(int contentWidth);
// The quick home's square columns for a page width and a number of squares.
NUV_APP_EXPORT int quickColumns(int pageWidth, int squares);

}  // namespace main_rules
