// MainPage: the first appearance, the list load with its generation counter, the search that answers
// while the user types, the reactions to sync, onboarding and mode events, the approval poll,
// opening screens from the page and the explicit sync.
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <exception>
#include <utility>

#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "data/store/med_store.h"
#include "session/onboard.h"
#include "session/update_service.h"
#include "sync/sync_service.h"
#include "ui/nav/dialogs.h"
#include "ui/nav/nav.h"
#include "ui/pages/main/main_page.h"
#include "ui/pages/main/main_quick.h"
#include "ui/pages/start_page.h"
#include "ui/theme/theme_choice.h"

namespace {

// Compares ids in order, so 1, 2 and 2, 1 differ. Other changes to a patient are not seen here,
// which is why `_load` also compares the search key.
bool sameIds(const QList<MedPatient>& a, const QList<MedPatient>& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].Id != b[i].Id) return false;
    return true;
}

}  // namespace

// The steps run one after another, each needing the page to be still there. An exception from any
// awaited step ends the rest of the sequence and is logged at the bottom.
QCoro::Task<> MainPage::_appearing() {
    QPointer<MainPage> self(this);
    try {
        if (!AppSession::hasSession()) {
            if (Nav* nav = nav::appNav()) nav->replaceAll(new StartPage);
            co_return;
        }
        {
            // QCoro tasks start when they are created, so both reads are under way before the
            // first wait. The rebuild needs both results and comes after them.
            QCoro::Task<> theming = ThemeChoice::loadUser();
            QCoro::Task<> moding = main_quick::load();
            co_await theming;
            co_await moding;
            if (!self) co_return;
            rebuild();
        }
        QCoro::Task<> loading = _load();
        co_await loading;
        if (!self) co_return;
        // Asked after the local list is on screen, so a slow server does not hold up the first
        // view.
        QCoro::Task<> essentials = _loadEssentials(std::chrono::seconds(20));
        co_await essentials;
        if (!self) co_return;
        // Started without being awaited: the alerts below do not wait for the cash figures.
        start([this]() { return _loadCash(); }, QStringLiteral("MainPage.Cash"));
        Crash::run([]() { return UpdateService::checkOnce(); }, QStringLiteral("MainPage.Update"));
        _startPendingPoll();
        if (const std::optional<QString> setAside = LocalStore::takeSetAsideFile()) {
            QCoro::Task<> telling = dialogs::alert(this, L::t(QStringLiteral("warn")),
                                                   L::f(QStringLiteral("med.dbRecovered"), {*setAside}));
            // Waited for before the approval message, so the two alerts appear one after the
            // other.
            co_await telling;
            if (!self) co_return;
        }
        QCoro::Task<> congratulating = _congratulateIfApproved();
        co_await congratulating;
    } catch (...) {
        Crash::log(std::current_exception(), QStringLiteral("MainPage.OnAppearing"));
    }
}

// Reads the list, and by default today's figures, then shows them in one go. Each call takes a new
// generation, and a call that finds a newer one after a wait drops its result. If this call holds
// 4 and typing has raised `gen_` to 5, the older answer does not overwrite the newer list.
QCoro::Task<> MainPage::_load(bool withToday, bool top, std::optional<Shown> shown) {
    QPointer<MainPage> self(this);
    const int gen = ++gen_;
    // The owner at the start; a failure is judged against it further down.
    const QString owner = LocalStore::owner();
    QList<MedPatient> list;
    std::exception_ptr failure;
    try {
        QCoro::Task<QList<MedPatient>> searching = MedStore::search(clinicScope(), search_->text());
        list = co_await searching;
        if (!self || gen_ != gen) co_return;
        if (withToday) {
            QCoro::Task<> today = _loadToday();
            co_await today;
        }
        if (!self || gen_ != gen) co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A failure after signing out or switching accounts concerns data nobody is looking at, so
        // it ends quietly. With the same owner it goes on to the caller.
        if (_left(owner)) co_return;
        std::rethrow_exception(failure);
    }
    // The list on screen was built from the same index and holds the same patients in the same
    // order, so replacing it would only redraw it and move the scroll position.
    if (shown && shown->indexKey == MedStore::searchKey() && sameIds(shown->patients, list)) co_return;
    if (top) scrollToTop();
    patients_ = std::move(list);
    listReady_ = true;
    // New figures for today touch the whole page; a search alone redraws just the list.
    if (withToday) {
        ++todayGen_;
        rebuild();
    } else {
        showList();
    }
    // The search index is warmed only on loads that leave the scroll position alone. The scope is
    // captured by value, so the task does not need the page.
    if (!top)
        Crash::run([scope = clinicScope()]() { return MedStore::warmSearch(scope); },
                   QStringLiteral("MainPage.Warm"));
}

