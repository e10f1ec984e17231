// MainPage: today's figures, the quick home's figures, the clinic essentials with their freshness
// rule and the cash totals of the last days with their stored copy.
#include <exception>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "data/records/appt_rights.h"
#include "data/records/work_hours.h"
#include "data/store/med_store.h"
#include "data/store/results_inbox.h"
#include "net/api_client.h"
#include "session/sign_in.h"
#include "sync/catalogues/lab_store.h"
#include "sync/catalogues/pic_store.h"
#include "sync/failure_kind.h"
#include "sync/sync_service.h"
#include "ui/pages/main/main_page.h"
#include "ui/pages/main/main_quick.h"
#include "ui/pages/main/main_rules.h"
#include "ui/pages/quick/quick_book_page.h"
#include "ui/quick/quick_pay.h"
#include "ui/quick/told_results.h"

namespace {

// When this page last received the essentials of each owner. The sign-in keeps its own time; the
// page's requests count as well, so that opening screens in a row asks the server once.
QHash<QString, QDateTime>& mainEssentialsAt() {
    static QHash<QString, QDateTime> at;
    return at;
}

// Two clocks can each make the essentials fresh: the sign-in's, and this page's note for the
// current scope. A scope with no note is not fresh. The comparison is strict: with a limit of 20
// s, a reply received 12 s ago gives 12000 < 20000 and counts, while one exactly 20 s old does
// not.
bool mainEssentialsFresh(std::chrono::milliseconds fresh) {
    if (SignIn::essentialsFresh(fresh)) return true;
    const auto at = mainEssentialsAt().constFind(AppSession::scope());
    return at != mainEssentialsAt().constEnd() && at->msecsTo(Clock::nowUtc()) < fresh.count();
}

}  // namespace

// The notes live in a function static that every MainPage shares, so this clears them for all
// owners at once, not just for one page.
void MainPage::clearMemory() {
    mainEssentialsAt().clear();
}

QList<MedAppt> MainPage::_mine(const QList<MedAppt>& entries) const {
    return main_rules::mine(entries, AppSession::med(), AppSession::userName());
}

// Reads the appointments first, because the figures after them are derived from that list. The
// page can be destroyed during any co_await, so `self` is tested after each one before a member is
// written. Results go into a local first and reach the member only after that test.
QCoro::Task<> MainPage::_loadToday(bool withDue) {
    QPointer<MainPage> self(this);
    const QString scope = clinicScope();
    QCoro::Task<MedStore::DayList> reading = MedStore::apptsForDay(scope, format::today().date());
    const MedStore::DayList day = co_await reading;
    if (!self) co_return;
    // A day that could not be given becomes an empty list, so the next line and the status map
    // below are worked out from nothing instead of keeping the previous figures.
    today_ = day ? *day : QList<MedAppt>{};
    nextLine_ = main_rules::nextLine(main_rules::nextBooked(today_, Clock::now()));
    statusOf_ = main_rules::statusByPatient(today_);
    QCoro::Task<QList<InboxItem>> inbox = ResultsInbox::unseen();
    QList<InboxItem> unseen = co_await inbox;
    if (!self) co_return;
    unseen_ = std::move(unseen);

    const MedEssentials& med = AppSession::med();
    const bool clinical = main_rules::seesClinical(med);
    // Reset before the rule is asked, so a user who may not treat, or who has no further
    // appointment, does not keep the one found by an earlier load.
    myNext_.reset();
    if (clinical && med.canTreat) myNext_ = main_rules::myNext(_mine(today_));
    myNextPatient_.reset();
    if (myNext_) {
        QCoro::Task<std::optional<MedPatient>> getting = MedStore::get(*myNext_->PatientId);
        std::optional<MedPatient> patient = co_await getting;
        if (!self) co_return;
        // The lookup may find no patient. `myNext_` is then set while `myNextPatient_` stays
        // empty, so the two must be tested separately.
        myNextPatient_ = std::move(patient);
    }
    if (clinical && !AppSession::demo()) {
        QCoro::Task<QList<FollowUp>> following = MedStore::followUpsDue(scope);
        const QList<FollowUp> due = co_await following;
        if (!self) co_return;
        followDue_ = int(due.size());
        const QDate today = format::today().date();
        // Late is a subset of due: an entry dated today adds to `followDue_` but not here. Two
        // entries, one for yesterday and one for today, give 2 due and 1 late.
        followLate_ = int(std::count_if(due.begin(), due.end(),
                                        [&](const FollowUp& f) { return f.followUp.date() < today; }));
    }
    // Without `withDue` the amounts owed keep the values of the last full read, and the quick
    // home's figures are not read again either.
    if (!withDue) co_return;
    QCoro::Task<std::pair<double, int>> dues = MedStore::clinicDue(scope);
    const auto [total, count] = co_await dues;
    if (!self) co_return;
    dueText_ = format::n0(total);
    dueCount_ = count;
    dueLine_ =
        count != 0 ? L::n(QStringLiteral("med.tdDuePatients"), count) : L::t(QStringLiteral("med.tdDue"));
    QCoro::Task<QHash<QString, double>> owing = MedStore::owedByPatient(scope);
    QHash<QString, double> owed = co_await owing;
    if (!self) co_return;
    owed_ = std::move(owed);
    // This has to come after the dues: `_loadQuick` tests `dueCount_` to decide whether debtors
    // are worth reading.
    if (main_quick::on()) {
        QCoro::Task<> quick = _loadQuick(today_);
        co_await quick;
    }
}

