/*
 * Lists the saved accounts as tiles and moves the application to the one picked, or to the login
 * page to add another. load() reads the accounts and the current scope into members, and fill()
 * builds the tiles from them, again after a language change. pick() and add() start coroutines;
 * while waiting_ is set the veil is up and taps, Escape and allowPop() are refused. The coroutines
 * that wait hold a QPointer to the page and test it before touching members again, since the page
 * may be deleted meanwhile.
 */
#include "ui/pages/accounts/account_switch_page.h"

#include <QEvent>
#include <QKeyEvent>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

#include "core/async/settled.h"
#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/log/uncaught.h"
#include "data/local/app_session.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/theme/c.h"
#include "session/creds.h"
#include "session/sign_in.h"
#include "sync/catalogues/pic_store.h"
#include "sync/sync_service.h"
#include "ui/nav/dialogs.h"
#include "ui/nav/nav.h"
#include "ui/pages/accounts/account_tile.h"
#include "ui/pages/accounts/busy_veil.h"
#include "ui/pages/pin/pin_page.h"
#include "ui/pages/sign_in/entry_nav.h"
#include "ui/pages/sign_in/login_page.h"
#include "ui/pages/start_page.h"
#include "ui/parts/clinic_header.h"
#include "ui/parts/hint_text.h"

namespace {
constexpr int kSwitchAddGlyph = 59390;  // person_add
}

AccountSwitchPage::AccountSwitchPage(bool showAll, QWidget* parent) : QWidget(parent), showAll_(showAll) {
    setObjectName(QStringLiteral("sw-page"));
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    outer_->setSpacing(0);
    buildHeader();

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer_->addWidget(scroll, 1);
    auto* page = new QWidget(scroll);
    auto* centre = new QHBoxLayout(page);
    centre->setContentsMargins(16, 16, 16, 16);
    auto* column = new QWidget(page);
    column->setMaximumWidth(560);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    centre->addWidget(column);
    list_ = new QVBoxLayout(column);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(10);
    hint_ = makeHint();
    list_->addWidget(hint_);
    tiles_ = new QWidget(column);
    auto* tileBox = new QVBoxLayout(tiles_);
    tileBox->setContentsMargins(0, 0, 0, 0);
    tileBox->setSpacing(10);
    list_->addWidget(tiles_);
    add_ = new Btn(L::t(QStringLiteral("sw.add")), BtnKind::ghost, column);
    add_->setObjectName(QStringLiteral("sw-add"));
    add_->setIcon(kSwitchAddGlyph);
    add_->setFullWidth(true);
    add_->setOnPressed([this] { add(); });
    list_->addWidget(add_);
    list_->addStretch(1);
    scroll->setWidget(page);

    veil_ = new BusyVeil(this);
    QPointer<AccountSwitchPage> self(this);
    // The lambda captures nothing and takes the page as a parameter: parameters are copied into
    // the coroutine frame, while captures would die with the lambda object at the end of this
    // statement. pick() and add() do the same.
    Uncaught::spawn([](QPointer<AccountSwitchPage> page) -> QCoro::Task<> {
        if (!page) co_return;
        QCoro::Task<> loading = page->load();
        co_await loading;
    }(self));
}

QWidget* AccountSwitchPage::makeHint() {
    auto* hint = new HintText(QStringLiteral("sw.hint"), [] { return T::reg(13, C::muted()); });
    hint->setObjectName(QStringLiteral("sw-hint"));
    return hint;
}

// The first call, from the constructor, relies on header_ being null and puts the header at the
// top. After a language change the new one takes the place of the old.
void AccountSwitchPage::buildHeader() {
    auto* header = new ClinicHeader(L::t(QStringLiteral("sw.title")), L::t(QStringLiteral("sw.sub")), {}, !showAll_);
    header->setObjectName(QStringLiteral("sw-header"));
    if (header_) {
        outer_->replaceWidget(header_, header);
        header_->deleteLater();
    } else {
        outer_->insertWidget(0, header);
    }
    header_ = header;
}

QCoro::Task<> AccountSwitchPage::load() {
    QPointer<AccountSwitchPage> self(this);
    QCoro::Task<QList<SavedCred>> listing = Accounts::all();
    const QList<SavedCred> accounts = co_await listing;
    if (!self) co_return;
    // Stays empty when all accounts are shown or no credential is saved; fill() then marks no tile
    // as current.
    QString scope;
    if (!showAll_) {
        QCoro::Task<std::optional<SavedCred>> reading = Creds::get();
        const std::optional<SavedCred> saved = co_await reading;
        if (!self) co_return;
        if (saved) scope = saved->scope();
    }
    // The avatars show the users' pictures once their clinics' stores are read.
    QSet<QString> slugs;
    for (const SavedCred& account : accounts) {
        // The slug is the part of the scope before the first colon: "north:7" and "north:9" both
        // give "north", whose pictures are then loaded once.
        const QString slug = account.scope().section(u':', 0, 0);
        if (slugs.contains(slug)) continue;
        slugs.insert(slug);
        // The slug is captured by value because the loop's own variable ends with this pass, and
        // the load is not awaited here.
        Crash::run([slug]() { return PicStore::load(slug); }, QStringLiteral("UserSwitch.Pictures"));
    }
    if (!entry_nav::shown(this)) co_return;
    // Both members are set together after the last wait, so a language change during loading finds
    // no accounts and leaves the list empty instead of showing tiles without the current one
    // marked.
    accounts_ = accounts;
    currentScope_ = scope;
    fill();
}