void MainPage::scrollToTop() {
    if (scroll_->verticalScrollBar()->value() != 0) scroll_->verticalScrollBar()->setValue(0);
}

// True once the session has ended or the local store belongs to somebody other than the given
// owner; waiting work uses it to stop.
bool MainPage::_left(const QString& owner) const {
    return !AppSession::hasSession() || LocalStore::owner() != owner;
}

// Climbs the parents with `page` one step behind `w`. When `w` is the Nav, `page` is the widget
// directly under it, and that is what is compared with the top of the stack. A page outside any
// Nav counts as visible.
bool MainPage::_visible() const {
    const QWidget* page = this;
    for (const QWidget* w = parentWidget(); w; page = w, w = w->parentWidget())
        if (const auto* nav = qobject_cast<const Nav*>(w)) return nav->top() == page;
    return true;
}

// Answers at once when the store can do so without waiting, and restarts the timer at every
// keystroke, so it fires only after a pause in typing.
void MainPage::_searchChanged() {
    searchTimer_->stop();
    const QString key = MedStore::searchKey();
    const std::optional<QList<MedPatient>> answer = MedStore::searchNow(clinicScope(), search_->text());
    if (answer) {
        // Makes loads already under way outdated, so that their answer to an earlier text does not
        // replace this one.
        ++gen_;
        scrollToTop();
        patients_ = *answer;
        listReady_ = true;
        showList();
        // Pairs the list with the key read before the search, the form `_load` takes as `shown` to
        // recognise an unchanged result.
        searchShown_ = Shown{*answer, key};
    } else {
        searchShown_.reset();
    }
    searchTimer_->start();
}

void MainPage::_searchFocused() {
    showList();
}

// Chooses the smallest reload that covers the pull: patients need the list and everything else,
// visits or appointments need today with the dues, other records only today. A pull with 0
// patients and 2 visits therefore leaves the list alone. A hidden page does nothing.
void MainPage::_onPulled(const PullCounts& counts) {
    if (!_visible() || !AppSession::hasSession()) return;
    if (counts.patients >= 1) {
        start([this]() { return _load(); }, QStringLiteral("MainPage.Pulled"));
        return;
    }
    const bool withDue = counts.visits >= 1 || counts.appointments >= 1;
    QPointer<MainPage> self(this);
    start(
        [this, self, withDue]() -> QCoro::Task<> {
            QCoro::Task<> today = _loadToday(withDue);
            co_await today;
            if (self) rebuild();
        },
        QStringLiteral("MainPage.Pulled"));
}

void MainPage::_onSync() {
    const bool running = SyncService::syncing();
    // Must be worked out before `wasSyncing_` is overwritten: only the step from running to not
    // running counts as an end.
    const bool ended = wasSyncing_ && !running;
    wasSyncing_ = running;
    rebuildBand();
    if (ended && _visible()) start([this]() { return _load(); }, QStringLiteral("MainPage.SyncEnded"));
    // A payment queued or sent changes the outbox: the day's takings follow it.
    const qint64 pending = SyncService::pendingCount();
    // The exchange compares with the count last seen and remembers the new one in the same step;
    // it is not reached when a sync has just ended. Unlike the list, the cash follows on a hidden
    // page too.
    if (ended || pending != std::exchange(pendingSeen_, pending))
        start([this]() { return _loadCash(); }, QStringLiteral("MainPage.Cash"));
}

// The first rebuild switches the layout with the figures at hand. The load then fetches those of
// the new mode, as `_loadToday` reads the quick figures only while it is on.
void MainPage::_onQuickChanged() {
    rebuild();
    if (_visible()) start([this]() { return _load(); }, QStringLiteral("MainPage.QuickChanged"));
}

