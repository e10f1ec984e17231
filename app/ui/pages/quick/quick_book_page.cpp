/*
 * Books an appointment for a picked person: the page loads the targets, working hours and existing
 * entries, sorts the chosen target's entries into day and slot cells, and saves the slot that is
 * picked. Loading and booking are coroutines that may outlast the page, so they check a QPointer
 * after their waits before touching members. A successful booking closes the page with the
 * appointment as its result, which bookedOf reads back.
 */
#include "ui/pages/quick/quick_book_page.h"

#include <QSet>
#include <QTimer>
#include <algorithm>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/log/uncaught.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/store/med_store.h"
#include "ui/nav/dialogs.h"
#include "ui/nav/nav.h"
#include "ui/pages/patient_dash/patient_dash_page.h"
#include "ui/parts/after_save.h"
#include "ui/quick/quick_targets.h"

namespace {

constexpr int kBookScreenCap = 1200;

// Day and slot together, such as "2030-05-01|3", keep the same slot of two days apart.
QString bookCellKey(const QString& day, int slot) {
    return day + u'|' + QString::number(slot);
}

}  // namespace

namespace quick_book_page {

int _slotOfMinute(const WorkHours& hours, int minute) {
    // The closing minute is outside. With hours 540 to 1020 and slots of 30, minute 605 falls in
    // slot 2 and minute 1020 gives -1. The test on the slot length also prevents a division by
    // zero.
    if (hours.slot <= 0 || minute < hours.from || minute >= hours.to) return -1;
    return (minute - hours.from) / hours.slot;
}

bool _doctorsOwn(const MedEssentials& med, const QString& deptId) {
    if (deptId.isEmpty()) return true;
    // An entry without a department counts against the doctor. One in a department of kind 1, or
    // in a department the essentials do not know, does not.
    const std::optional<MedDeptItem> dept = med.dept(deptId);
    return dept && dept->kind != 1;
}

int _columnWidth(int screenWidth) {
    const bool wide = screenWidth >= 760;
    const int n = wide ? 7 : 4, extra = wide ? 0 : 22;
    // The space left after margins and gaps is shared by the columns, then held between 68 and
    // 150: a 300 px screen leaves at most 63 each, so the columns get 68.
    const int w =
        (std::min(screenWidth, kBookScreenCap) - 24 - QuickBookPage::kColumnGap * (n - 1) - extra) / n;
    return std::clamp(w, 68, 150);
}

std::optional<QDateTime> firstFreeToday(const WorkHours& hours, const QList<MedAppt>& appts) {
    const QDateTime now = Clock::now();
    if (!hours.works(now.date())) return std::nullopt;
    const MedEssentials& med = AppSession::med();
    QStringList doctors;
    // A signed-in doctor sees only his own free time; anyone else gets the earliest among all
    // doctors, or his own when none are listed.
    if (med.doctor.isDoctor) {
        doctors << AppSession::userName().toLower();
    } else {
        for (const MedDoctorItem& d : med.doctors) doctors << d.userName.toLower();
        if (doctors.isEmpty()) doctors << AppSession::userName().toLower();
    }
    const QList<QDateTime> daySlots = hours.slotsOf(now.date());
    std::optional<QDateTime> best;
    for (const QString& doctor : doctors) {
        QSet<int> taken;
        for (const MedAppt& a : appts) {
            if (a.Status == 5 || !_doctorsOwn(med, a.DeptId) || a.DoctorUser.toLower() != doctor) continue;
            // Only the time of day is read, not the date, so the caller must pass today's
            // appointments alone.
            const QTime t = a.StartAt.time();
            taken.insert(_slotOfMinute(hours, t.hour() * 60 + t.minute()));
        }
        for (int i = 0; i < daySlots.size(); ++i) {
            // A slot that starts exactly now still counts. The break keeps each doctor's first
            // free slot, which relies on slotsOf giving them in time order; with one doctor free
            // at 10:30 and another at 10:00, the result is 10:00.
            if (daySlots[i] < now) continue;
            if (taken.contains(hours.slotIndex(daySlots[i]))) continue;
            if (!best || daySlots[i] < *best) best = daySlots[i];
            break;
        }
    }
    return best;
}

}  // namespace quick_book_page

