// AppointmentsPage: reading the day and the book, the refresh after syncs, the changes of day, view
// and week target, and booking from the page.
#include <QPointer>
#include <QTimer>

#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "sync/pull_counts.h"
#include "sync/sync_service.h"
#include "ui/fields/date_names.h"
#include "ui/pages/appointments/appointments_page.h"
#include "ui/pages/appointments/desk_rules.h"
#include "ui/pages/appointments/new_appt.h"
#include "ui/pages/book/book_views.h"
#include "ui/quick/quick_targets.h"
#include "ui/quick/undo_appt.h"

void AppointmentsPage::onSync() {
    // An explicit cycle raises its own notice when it ends; that one reloads.
    if (SyncService::syncing()) return;
    start([this] { return _load(); });
}

void AppointmentsPage::onPulled(const PullCounts& counts) {
    if (counts.appointments > 0) start([this] { return _load(); });
}

// Reads take a number before they wait, and a later call takes a higher one. If Monday's read is
// number 5 and Tuesday is picked as number 6, Monday's list is dropped even when it arrives last,
// and its book step with it.
QCoro::Task<> AppointmentsPage::_load() {
    QPointer<AppointmentsPage> self(this);
    const int gen = ++gen_;
    QCoro::Task<MedStore::DayList> reading = MedStore::apptsForDay(AppSession::clinicScope(), day_);
    MedStore::DayList list = co_await reading;
    // The page is tested before gen_, which is a member and must not be read once the page is
    // gone.
    if (!self || gen != gen_) co_return;
    // The store hands back the very same list while nothing changed: nothing to rebuild then.
    if (!loaded_ || list != appts_) {
        appts_ = std::move(list);
        loaded_ = true;
        ++dayApplied_;
        rebuild();
    }
    if (embedded_) co_return;
    // The book rebuilds the page again when it arrives, so the day's list shows without waiting
    // for it.
    QCoro::Task<> book = _loadBook(true);
    co_await book;
}

// Has its own number, apart from _load's, so that a change of view or target outdates a running
// book read without dropping the day's read.
QCoro::Task<> AppointmentsPage::_loadBook(bool withCounts) {
    QPointer<AppointmentsPage> self(this);
    const int gen = ++bookGen_;
    const QString scope = AppSession::clinicScope();
    std::optional<WorkHours> hours = hours_;
    if (!hours) {
        const MedEssentials& med = AppSession::med();
        QCoro::Task<WorkHours> readingHours = WorkHours::forClinic(med.hours, scope, med.clinic.country);
        hours = co_await readingHours;
        if (!self) co_return;
    }
    // Day, month and view are read after the wait for the hours, so a choice made meanwhile is
    // used.
    const QDate weekStart = book_views::weekStartOf(day_);
    // The counts must cover both the strip's week and the calendar's month, which may lie apart.
    // For 1 May in a week from 29 April, with May shown, the span runs from 29 April to 1 June;
    // with August shown it runs from 29 April to 1 September.
    const QDate monthStart(month_.year(), month_.month(), 1);
    const QDate nextMonth = monthStart.addMonths(1);
    const std::optional<QuickTarget> target = view_ == 1 ? _weekTarget() : std::nullopt;
    // Counts and week are asked together and applied together.
    QCoro::Task<QMap<QString, int>> counting =
        withCounts ? MedStore::apptCounts(scope, std::min(weekStart, monthStart),
                                          std::max(weekStart.addDays(7), nextMonth))
                   : []() -> QCoro::Task<QMap<QString, int>> { co_return {}; }();
    // A department target filters by department id, a doctor by user name. Without a target the
    // result is an empty list, which clears the week kept so far.
    QCoro::Task<QList<MedAppt>> week =
        target
            ? MedStore::apptsBetween(scope, weekStart, weekStart.addDays(7),
                                     target->isDept ? std::optional<QString>(target->deptId) : std::nullopt,
                                     target->isDept ? std::nullopt : std::optional<QString>(target->userName))
            : []() -> QCoro::Task<QList<MedAppt>> { co_return {}; }();
    QMap<QString, int> counts = co_await counting;
    QList<MedAppt> weekAppts = co_await week;
    if (!self || gen != bookGen_) co_return;
    hours_ = hours;
    // Without a count read the result is empty and must not replace the counts on screen.
    if (withCounts) counts_ = std::move(counts);
    weekAppts_ = std::move(weekAppts);
    // Cleared before the rebuild, which would otherwise draw the busy view again.
    weekLoading_ = false;
    rebuild();
    // _pickDay and _setView reset this flag. Reloads after a sync find it set and leave the scroll
    // position alone.
    if (scrolled_) co_return;
    scrolled_ = true;
    // After the next frame, once the new grid has its height.
    QTimer::singleShot(0, this, [self] {
        if (self) self->_toNow();
    });
}