void AccountSwitchPage::fill() {
    auto* box = static_cast<QVBoxLayout*>(tiles_->layout());
    // takeAt gives up the layout item but leaves the tile a child of tiles_, so each has to be
    // disposed of separately.
    while (QLayoutItem* item = box->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    if (!accounts_) return;
    for (const SavedCred& account : *accounts_) {
        const bool current = !currentScope_.isEmpty() && account.scope() == currentScope_;
        // The current account's count is asked of SyncService; the others show the number kept in
        // their saved record.
        const long long pending = current ? SyncService::pendingCount() : account.pending;
        box->addWidget(new AccountTile(account, current, pending, [this, account] { pick(account); }, tiles_));
    }
}

void AccountSwitchPage::setWaiting(std::optional<QString> text) {
    waiting_ = std::move(text);
    // While waiting the button has an empty handler, in addition to the check in add().
    add_->setOnPressed(waiting_ ? std::function<void()>() : [this] { add(); });
    if (waiting_) {
        veil_->setText(*waiting_);
        veil_->cover();
        veil_->show();
    } else {
        veil_->hide();
    }
}

void AccountSwitchPage::pick(const SavedCred& account) {
    if (waiting_) return;
    QPointer<AccountSwitchPage> self(this);
    // The account is copied into the coroutine, because the reference belongs to a tile's handler
    // and fill() may replace that tile while the PIN is being asked.
    Uncaught::spawn([](QPointer<AccountSwitchPage> page, SavedCred chosen) -> QCoro::Task<> {
        if (!page) co_return;
        QCoro::Task<> picking = page->pickCore(std::move(chosen));
        co_await picking;
    }(self, account));
}

QCoro::Task<> AccountSwitchPage::pickCore(SavedCred account) {
    QPointer<AccountSwitchPage> self(this);
    if (!currentScope_.isEmpty() && account.scope() == currentScope_) {
        // Back to where the page was opened from, without any question.
        if (Nav* nav = entry_nav::of(this); nav && nav->top() == this) nav->pop();
        co_return;
    }
    QCoro::Task<bool> asking = PinPage::verifyFor(this, account);
    const bool proven = co_await asking;
    // waiting_ is not set until the PIN is proven, so another pick or add may have started during
    // the question; testing it again lets only one go on.
    if (!self || !proven || !entry_nav::shown(this) || waiting_) co_return;
    // Decides only which text the veil shows; the switch itself runs the same way in both cases.
    const bool uploading = AppSession::hasSession() && !AppSession::pendingReg() && !AppSession::demo() &&
                           !AppSession::offline() && SyncService::pendingCount() > 0;
    setWaiting(uploading ? L::t(QStringLiteral("sw.uploading"))
                         : L::f(QStringLiteral("sw.opening"), {account.shown()}));
    QCoro::Task<Settled<>> switching = settle(SignIn::switchTo(account));
    const Settled<> switched = co_await switching;
    // A failed switch is logged and the flow still goes on to the start page, so the user is not
    // left under the veil.
    if (!switched) Crash::log(switched.failure, QStringLiteral("UserSwitch.Pick"));
    if (!self) co_return;
    entry_nav::replaceAllFrom(this, new StartPage());
}

void AccountSwitchPage::add() {
    if (waiting_) return;
    QPointer<AccountSwitchPage> self(this);
    Uncaught::spawn([](QPointer<AccountSwitchPage> page) -> QCoro::Task<> {
        if (!page) co_return;
        QCoro::Task<> adding = page->addCore();
        co_await adding;
    }(self));
}

QCoro::Task<> AccountSwitchPage::addCore() {
    QPointer<AccountSwitchPage> self(this);
    // Set before the first wait, as there is no question to ask here, so a second tap is turned
    // away from the start.
    setWaiting(L::t(QStringLiteral("sw.leaving")));
    QCoro::Task<Settled<>> leaving = settle(SignIn::leave());
    const Settled<> left = co_await leaving;
    if (!left) Crash::log(left.failure, QStringLiteral("UserSwitch.Add"));
    if (!self) co_return;
    entry_nav::replaceAllFrom(this, new LoginPage(QString(), true, nullptr));
}

// Gives maybePop() its answer without asking the user: no way back from the list of all accounts,
// nor during a switch or a leave, which end by replacing the page.
QCoro::Task<bool> AccountSwitchPage::allowPop() {
    co_return !showAll_ && !waiting_;
}

void AccountSwitchPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        // Repeats the conditions of allowPop(), because Nav::pop() does not ask a guard. The key
        // is accepted even when refused, so it does not travel on to a parent.
        if (!showAll_ && !waiting_) {
            if (Nav* nav = entry_nav::of(this); nav && nav->top() == this) nav->pop();
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

void AccountSwitchPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The veil is in no layout, so it has to be fitted again by hand; a hidden one is fitted by
    // setWaiting() before it is shown.
    if (veil_->isVisible()) veil_->cover();
}

void AccountSwitchPage::changeEvent(QEvent* event) {
    // The header's texts and the button's caption are strings fetched when they were built, so
    // they have to be fetched again in the new language.
    if (event->type() == QEvent::LanguageChange) {
        buildHeader();
        QWidget* hint = makeHint();
        list_->replaceWidget(hint_, hint);
        // The old hint lives on until the event loop deletes it; without its name, a lookup of
        // "sw-hint" finds only the new one.
        hint_->setObjectName(QString());
        hint_->deleteLater();
        hint_ = hint;
        add_->setLabel(L::t(QStringLiteral("sw.add")));
        fill();
        if (waiting_) veil_->setText(*waiting_);
    }
    QWidget::changeEvent(event);
}