QuickBookPage::QuickBookPage(QuickPick pick, QWidget* parent) : PageFrame(parent), pick_(std::move(pick)) {
    setObjectName(QStringLiteral("quickBookPage"));
    // The first drawing comes before the data; _load draws again once it has ended.
    _redraw();
    Uncaught::spawn(_load());
}

std::optional<MedAppt> QuickBookPage::bookedOf(const QVariant& result) {
    // A page closed without a booking gives a result that holds no appointment, hence nothing.
    if (!result.canConvert<MedAppt>()) return std::nullopt;
    return result.value<MedAppt>();
}

std::optional<QuickTarget> QuickBookPage::_t() const {
    if (targets_.isEmpty()) return std::nullopt;
    // The clamp keeps an outdated choice inside the list.
    return targets_[std::clamp(chosen_, 0, int(targets_.size()) - 1)];
}

QCoro::Task<> QuickBookPage::_load() {
    QPointer<QuickBookPage> self(this);
    std::exception_ptr failure;
    try {
        targets_ = quick_ui::quickTargets();
        const QString patientId = pick_.patient ? pick_.patient->Id : QString();
        const MedEssentials med = AppSession::med();
        // One job of the database for all of it: each read of its own would cost the page a round
        // trip to the worker and back.
        QCoro::Task<QuickBookStart> reading = MedStore::quickBookStart(
            AppSession::clinicScope(), patientId, med.hours, med.clinic.country, Clock::now(), kDays);
        QuickBookStart start = co_await reading;
        if (!self) co_return;
        usual_ = start.usualDoctor;
        hours_ = start.hours;
        const QString me = AppSession::userName().toLower();
        int chosen = -1;
        // The usual doctor comes first, then the signed-in user, then the first target. usual_ is
        // compared as it comes, so it must already be in lower case.
        for (int i = 0; i < targets_.size() && chosen < 0 && !usual_.isEmpty(); ++i)
            if (!targets_[i].isDept && targets_[i].userName.toLower() == usual_) chosen = i;
        for (int i = 0; i < targets_.size() && chosen < 0; ++i)
            if (!targets_[i].isDept && targets_[i].userName.toLower() == me) chosen = i;
        chosen_ = std::max(chosen, 0);
        if (pick_.patient)
            kind_ =
                start.liveVisits + start.doneAppts == 0 ? QStringLiteral("exam") : QStringLiteral("followup");
        rangeStart_ = start.rangeStart;
        entries_ = std::move(start.entries);
        cells_.clear();
        // New entries make the cells outdated even when the chosen index stays the same, so the
        // cache is marked as dropped.
        cellsFor_ = kCellsDropped;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) Crash::log(failure, QStringLiteral("QuickBook.Load"));
    // Set after a failure too, which is logged rather than shown.
    loaded_ = true;
    _redraw();
    // The scroll waits one turn of the event loop, so that the new widgets can be laid out first.
    QTimer::singleShot(0, this, [self] {
        if (self) self->_scrollToNow();
    });
}

const QHash<QString, QList<BookEntry>>& QuickBookPage::_cells() {
    const std::optional<QuickTarget> t = _t();
    const int index = t ? std::clamp(chosen_, 0, int(targets_.size()) - 1) : -1;
    // The cells are kept per target, so repeated calls during one drawing sort the entries once.
    // The returned reference shows the new content after the next rebuild.
    if (cellsFor_ == index) return cells_;
    cells_.clear();
    cellsFor_ = index;
    if (!t || !hours_) return cells_;
    const MedEssentials& med = AppSession::med();
    const QString user = t->userName.toLower();
    for (const BookEntry& e : entries_) {
        const bool mine = t->isDept
                              ? e.DeptId == t->deptId
                              : e.DoctorUser.toLower() == user && quick_book_page::_doctorsOwn(med, e.DeptId);
        if (!mine) continue;
        const int slot = quick_book_page::_slotOfMinute(*hours_, e.minute);
        // Entries outside the working hours get no cell; several in one slot share a cell in the
        // order they were loaded.
        if (slot >= 0) cells_[bookCellKey(e.day, slot)] << e;
    }
    return cells_;
}