void MainPage::_onOnboardChanged() {
    QPointer<MainPage> self(this);
    // Raised before the task starts and lowered by the destructor of `done`, which runs on every
    // way out of the coroutine, exceptions included. A new early return needs no extra step.
    ++busy_;
    Crash::run(
        [this, self]() -> QCoro::Task<> {
            struct Done {
                QPointer<MainPage> page;
                ~Done() {
                    if (page) --page->busy_;
                }
            } done{self};
            if (!self) co_return;
            // With a limit of 0 ms the page's own note does not count as fresh, since no elapsed
            // time is below zero.
            QCoro::Task<> essentials = _loadEssentials(std::chrono::milliseconds(0));
            co_await essentials;
            if (!self) co_return;
            QCoro::Task<> loading = _load();
            co_await loading;
            if (!self) co_return;
            _startPendingPoll();
            QCoro::Task<> congratulating = _congratulateIfApproved();
            co_await congratulating;
        },
        QStringLiteral("MainPage.OnboardChanged"));
}

QCoro::Task<> MainPage::_congratulateIfApproved() {
    if (!Onboard::approvedNow() || !AppSession::hasSession() || AppSession::pendingReg()) co_return;
    // Cleared before the alert is shown: `_appearing` and `_onOnboardChanged` both come here, and
    // the second must not repeat the message while the first is still open.
    Onboard::setApprovedNow(false);
    QCoro::Task<> telling = dialogs::alert(this, L::t(QStringLiteral("reg.approvedTitle")),
                                           L::t(QStringLiteral("reg.approvedMsg")));
    co_await telling;
}

// Keeps one timer while the registration is pending and none otherwise, so it can be called again
// after any change of state.
void MainPage::_startPendingPoll() {
    if (!AppSession::pendingReg()) {
        delete pollTimer_;
        pollTimer_ = nullptr;
        return;
    }
    if (pollTimer_) return;
    pollTimer_ = new QTimer(this);
    pollTimer_->setInterval(120 * 1000);
    connect(pollTimer_, &QTimer::timeout, this, [this] {
        if (!AppSession::pendingReg()) {
            // This runs inside the timer's own signal, so the timer is deleted later and not under
            // its own feet. The null pointer lets `_startPendingPoll` make a new one.
            pollTimer_->deleteLater();
            pollTimer_ = nullptr;
            return;
        }
        Crash::run(
            []() -> QCoro::Task<> {
                QCoro::Task<std::optional<QString>> checking = Onboard::check();
                co_await checking;
            },
            QStringLiteral("MainPage.PendingPoll"));
    });
    pollTimer_->start();
}

// Shows a screen, waits for it to finish and then refreshes what it may have changed: the pending
// count, the list with today, the essentials and the cash.
QCoro::Task<> MainPage::_open(QWidget* screen) {
    QPointer<MainPage> self(this);
    const QString owner = LocalStore::owner();
    QCoro::Task<QVariant> pushing = dialogs::push(this, screen);
    co_await pushing;
    // The screen may have signed the user out or switched accounts; this page's data then belongs
    // to the wrong owner and is not refreshed.
    if (!self || _left(owner)) co_return;
    std::exception_ptr failure;
    try {
        QCoro::Task<> counting = SyncService::refreshPending();
        co_await counting;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        if (_left(owner)) co_return;
        std::rethrow_exception(failure);
    }
    QCoro::Task<> loading = _load();
    co_await loading;
    if (!self || _left(owner)) co_return;
    try {
        // A shorter limit than at first appearance. Essentials received 12 s ago pass the 20 s
        // there but are asked for again here, as the screen may have changed settings.
        QCoro::Task<> essentials = _loadEssentials(std::chrono::seconds(5));
        co_await essentials;
        if (!self) co_return;
        start([this]() { return _loadCash(); }, QStringLiteral("MainPage.Cash"));
    } catch (...) {
        // The essentials and cash steps end the refresh silently.
    }
}

QCoro::Task<> MainPage::_syncNow() {
    QPointer<MainPage> self(this);
    QCoro::Task<SyncService::Outcome> syncing = SyncService::trySync();
    const SyncService::Outcome outcome = co_await syncing;
    if (!self) co_return;
    QCoro::Task<> loading = _load();
    co_await loading;
    if (!self) co_return;
    // `_load` can return early when a newer load has overtaken it; this rebuild still brings the
    // page up to date with the sync.
    rebuild();
    // The second part of the outcome is a text for the user; blank or only spaces means there is
    // nothing to tell. It comes last, so the list behind the alert is already current.
    if (!outcome.second.trimmed().isEmpty()) {
        QCoro::Task<> telling = dialogs::alert(this, L::t(QStringLiteral("med.sync")), outcome.second);
        co_await telling;
    }
}
