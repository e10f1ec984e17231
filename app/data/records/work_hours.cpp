/*
 * Reads and checks working hours, cuts a day into slots, and estimates the hours from past
 * appointments when none are given. forClinic takes the given hours first, then a kept estimate,
 * and only then reads the database through estimateOn, which hands its samples to estimateFrom. A
 * single estimate is kept, under scope, country and owner: keepEstimate replaces it and
 * freshEstimate refuses it once it is 30 minutes old. Times of day are minutes since midnight.
 */
#include "data/records/work_hours.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "core/env/clock.h"
#include "core/text/format.h"
#include "core/text/whole_number.h"
#include "data/db/sqlite_conn.h"
#include "data/local/local_store.h"
#include "data/records/med_row.h"

namespace {

// The lengths that valid accepts and the estimate votes among. The rising order matters: ties in
// nearestSlot and in the vote go to the earlier entry.
constexpr std::array<int, 6> kSlots{10, 15, 20, 30, 45, 60};

// Tries the key as given, then with a capital first letter, so both "days" and the "Days" that
// toJson writes are found. A null under the first spelling counts as missing. The result points
// into the map and lives no longer than it.
const OJson* member(const OJson& map, const char* key) {
    auto it = map.find(key);
    if (it != map.end() && !it->is_null()) return &*it;
    std::string cap(key);
    cap[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(cap[0])));
    it = map.find(cap);
    if (it != map.end() && !it->is_null()) return &*it;
    return nullptr;
}

// -1 stands for a missing value or one that gives no int. valid refuses it in each of the three
// places, so fromJson returns none instead of falling back on the struct's defaults.
int minuteOf(const OJson& map, const char* key) {
    const OJson* v = member(map, key);
    if (!v) return -1;
    if (!v->is_number()) throw JsTypeError(std::string("working hours ") + key + " is not a number");
    return whole_number::ofJson<int>(*v).value_or(-1);
}

// Sunday 0 ... Saturday 6.
int weekdayIndex(const QDate& date) {
    // QDate counts Monday 1 to Sunday 7, so only Sunday wraps round to 0.
    return date.dayOfWeek() % 7;
}

// A gap of 25 is 5 away from both 20 and 30 and gives 20.
int nearestSlot(int gap) {
    int best = kSlots[0];
    for (int s : kSlots)
        if (std::abs(gap - s) < std::abs(gap - best)) best = s;  // ties keep the smaller
    return best;
}

struct Estimate {
    QString key;
    WorkHours hours;
    QDateTime madeAt;
};

std::optional<Estimate>& estimate() {
    static std::optional<Estimate> e;
    return e;
}

// The owner is part of the key so that an estimate made for one owner is not handed out after a
// change to another.
QString estimateKey(const QString& scope, const QString& country) {
    return scope + u'|' + country + u'|' + LocalStore::owner();
}

// Appointments booked meanwhile do not move the estimate before it is 30 minutes old.
std::optional<WorkHours> freshEstimate(const QString& key) {
    const auto& e = estimate();
    if (!e || e->key != key || e->madeAt.msecsTo(Clock::now()) >= 30LL * 60 * 1000) return std::nullopt;
    return e->hours;
}

}  // namespace

std::optional<WorkHours> WorkHours::fromJson(const OJson& value) {
    if (!value.is_object()) return std::nullopt;
    WorkHours h;
    const OJson* d = member(value, "days");
    h.days = d ? Js::textOf(*d) : QString();
    h.from = minuteOf(value, "from");
    h.to = minuteOf(value, "to");
    h.slot = minuteOf(value, "slot");
    h.explicit_ = true;
    if (!h.isValid()) return std::nullopt;
    return h;
}

OJson WorkHours::toJson() const {
    OJson o = OJson::object();
    o["Days"] = days.toStdString();
    o["From"] = from;
    o["To"] = to;
    o["Slot"] = slot;
    return o;
}

// Needs at least one working day, both ends on five-minute marks within the day, a known slot
// length and room for one slot: 540 to 560 passes with a slot of 20 and fails with 30.
bool WorkHours::valid(const QString& days, int from, int to, int slot) {
    static const QRegularExpression pattern(QStringLiteral("^[01]{7}$"));
    // The size test is needed beside the pattern, because "$" also matches before a final line
    // break.
    if (days.size() != 7 || !pattern.match(days).hasMatch() || !days.contains(QLatin1Char('1'))) return false;
    if (from < 0 || to > 1440) return false;
    if (from % 5 != 0 || to % 5 != 0) return false;
    if (std::find(kSlots.begin(), kSlots.end(), slot) == kSlots.end()) return false;
    return to - from >= slot;
}

// False for a days text of the wrong length, so default-constructed hours work on no day.
bool WorkHours::works(const QDate& date) const {
    if (days.size() != 7) return false;
    return days.at(weekdayIndex(date)) == QLatin1Char('1');
}

// Read from Sunday: "1111100" is Sunday to Thursday, "0111110" Monday to Friday, and "1111101"
// every day but Friday.
QString WorkHours::defaultDays(const QString& country) {
    static const QStringList sunToThu{QStringLiteral("SA"), QStringLiteral("QA"), QStringLiteral("KW"),
                                      QStringLiteral("BH"), QStringLiteral("OM"), QStringLiteral("IQ"),
                                      QStringLiteral("EG")};
    const QString c = country.toUpper();
    if (sunToThu.contains(c)) return QStringLiteral("1111100");
    if (c == QLatin1String("AE")) return QStringLiteral("0111110");
    return QStringLiteral("1111101");
}