// The list is taken by value because another load may replace `today_` while this one is
// suspended; every figure here then still comes from the same day list.
QCoro::Task<> MainPage::_loadQuick(QList<MedAppt> today) {
    QPointer<MainPage> self(this);
    const QString scope = clinicScope();
    // A copy, not a reference, since `_loadEssentials` may set new essentials during one of the
    // waits below and the later rules still use this one.
    const MedEssentials med = AppSession::med();
    QCoro::Task<WorkHours> hoursOf = WorkHours::forClinic(med.hours, scope, med.clinic.country);
    const WorkHours hours = co_await hoursOf;
    if (!self) co_return;
    firstFree_ = quick_book_page::firstFreeToday(hours, today);
    QCoro::Task<int> counting = MedStore::patientsCreatedSince(scope, format::today());
    const int created = co_await counting;
    if (!self) co_return;
    newToday_ = created;
    // Debtors are read only for a page wide enough at this moment, a user who may take payments
    // and a clinic where somebody owes. Otherwise the list is emptied, so debtors from an earlier
    // load do not linger.
    if (width() >= main_rules::deskFrom && quick_pay::quickCanPay(med) && dueCount_ > 0) {
        QCoro::Task<QList<MedDebtor>> reading = MedStore::debtors(scope);
        QList<MedDebtor> debtors = co_await reading;
        if (!self) co_return;
        // At most the first six in the order the store gives them; a shorter list is taken whole.
        debtors_ = debtors.mid(0, 6);
    } else {
        debtors_.clear();
    }
    referralsOpen_ = int(std::count_if(today.begin(), today.end(), [&](const MedAppt& a) {
        return appt_rights::isReferral(a, med) && a.Status < 3;
    }));
    QCoro::Task<QSet<QString>> readingTold = ToldResults::ofToday();
    QSet<QString> told = co_await readingTold;
    if (!self) co_return;
    told_ = std::move(told);
}