// The chosen target, else a doctor's own, else the first. A chosen key that is no longer among the
// targets also falls back to the first.
std::optional<QuickTarget> AppointmentsPage::_weekTarget() const {
    const MedEssentials& med = AppSession::med();
    const QList<QuickTarget> targets = quick_ui::quickTargets(med, AppSession::userName());
    if (targets.isEmpty()) return std::nullopt;
    QString key = weekKey_;
    // Must equal the key targetKey makes for that doctor, or the search below misses and the first
    // target is used.
    if (key.isEmpty() && med.doctor.isDoctor) key = QStringLiteral("d:") + AppSession::userName().toLower();
    for (const QuickTarget& t : targets)
        if (book_views::targetKey(t) == key) return t;
    return targets.first();
}

// The appointment's own department wins over its doctor's. If neither is known the result is
// empty, which no set filter matches.
QString AppointmentsPage::_deptOf(const MedAppt& appt) const {
    if (!appt.DeptId.isEmpty()) return appt.DeptId;
    const std::optional<MedDoctorItem> doctor = AppSession::med().doctorOf(appt.DoctorUser);
    return doctor ? doctor->deptId : QString();
}

QList<MedAppt> AppointmentsPage::_shown() const {
    if (dept_.isEmpty()) return *appts_;
    QList<MedAppt> out;
    for (const MedAppt& a : *appts_)
        if (_deptOf(a) == dept_) out << a;
    return out;
}

// The rebuild shows the picked day in the strip at once, while appts_ still holds the previous
// list until _load brings the new one.
void AppointmentsPage::_pickDay(QDate day) {
    day_ = day;
    month_ = QDate(day.year(), day.month(), 1);
    rebuild();
    scrolled_ = false;
    start([this] { return _load(); });
}

// Counts do not depend on the view, so they are not read again.
void AppointmentsPage::_setView(int view) {
    view_ = view;
    weekLoading_ = view == 1;
    rebuild();
    scrolled_ = false;
    start([this] { return _loadBook(false); });
}

void AppointmentsPage::_pickWeekCol(const QuickTarget& target) {
    const QString key = book_views::targetKey(target);
    // A repeated pick would only show the busy view and read the same week. Unlike a view change,
    // a new target keeps the scroll position.
    if (key == weekKey_) return;
    weekKey_ = key;
    weekLoading_ = true;
    rebuild();
    start([this] { return _loadBook(false); });
}

// No read is needed: _shown filters the day's list already in memory.
void AppointmentsPage::_setDept(const QString& deptId) {
    dept_ = deptId;
    rebuild();
}

void AppointmentsPage::_setCol(const QString& key) {
    col_ = key;
    rebuild();
}

void AppointmentsPage::_setShowClosed(bool on) {
    showClosed_ = on;
    rebuild();
}

// Moves the calendar without moving the chosen day.
void AppointmentsPage::_moveMonth(int delta) {
    month_ = desk_rules::monthMoved(month_, delta);
    rebuild();
    start([this] { return _loadBook(true); });
}

QCoro::Task<> AppointmentsPage::_free(QDateTime time, QuickTarget target) {
    QPointer<AppointmentsPage> self(this);
    if (!hours_ || !AppSession::med().canBook()) co_return;
    QCoro::Task<std::optional<MedAppt>> booking =
        book_views::bookAt(this, time, target, hours_->slot,
                           [](QWidget* context, QString title) { return new_appt::pickWho(context, title); });
    const std::optional<MedAppt> made = co_await booking;
    // The day is reloaded even when no booking was made; the confirmation below needs one.
    if (!self) co_return;
    QCoro::Task<> loading = _load();
    co_await loading;
    if (!made || !self) co_return;
    const QString id = made->Id;
    quick_ui::showDone(this, L::t(QStringLiteral("qk.booked")),
                       format::joinDot({made->PatientName, dash::weekdayDayMonth(made->StartAt.date()),
                                        format::hm(made->StartAt), target.label()}),
                       [self, id] {
                           if (!self) return;
                           // start holds the job until it ends, so this coroutine's captures stay
                           // valid across its waits.
                           self->start([self, id]() -> QCoro::Task<> {
                               QCoro::Task<> undoing = quick_flows::undoAppt(id);
                               co_await undoing;
                               if (!self) co_return;
                               QCoro::Task<> reloading = self->_load();
                               co_await reloading;
                           });
                       });
}

QCoro::Task<> AppointmentsPage::_new(bool walkIn) {
    QPointer<AppointmentsPage> self(this);
    QCoro::Task<std::optional<MedAppt>> asking = new_appt::ask(this, walkIn, day_);
    const std::optional<MedAppt> made = co_await asking;
    if (!self) co_return;
    // The day must change before _load, which reads day_. A dismissed walk-in dialog leaves the
    // page on its day.
    if (made && walkIn && day_ != format::today().date()) {
        day_ = format::today().date();
        month_ = QDate(day_.year(), day_.month(), 1);
    }
    QCoro::Task<> loading = _load();
    co_await loading;
}