QList<QDateTime> WorkHours::slotsOf(const QDate& date) const {
    QList<QDateTime> out;
    if (!works(date) || slot <= 0) return out;
    // A slot that would run past closing is left out: 540 to 600 with a slot of 45 gives 09:00
    // alone, since 585 + 45 is past 600.
    for (int m = from; m + slot <= to; m += slot) out.append(QDateTime(date, QTime(m / 60, m % 60)));
    return out;
}

// Seconds are ignored and the division rounds down: from 540 with a slot of 20, 09:50 gives (590 -
// 540) / 20 = 2. The closing minute itself is already outside.
int WorkHours::slotIndex(const QDateTime& time) const {
    const int m = time.time().hour() * 60 + time.time().minute();
    if (m < from || m >= to || slot <= 0) return -1;
    return (m - from) / slot;
}

// Opening and closing come from the early and late ends of all usable starts, the slot length from
// a vote over the gaps between neighbouring starts. The weekdays are not estimated but taken from
// the country.
WorkHours WorkHours::estimateFrom(const QList<WorkSample>& samples, const QString& country) {
    WorkHours h;
    h.days = defaultDays(country);
    h.explicit_ = false;

    QList<int> minutes;
    QHash<QString, QList<int>> groups;
    for (const auto& s : samples) {
        const QTime t = s.start.time();
        const int m = t.hour() * 60 + t.minute();
        if (s.status == 5 || t.second() != 0 || m % 5 != 0) continue;
        minutes.append(m);
        // Gaps are measured within one doctor's day only; starts of doctors working side by side
        // would give gaps that say nothing about the slot length.
        groups[format::ymd(s.start) + QLatin1Char('|') + s.doctorUser.toLower()].append(m);
    }
    // Too few starts to judge by: the struct's default times and slot stay, with the country's
    // days.
    if (minutes.size() < 10) return h;

    std::sort(minutes.begin(), minutes.end());
    const qsizetype n = minutes.size();
    // Skips 5% at each end so that a few odd appointments do not stretch the day: of 40 starts the
    // two earliest and two latest are passed over. Below 20 starts nothing is skipped.
    const qsizetype d = n * 5 / 100;
    const int early = minutes.at(d);
    const int late = minutes.at(n - d - 1);

    std::array<int, kSlots.size()> votes{};
    for (auto& g : groups) {
        std::sort(g.begin(), g.end());
        for (qsizetype i = 1; i < g.size(); ++i) {
            const int gap = g.at(i) - g.at(i - 1);
            // Double bookings (gap 0) and breaks longer than an hour cast no vote.
            if (gap < 10 || gap > 60) continue;
            const int s = nearestSlot(gap);
            ++votes[std::find(kSlots.begin(), kSlots.end(), s) - kSlots.begin()];
        }
    }
    // Stays when no gap voted.
    h.slot = 20;
    int most = 0;
    for (size_t i = 0; i < kSlots.size(); ++i) {
        if (votes[i] > most) {  // equal counts keep the smaller candidate
            most = votes[i];
            h.slot = kSlots[i];
        }
    }
    // Both ends are rounded outwards to half hours, the end after adding the last slot: early 545
    // gives 540, and late 1005 with a slot of 20 ends at 1025 and gives 1050.
    h.from = early / 30 * 30;
    h.to = std::min(1440, (late + h.slot + 29) / 30 * 30);
    if (h.to - h.from < h.slot) h.to = h.from + h.slot;
    return h;
}

QCoro::Task<WorkHours> WorkHours::forClinic(std::optional<WorkHours> given, QString scope, QString country) {
    if (given) co_return *given;
    if (auto kept = freshEstimate(estimateKey(scope, country))) co_return *kept;

    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    // Taken before the job is queued, as estimateSince belongs to the UI thread and the job runs
    // on the database's worker.
    const QDateTime since = estimateSince();
    // Shared with the job, so the place it writes to lives as long as the job does.
    auto made = std::make_shared<WorkHours>();
    QCoro::Task<> reading = db->wholeRead(
        [made, scope, country, since](SqliteConn& c) { *made = estimateOn(c, scope, country, since); });
    co_await reading;
    keepEstimate(scope, country, *made);
    co_return *made;
}

QDateTime WorkHours::estimateSince() {
    return format::addDays(format::today(), -60);
}

// The descending order makes the limit keep the newest 2000 rows. Rows whose start cannot be
// parsed are skipped, and a missing status counts as 0.
WorkHours WorkHours::estimateOn(SqliteConn& c, const QString& scope, const QString& country,
                                const QDateTime& since) {
    const QList<DbRow> rows =
        c.query(
             QStringLiteral("SELECT StartAt, Status, DoctorUser FROM MedAppt WHERE Scope = ? AND DeptId = '' "
                            "AND StartAt >= ? ORDER BY StartAt DESC LIMIT 2000"),
             {scope, format::iso(since)})
            .maps();
    QList<WorkSample> samples;
    samples.reserve(rows.size());
    for (const DbRow& r : rows) {
        const auto start = format::parseIso(r.value(QStringLiteral("StartAt")));
        if (!start) continue;
        samples.append({*start, static_cast<int>(rowread::intOrNull(r, QStringLiteral("Status")).value_or(0)),
                        rowread::textOr(r, QStringLiteral("DoctorUser"))});
    }
    return estimateFrom(samples, country);
}

void WorkHours::keepEstimate(const QString& scope, const QString& country, const WorkHours& made) {
    estimate() = Estimate{estimateKey(scope, country), made, Clock::now()};
}

std::optional<WorkHours> WorkHours::forClinicNow(const std::optional<WorkHours>& given, const QString& scope,
                                                 const QString& country) {
    if (given) return given;
    return freshEstimate(estimateKey(scope, country));
}

// 545 gives "09:05", and a closing minute of 1440 gives "24:00".
QString WorkHours::clock(int minutes) {
    return format::two(minutes / 60) + u':' + format::two(((minutes % 60) + 60) % 60);
}