void QuickBookPage::_choose(int target) {
    if (target < 0 || target >= targets_.size() || target == chosen_) return;
    chosen_ = target;
    _redraw();
}

void QuickBookPage::_setKind(const QString& kind) {
    if (kind == kind_) return;
    kind_ = kind;
    _redraw();
}

QCoro::Task<> QuickBookPage::_book(QDateTime start) {
    QPointer<QuickBookPage> self(this);
    const std::optional<QuickTarget> t = _t();
    // booking_ is set before the first wait, so a second tap during a save does nothing.
    if (!t || !hours_ || booking_) co_return;
    booking_ = true;
    MedAppt a;
    if (pick_.patient) a.PatientId = pick_.patient->Id;
    a.PatientName = pick_.patient ? pick_.patient->Name : pick_.name;
    a.Phone = pick_.patient ? pick_.patient->Phone : pick_.phone;
    a.DoctorUser = t->isDept ? QString() : t->userName;
    a.DoctorName = t->isDept ? QString() : t->displayName;
    a.DeptId = t->deptId;
    a.StartAt = start;
    a.DurationMin = hours_->slot;
    // A department always books a "procedure", whatever kind is chosen.
    a.Kind = t->isDept ? QStringLiteral("procedure") : kind_;
    a.Status = 0;
    // co_await is not allowed inside a catch block, so the failure is kept and the alert is
    // awaited after it.
    std::exception_ptr failure;
    try {
        QCoro::Task<> saving = MedStore::saveAppt(a);
        co_await saving;
        QCoro::Task<> following = after_save::followUp(QStringLiteral("QuickBook.Sync"));
        co_await following;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    // Cleared before the alert, so the user can try again after a failure.
    booking_ = false;
    if (failure) {
        QCoro::Task<> telling = dialogs::alert(this, L::t(QStringLiteral("error")), Crash::describe(failure));
        co_await telling;
        co_return;
    }
    // Pops only while this page is on top; otherwise the pop would close another page.
    if (auto* nav = qobject_cast<Nav*>(parentWidget()); nav && nav->top() == this)
        nav->pop(QVariant::fromValue(a));
}

QCoro::Task<> QuickBookPage::_taken(QDateTime start, QList<BookEntry> appts) {
    QPointer<QuickBookPage> self(this);
    if (appts.isEmpty()) co_return;
    QStringList names;
    for (const BookEntry& e : appts) names << e.PatientName;
    // Only the first entry's patient can be opened, even when several share the slot.
    const std::optional<QString> patientId = appts.first().PatientId;
    QStringList labels;
    if (patientId) labels << L::t(QStringLiteral("med.apOpenFile"));
    labels << L::t(QStringLiteral("qk.bookAnyway"));
    QCoro::Task<std::optional<int>> asking = dialogs::actionSheet(
        this, L::f(QStringLiteral("qk.slotTaken"), {format::hm(start), names.join(QStringLiteral("، "))}),
        labels);
    const std::optional<int> picked = co_await asking;
    if (!self || !picked || *picked < 0) co_return;
    // The meaning of an index depends on the labels: with a patient file 0 opens it and 1 books,
    // without one 0 already books.
    if (patientId && *picked == 0) {
        QCoro::Task<QVariant> opening = dialogs::push(this, new PatientDashPage(*patientId));
        co_await opening;
        co_return;
    }
    QCoro::Task<> booking = _book(start);
    co_await booking;
}