// Tries the server first and falls back to the stored copy only when the session still has no
// usable essentials. There is no test of `self` before the end because the steps work on the
// session and on shared stores, not on members; they finish even if the page closes.
QCoro::Task<> MainPage::_loadEssentials(std::chrono::milliseconds fresh) {
    QPointer<MainPage> self(this);
    const QString key = AppSession::scope() + QStringLiteral(":med-essentials");
    if (!AppSession::pendingReg() && !AppSession::demo()) {
        // Essentials that are not ok are asked for again however recent the last reply is.
        // Offline, this block is skipped and the stored copy below can still serve.
        if (!AppSession::offline() && (!AppSession::med().ok || !mainEssentialsFresh(fresh))) {
            // Kept to compare after the wait: if the account changed meanwhile, the reply belongs
            // to the previous owner and must not be set for the new one.
            const QString scope = AppSession::scope();
            std::exception_ptr failure;
            std::optional<Js> reply;
            try {
                QCoro::Task<Js> asking = ApiClient::essentials();
                reply = co_await asking;
            } catch (...) {
                failure = std::current_exception();
            }
            // Only a network failure switches the app to offline. Other failures end here, and the
            // session goes on with what it has or with the stored copy.
            if (failure && failureKindOf(failure) == FailureKind::Network) SyncService::wentOffline();
            if (reply && reply->b(QStringLiteral("ok")) && AppSession::scope() == scope) {
                try {
                    // The order matters: a reply that cannot be read throws before its time is
                    // noted, so the next call asks again. A failed write comes after both, so the
                    // essentials stay in use for this session.
                    AppSession::setMed(MedEssentials::fromJs(*reply));
                    mainEssentialsAt().insert(scope, Clock::nowUtc());
                    QCoro::Task<> storing = LocalStore::setJson(key, reply->raw());
                    co_await storing;
                } catch (...) {
                    // A reply the essentials cannot be read from leaves the stored copy in use.
                }
            }
        }
        // A copy restored here gets no note in `mainEssentialsAt`, so by itself it does not hold
        // back the next request to the server.
        if (!AppSession::med().ok) {
            try {
                QCoro::Task<std::optional<OJson>> reading = LocalStore::getJson(key);
                const std::optional<OJson> saved = co_await reading;
                if (saved && saved->is_object()) AppSession::setMed(MedEssentials::fromJs(Js(*saved)));
            } catch (...) {
                // A damaged copy is as good as none.
            }
        }
        PicStore::fromSettings();
        LabStore::fromSettings();
    }
    // Comes after the essentials are settled, so a settings change they brought is already in
    // place. It also runs for demo and pending registrations, which skip the block above.
    QCoro::Task<> repricing = MedStore::repriceIfSettingsChanged();
    co_await repricing;
    if (self) rebuild();
}

bool MainPage::_cashOn() const {
    return main_rules::cashOn();
}

// Empty until a stored copy or a reply has been read, even if payments are waiting. The held
// amount is added at each call and not written into `cash_`, so it cannot be added twice.
std::optional<CashDays> MainPage::shownCash() const {
    if (!cash_) return std::nullopt;
    return cash_->withHeld(cashHeld_.first, cashHeld_.second);
}

// Works in two stages: what the device knows is shown first, then the server is asked if the
// build, the connection and the one-minute limit allow it.
QCoro::Task<> MainPage::_loadCash() {
    QPointer<MainPage> self(this);
    if (!_cashOn() || AppSession::pendingReg() || AppSession::demo()) co_return;
    const QString key = CashDays::key();
    bool changed = false;
    if (!cash_) {
        QCoro::Task<std::optional<OJson>> reading = LocalStore::getJson(key);
        const std::optional<OJson> stored = co_await reading;
        if (!self) co_return;
        if (stored) cash_ = CashDays::fromJson(*stored);
        changed = true;
    }
    QCoro::Task<std::pair<double, int>> holding =
        MedStore::paysWaiting(AppSession::scope(), Clock::now().date());
    const std::pair<double, int> held = co_await holding;
    if (!self) co_return;
    // Payments that left the outbox are the server's now: its figure is asked at once, whatever the
    // minute between two asks, or they would be missing from both.
    if (held.second < cashHeld_.second) cashTriedAt_.reset();
    changed = changed || held != cashHeld_;
    // Replaced only after both comparisons above, which need the earlier figure. With 3 payments
    // held before and 1 now, 1 < 3 lifts the minute limit and the changed pair causes a rebuild.
    cashHeld_ = held;
    if (changed) rebuild();
    const QDateTime now = Clock::now();
    // Leaves before the attempt is noted, so a call made offline does not use up the minute. Build
    // 12 is the first that gets asked.
    if (AppSession::offline() || AppSession::med().serverBuild <= 11) co_return;
    if (cashTriedAt_ && cashTriedAt_->secsTo(now) < 60) co_return;
    // Noted before the request, so a failed or refused ask counts as well, and a second call made
    // during the wait does not send another. After 59 s a call still returns; at 60 s it asks.
    cashTriedAt_ = now;
    std::exception_ptr failure;
    try {
        QCoro::Task<Js> asking = ApiClient::cashDays();
        const Js reply = co_await asking;
        if (!reply.b(QStringLiteral("ok"))) co_return;
        // The same reduced copy is stored and then read back into `cash_`, so the page shows what
        // it would show from the stored copy. It is written before `self` is tested, so the reply
        // is kept even if the page has closed.
        const OJson copy = CashDays::entryOf(reply);
        QCoro::Task<> storing = LocalStore::setJson(key, copy);
        co_await storing;
        if (!self) co_return;
        cash_ = CashDays::fromJson(copy);
        rebuild();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && failureKindOf(failure) == FailureKind::Network) SyncService::wentOffline();
}
