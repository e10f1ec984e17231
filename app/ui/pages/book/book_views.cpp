/*
 * Turns appointment times into grid rows and carries a tapped free cell through to a saved
 * appointment. The row rules count minutes from the opening time and round outward to whole slots,
 * so the grids and the free-slot search agree on which rows an appointment covers. Booking runs as
 * a chain of coroutines: bookAt asks for the patient, bookPicked fills in and saves the record,
 * and _kindFor settles its kind on the way. Their parameters are taken by value because they must
 * outlive each suspension.
 */
#include "ui/pages/book/book_views.h"

#include <algorithm>
#include <cmath>

#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/records/appt_rights.h"
#include "data/store/med_store.h"
#include "ui/parts/after_save.h"

namespace {

int bookMinuteOfDay(const QDateTime& t) {
    const QTime time = t.time();
    return time.hour() * 60 + time.minute();
}

// Divides in floating point because integer division would cut 50 / 20 down to 2 instead of
// rounding up to 3. The divisor must not be zero; callers raise the slot to at least 1.
int bookCeilDiv(int a, int b) {
    return static_cast<int>(std::ceil(static_cast<double>(a) / b));
}

}  // namespace

namespace book_views {

QDate weekStartOf(const QDate& day) {
    // Qt numbers Monday 1 to Sunday 7, so Saturday goes back (6 + 1) % 7 = 0 days, Sunday 1 and
    // Friday 6.
    return day.addDays(-((day.dayOfWeek() + 1) % 7));
}

// The prefix keeps a department id from clashing with an equal user name. Lower-casing gives one
// key to spellings that apptIn treats as the same user.
QString targetKey(const QuickTarget& target) {
    return target.isDept ? QStringLiteral("s:") + target.deptId
                         : QStringLiteral("d:") + target.userName.toLower();
}

// The referral test applies to doctors only; a department takes an appointment by its id, whoever
// the doctor is.
bool apptIn(const MedAppt& appt, const QuickTarget& target, const MedEssentials& med) {
    if (target.isDept) return appt.DeptId == target.deptId;
    return appt_rights::sameUser(appt.DoctorUser, target.userName) && !appt_rights::isReferral(appt, med);
}

int bookLength(const MedAppt& appt, int slot) {
    return appt.DurationMin > 0 ? appt.DurationMin : slot;
}

SlotSpan slotSpan(const MedAppt& appt, const WorkHours& hours) {
    const int slot = std::max(1, hours.slot);
    const int start = bookMinuteOfDay(appt.StartAt) - hours.from;
    // Floor, not integer division, which would round a negative start the wrong way. With hours
    // from 09:00 and 20-minute slots, 08:30 for 20 minutes gives start -30, first -2 and end 0, so
    // two rows before opening.
    const int first = static_cast<int>(std::floor(static_cast<double>(start) / slot));
    const int end = bookCeilDiv(start + bookLength(appt, slot), slot);
    return {first, std::max(1, end - first)};
}

// With hours 09:00 to 17:00 and 20-minute slots, an appointment at 08:30 moves the start back two
// slots to 08:20, and one from 16:50 to 17:20 moves the end to 17:20. Moving by whole slots keeps
// the clinic's own slot starts on row edges.
WorkHours bookViewHours(const WorkHours& clinic, const QList<MedAppt>& appts) {
    WorkHours view = clinic;
    view.days = QStringLiteral("1111111");
    const int slot = std::max(1, clinic.slot);
    int earliest = clinic.from;
    int latest = clinic.to;
    for (const MedAppt& a : appts) {
        if (a.Status == 5) continue;
        const int start = bookMinuteOfDay(a.StartAt);
        earliest = std::min(earliest, start);
        latest = std::max(latest, start + bookLength(a, slot));
    }
    if (earliest < clinic.from) {
        view.from = clinic.from - bookCeilDiv(clinic.from - earliest, slot) * slot;
        while (view.from < 0) view.from += slot;
    }
    if (latest > clinic.to) view.to = clinic.to + bookCeilDiv(latest - clinic.to, slot) * slot;
    return view;
}

int scrollToNowOffset(const WorkHours& clinic, const QDate& day, const QList<MedAppt>& appts,
                      const QDateTime& now) {
    const int minute = bookMinuteOfDay(now);
    // The comparison is strict: with opening at 09:00, the grid stays at the top until after
    // 10:00.
    if (day != now.date() || !(clinic.from < minute - 60) || !(minute < clinic.to)) return 0;
    const WorkHours view = bookViewHours(clinic, appts);
    // Floor puts a whole row at the top edge. With rows from 09:00 and 20-minute slots, 11:35
    // gives (635 - 540) / 20 = 4.75, so 4 rows or 176 px.
    return static_cast<int>(
               std::floor(static_cast<double>(minute - 60 - view.from) / std::max(1, view.slot))) *
           kRowHeight;
}

// The order of the tests matters: a department decides the kind before the patient is looked at,
// and a pick without a patient record has no visits to count.
QCoro::Task<QString> _kindFor(QuickTarget target, QuickPick pick) {
    if (target.isDept) co_return QStringLiteral("procedure");
    if (!pick.patient) co_return QStringLiteral("exam");
    QCoro::Task<int> counting = MedStore::liveVisitCount(AppSession::clinicScope(), pick.patient->Id);
    const int visits = co_await counting;
    co_return visits > 0 ? QStringLiteral("followup") : QStringLiteral("exam");
}

QCoro::Task<MedAppt> bookPicked(QDateTime start, QuickTarget target, int slotMin, QuickPick pick) {
    QCoro::Task<QString> deciding = _kindFor(target, pick);
    const QString kind = co_await deciding;
    MedAppt appt;
    if (pick.patient) {
        appt.PatientId = pick.patient->Id;
        appt.PatientName = pick.patient->Name;
        appt.Phone = pick.patient->Phone;
    } else {
        // A pick without a record keeps the typed name and phone, and PatientId stays at its
        // default.
        appt.PatientName = pick.name;
        appt.Phone = pick.phone;
    }
    if (!target.isDept) {
        appt.DoctorUser = target.userName;
        appt.DoctorName = target.displayName;
    }
    // Set for a doctor too, so a doctor's booking also shows under the department target with the
    // same id.
    appt.DeptId = target.deptId;
    appt.StartAt = start;
    appt.DurationMin = slotMin;
    appt.Status = 0;
    appt.Kind = kind;
    QCoro::Task<> saving = MedStore::saveAppt(appt);
    // The follow-up starts only after the save has finished; if the save raises, it is never
    // reached.
    co_await saving;
    QCoro::Task<> following = after_save::followUp(QStringLiteral("Book.Sync"));
    co_await following;
    co_return appt;
}

// The context goes to the picker and is not touched afterwards, because its screen may be gone by
// the time the pick arrives.
QCoro::Task<std::optional<MedAppt>> bookAt(QWidget* context, QDateTime start, QuickTarget target, int slotMin,
                                           Picker picker) {
    const QString title = L::f(QStringLiteral("book.pickFor"), {format::hm(start), target.label()});
    QCoro::Task<std::optional<QuickPick>> picking = picker(context, title);
    std::optional<QuickPick> pick = co_await picking;
    // The booking is made even when the screen closed meanwhile: the user chose it.
    if (!pick) co_return std::nullopt;
    QCoro::Task<MedAppt> booking = bookPicked(start, target, slotMin, *pick);
    co_return co_await booking;
}

}  // namespace book_views
