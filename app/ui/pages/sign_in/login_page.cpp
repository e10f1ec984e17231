/*
 * Builds the sign-in page and keeps its widgets in step with fields for busy, error, connection
 * and stores. Actions that wait run as coroutines through spawn(); they change the fields, and
 * refresh() redraws from them, while applyTexts() sets the fixed wording. The first showing runs
 * the start steps, which normally end in loadStores(). Its reply fills all_, the search text
 * narrows that to shown_, and the picker offers the result; when the request fails, a remembered
 * store may stand in for an offline sign-in. Coroutines can outlast the page, so they test a
 * guarded pointer after waiting.
 */
#include "ui/pages/sign_in/login_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QNetworkInformation>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "build_info.h"
#include "core/async/settled.h"
#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/log/uncaught.h"
#include "data/local/app_session.h"
#include "net/api_client.h"
#include "net/net_state.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/busy_ring.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/picker.h"
#include "nuv_ui/theme/brand_mark.h"
#include "nuv_ui/theme/c.h"
#include "session/creds.h"
#include "session/update_service.h"
#include "ui/pages/repair/data_repair_dialog.h"
#include "ui/pages/sign_in/entry_nav.h"
#include "ui/pages/sign_in/login_parts.h"
#include "ui/pages/sign_in/login_texts.h"
#include "ui/pages/sign_in/shade_box.h"
#include "ui/pages/start_page.h"
#include "ui/parts/back_icon.h"
#include "ui/parts/page_parts.h"

namespace {

constexpr int kLoginSearchGlyph = 59574;  // search
constexpr int kLoginReloadGlyph = 58837;  // refresh
constexpr int kLoginCloseGlyph = 58829;   // close
// Seconds allowed for the store list. With something remembered, offline sign-in can take over
// after 8; a fresh device has no such way out and waits up to 30.
constexpr int kLoginStoresRemembered = 8;
constexpr int kLoginStoresFresh = 30;

// The key becomes the object name only, not a text key. The label starts empty and gets its
// wording in applyTexts().
KitText* loginLabel(QWidget* parent, const QString& key) {
    auto* label = new KitText(
        QString(), [] { return T::semi(13, C::muted()); }, parent);
    label->setObjectName(key);
    return label;
}

// Each language is named in itself, so the button reads the same whatever language is active. A
// code other than "en" or "fr" falls to Arabic.
QString loginLangName(const QString& code) {
    if (code == QLatin1String("en")) return QStringLiteral("English");
    if (code == QLatin1String("fr")) return QStringLiteral("Français");
    return QStringLiteral("العربية");
}

}  // namespace

// The message and the error are only stored here; the first showing uses them. The widgets must be
// built before applyTexts() and refresh() run at the end, as both use them without null checks.
LoginPage::LoginPage(QString message, bool fromSwitch, std::exception_ptr error, QWidget* parent)
    : QWidget(parent), message_(std::move(message)), fromSwitch_(fromSwitch), startError_(std::move(error)) {
    setObjectName(QStringLiteral("login-page"));
    // No session stays open while the sign-in page is shown.
    AppSession::clear();

    QScrollArea* scroll = page_parts::fillingScroll(this);
    auto* page = new QWidget(scroll);
    auto* centre = new QHBoxLayout(page);
    centre->setContentsMargins(16, 16, 16, 16);
    auto* column = new QWidget(page);
    // A wider page leaves the column in the middle: on 1000 pixels, 280 stay free on each side, 16
    // of them margin.
    column->setMaximumWidth(440);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    centre->addWidget(column);
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(14);
    buildTopRow(col);
    col->addWidget(new BrandMark(72, column), 0, Qt::AlignHCenter);
    product_ = new KitText(
        L::appName(), [] { return T::bold(22); }, column);
    product_->setLtr(true);
    product_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    col->addWidget(product_);
    buildSignInCard(col);
    buildConnectionCard(col);
    versionText_ = new KitText(
        QString(), [] { return T::reg(11, C::muted()); }, column);
    versionText_->setObjectName(QStringLiteral("login-version"));
    versionText_->setLtr(true);
    versionText_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    col->addWidget(versionText_);
    col->addStretch(1);
    scroll->setWidget(page);

    url_->setText(ApiClient::localUrl());
    version_ =
        login_texts::versionLine(QString::fromLatin1(buildinfo::version),
                                 QString::fromLatin1(buildinfo::build), login_texts::currentDeviceLine());

    // Qt gives null here when no network backend has been loaded; the page then works without
    // connectivity signals, and the badge follows server answers alone.
    if (QNetworkInformation* info = QNetworkInformation::instance()) {
        connect(info, &QNetworkInformation::reachabilityChanged, this,
                [this](QNetworkInformation::Reachability reach) {
                    // Unknown says nothing either way and is dropped. Local, Site and Online count
                    // as connected; only Disconnected counts as offline.
                    if (reach == QNetworkInformation::Reachability::Unknown) return;
                    connectivityChanged(reach != QNetworkInformation::Reachability::Disconnected);
                });
    }
    applyTexts();
    refresh();
}

LoginPage::~LoginPage() {
    // The child widgets still exist at this point, since QWidget's destructor deletes them
    // afterwards. This empties the field on ways out that involve no sign-in, such as back().
    pass_->clear();
}

// These buttons get their actions once and refresh() does not take them away, so leaving, changing
// language and closing stay possible during a long request.
void LoginPage::buildTopRow(QVBoxLayout* col) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    back_ = new Btn(QString(), BtnKind::ghost);
    back_->setObjectName(QStringLiteral("login-back"));
    back_->setOnPressed([this] { spawn([](LoginPage* p) { return p->back(); }); });
    row->addWidget(back_);
    row->addStretch(1);
    badge_ = new NetBadge;
    row->addWidget(badge_, 0, Qt::AlignVCenter);
    langBtn_ = new Btn(QString(), BtnKind::ghost);
    langBtn_->setObjectName(QStringLiteral("login-lang"));
    langBtn_->setOnPressed([this] { spawn([](LoginPage* p) { return p->lang(); }); });
    row->addWidget(langBtn_);
    close_ = new DangerRound(kLoginCloseGlyph, [this] { spawn([](LoginPage* p) { return p->closeApp(); }); });
    close_->setObjectName(QStringLiteral("login-close"));
    row->addWidget(close_, 0, Qt::AlignVCenter);
    // The row has no parent until now; adding it to the column's layout gives its widgets their
    // parent, which will delete them.
    col->addLayout(row);
}

// The sign-in, offline, switch, repair and reload buttons get no action here: refresh() sets and
// removes those according to busy_.
void LoginPage::buildSignInCard(QVBoxLayout* col) {
    auto* body = new QWidget;
    auto* box = new QVBoxLayout(body);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(8);
    title_ = new KitText(
        QString(), [] { return T::bold(19); }, body);
    title_->setObjectName(QStringLiteral("login-title"));
    hint_ = new KitText(
        QString(), [] { return T::reg(13, C::muted()); }, body);
    box->addWidget(title_);
    box->addWidget(hint_);
    box->addSpacing(4);

    storeLabel_ = loginLabel(body, QStringLiteral("login-store-label"));
    box->addWidget(storeLabel_);
    ShadeBoxOptions searchLook;
    searchLook.icon = kLoginSearchGlyph;
    searchLook.noSuggestions = true;
    search_ = new ShadeBox(searchLook, body);
    search_->setObjectName(QStringLiteral("login-store-search"));
    // Typing narrows the list, and refresh() then renews the picker if needed. Since refresh()
    // uses widgets created further down, the search text must not be changed before building is
    // finished.
    connect(search_->edit(), &QLineEdit::textChanged, this, [this] {
        bindStores();
        refresh();
    });
    box->addWidget(search_);
    pickerRow_ = new QHBoxLayout;
    pickerRow_->setSpacing(8);
    reload_ = new SoftRound(kLoginReloadGlyph, 40, body);
    reload_->setObjectName(QStringLiteral("login-reload"));
    pickerRow_->addWidget(reload_, 0, Qt::AlignVCenter);
    box->addLayout(pickerRow_);
    // Needs the row with the reload button in place, because the picker is inserted in front of
    // it.
    rebuildPicker();

    userLabel_ = loginLabel(body, QStringLiteral("login-user-label"));
    box->addWidget(userLabel_);
    ShadeBoxOptions userLook;
    userLook.noSuggestions = true;
    user_ = new ShadeBox(userLook, body);
    user_->setObjectName(QStringLiteral("login-user"));
    // The password box does not exist yet; the lambda reads pass_ when the key is pressed, by
    // which time it does.
    connect(user_->edit(), &QLineEdit::returnPressed, this, [this] { pass_->edit()->setFocus(); });
    box->addWidget(user_);
    passLabel_ = loginLabel(body, QStringLiteral("login-pass-label"));
    box->addWidget(passLabel_);
    ShadeBoxOptions passLook;
    passLook.secret = true;
    passLook.revealToggle = true;
    passLook.ltr = true;
    pass_ = new ShadeBox(passLook, body);
    pass_->setObjectName(QStringLiteral("login-pass"));
    if (pass_->revealButton()) pass_->revealButton()->setObjectName(QStringLiteral("login-pass-show"));
    connect(pass_->edit(), &QLineEdit::returnPressed, this, [this] {
        // The Return key does not go through the button, so refresh() cannot switch it off and
        // busy_ is tested here.
        if (!busy_) spawn([](LoginPage* p) { return p->login(); });
    });
    box->addWidget(pass_);

    errorLine_ = new KitText(QString(), [] { return T::reg(13, C::danger()); });
    errorLine_->setObjectName(QStringLiteral("login-error"));
    CoatCardOptions errLook;
    errLook.padding = QMargins(12, 10, 12, 10);
    errLook.radius = 12;
    errLook.shadow = false;
    errLook.fill = C::dangerSoft();
    errLook.border = C::dangerSoft();
    errorBox_ = new CoatCard(errorLine_, errLook, {}, body);
    errorBox_->setObjectName(QStringLiteral("login-error-box"));
    box->addWidget(errorBox_);

    signIn_ = new Btn(QString(), BtnKind::primary, body);
    signIn_->setObjectName(QStringLiteral("login-btn"));
    signIn_->setFullWidth(true);
    signIn_->setHeight(46);
    box->addWidget(signIn_);
    offline_ = new Btn(QString(), BtnKind::ghost, body);
    offline_->setObjectName(QStringLiteral("login-offline"));
    switchUsers_ = new Btn(QString(), BtnKind::ghost, body);
    switchUsers_->setObjectName(QStringLiteral("login-switch"));
    repair_ = new Btn(QString(), BtnKind::ghost, body);
    repair_->setObjectName(QStringLiteral("login-repair"));
    for (Btn* b : {offline_, switchUsers_, repair_}) {
        b->setFullWidth(true);
        box->addWidget(b);
    }
    spinner_ = new BusyRing(22, body);
    spinner_->setObjectName(QStringLiteral("login-busy"));
    box->addWidget(spinner_, 0, Qt::AlignHCenter);

    auto* card = new CoatCard(body, {});
    card->setObjectName(QStringLiteral("login-card"));
    col->addWidget(card);
}

// Visibility is nested: the address field lies in localBody_, which lies in connBody_, so it
// appears only with the section open and local mode active.
void LoginPage::buildConnectionCard(QVBoxLayout* col) {
    auto* body = new QWidget;
    auto* box = new QVBoxLayout(body);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(8);
    connText_ = new KitText(QString(), [] { return T::semi(13, C::accent()); });
    connLine_ = new CoatCard(
        connText_,
        [] {
            // With no fill, border or shadow the card looks like plain text, yet it still takes
            // the tap that opens the section.
            CoatCardOptions o;
            o.padding = QMargins(4, 6, 4, 6);
            o.shadow = false;
            o.borderWidth = 0;
            o.fill = Qt::transparent;
            o.border = Qt::transparent;
            return o;
        }(),
        [this] {
            connOpen_ = !connOpen_;
            refresh();
        },
        body);
    connLine_->setObjectName(QStringLiteral("login-conn"));
    box->addWidget(connLine_);

    connBody_ = new QWidget(body);
    auto* conn = new QVBoxLayout(connBody_);
    conn->setContentsMargins(0, 0, 0, 0);
    conn->setSpacing(8);
    serverLabel_ = loginLabel(connBody_, QStringLiteral("login-server-label"));
    conn->addWidget(serverLabel_);
    auto* modes = new QHBoxLayout;
    modes->setSpacing(8);
    modeCloud_ = new Btn(QString(), BtnKind::ghost, connBody_);
    modeCloud_->setObjectName(QStringLiteral("login-mode-cloud"));
    // Both mode buttons keep their actions at all times; pressing the current mode does nothing,
    // as switchMode() compares first.
    modeCloud_->setOnPressed(
        [this] { spawn([](LoginPage* p) { return p->switchMode(QStringLiteral("cloud")); }); });
    modeLocal_ = new Btn(QString(), BtnKind::ghost, connBody_);
    modeLocal_->setObjectName(QStringLiteral("login-mode-local"));
    modeLocal_->setOnPressed(
        [this] { spawn([](LoginPage* p) { return p->switchMode(QStringLiteral("local")); }); });
    for (Btn* b : {modeCloud_, modeLocal_}) {
        b->setFullWidth(true);
        modes->addWidget(b, 1);
    }
    conn->addLayout(modes);
    localBody_ = new QWidget(connBody_);
    auto* local = new QVBoxLayout(localBody_);
    local->setContentsMargins(0, 0, 0, 0);
    local->setSpacing(8);
    urlLabel_ = loginLabel(localBody_, QStringLiteral("login-url-label"));
    local->addWidget(urlLabel_);
    ShadeBoxOptions urlLook;
    urlLook.ltr = true;
    urlLook.noSuggestions = true;
    urlLook.placeholder = QStringLiteral("http://192.168.1.20:8080");
    url_ = new ShadeBox(urlLook, localBody_);
    url_->setObjectName(QStringLiteral("login-url"));
    // The hint is added to those already set on the field; assigning it alone would drop them.
    url_->edit()->setInputMethodHints(url_->edit()->inputMethodHints() | Qt::ImhUrlCharactersOnly);
    connect(url_->edit(), &QLineEdit::returnPressed, this,
            [this] { spawn([](LoginPage* p) { return p->saveUrl(); }); });
    local->addWidget(url_);
    saveUrl_ = new Btn(QString(), BtnKind::primary, localBody_);
    saveUrl_->setObjectName(QStringLiteral("login-save-url"));
    saveUrl_->setFullWidth(true);
    saveUrl_->setOnPressed([this] { spawn([](LoginPage* p) { return p->saveUrl(); }); });
    local->addWidget(saveUrl_);
    localHint_ = new KitText(
        QString(), [] { return T::reg(12, C::muted()); }, localBody_);
    localHint_->setObjectName(QStringLiteral("login-local-hint"));
    local->addWidget(localHint_);
    conn->addWidget(localBody_);
    box->addWidget(connBody_);

    CoatCardOptions look;
    look.padding = QMargins(14, 8, 14, 8);
    auto* card = new CoatCard(body, look);
    card->setObjectName(QStringLiteral("login-conn-card"));
    col->addWidget(card);
}

// Makes a new drop-down when names, chosen index or language differ from the last one. Names A and
// B with B chosen in English give "A", a line break, then "B|1|en"; choosing A gives index 0 and
// so a new picker.
void LoginPage::rebuildPicker() {
    QStringList names;
    int index = -1;
    for (int i = 0; i < shown_.size(); ++i) {
        names << shown_.at(i).name;
        // Matched by slug, as names may repeat. Without a match the index stays -1, meaning
        // nothing chosen.
        if (selected_ && shown_.at(i).slug == selected_->slug) index = i;
    }
    // The drop-down starts afresh only when what it offers changed, so an open list stays open.
    const QString identity = names.join(u'\n') + u'|' + QString::number(index) + u'|' + L::lang();
    if (picker_ && identity == pickerFor_) return;
    pickerFor_ = identity;
    auto* next = new Picker(
        names, index,
        [this](int i) {
            // The index is resolved against shown_ at the moment of choice, so the picker holds
            // names only; the range test covers a list that has since become shorter. The
            // refresh() that follows replaces this very picker while its callback is still
            // running.
            selected_ = i >= 0 && i < shown_.size() ? std::optional<LoginStore>(shown_.at(i)) : std::nullopt;
            refresh();
        },
        !shown_.isEmpty(), L::t(QStringLiteral("login.storePick")));
    next->setObjectName(QStringLiteral("login-store-picker"));
    if (picker_) {
        pickerRow_->replaceWidget(picker_, next);
        // Gone from lookups at once: it may still be running its own signal.
        picker_->hide();
        picker_->setObjectName(QString());
        picker_->deleteLater();
    } else {
        // On the first call there is nothing to replace: the picker goes before the reload button
        // and stretches over the rest of the row.
        pickerRow_->insertWidget(0, next, 1);
    }
    picker_ = next;
}

// Sets the wording that depends on language alone. Texts built from state, such as the connection
// line, come from refresh(), so a language change needs both calls. An error already shown stays
// in the language it was written in.
void LoginPage::applyTexts() {
    back_->setLabel(L::t(QStringLiteral("login.backWelcome")));
    back_->setIcon(L::isRtl() ? std::nullopt : std::optional<int>(backIcon()));
    langBtn_->setLabel(loginLangName(L::lang()));
    // An unknown state counts as offline here but is not seen, since refresh() hides the badge
    // while online_ has no value.
    badge_->setOnline(online_.value_or(false));
    title_->setText(L::t(QStringLiteral("login.title")));
    hint_->setText(L::t(QStringLiteral("login.tarvexClient")));
    storeLabel_->setText(L::t(QStringLiteral("login.store")));
    search_->edit()->setPlaceholderText(L::t(QStringLiteral("login.storeSearch")));
    userLabel_->setText(L::t(QStringLiteral("login.user")));
    passLabel_->setText(L::t(QStringLiteral("login.pass")));
    signIn_->setLabel(L::t(QStringLiteral("login.btn")));
    offline_->setLabel(L::t(QStringLiteral("login.offlineBtn")));
    switchUsers_->setLabel(L::t(QStringLiteral("sw.title")));
    repair_->setLabel(L::t(QStringLiteral("rep.title")));
    serverLabel_->setText(L::t(QStringLiteral("login.server")));
    modeCloud_->setLabel(L::t(QStringLiteral("login.modeCloud")));
    modeLocal_->setLabel(L::t(QStringLiteral("login.modeLocal")));
    urlLabel_->setText(L::t(QStringLiteral("login.localUrl")));
    saveUrl_->setLabel(L::t(QStringLiteral("login.saveUrl")));
    localHint_->setText(L::t(QStringLiteral("login.localHint")));
    // The picker takes its prompt when it is created, so a new language calls for a new picker;
    // the language code in its identity brings that about.
    rebuildPicker();
}

// Derives the changing parts of the page from the fields without altering the state it reads, so
// it may be called at any time after building and as often as needed. Code that sets a field
// directly must call it for the change to show.
void LoginPage::refresh() {
    const bool idle = !busy_;
    badge_->setVisible(online_.has_value());
    if (online_) badge_->setOnline(*online_);
    // While busy the action is replaced by an empty function, so a press cannot start a second
    // request; the next refresh() after setBusy(false) puts it back.
    signIn_->setOnPressed(
        idle ? std::function<void()>([this] { spawn([](LoginPage* p) { return p->login(); }); })
             : std::function<void()>());
    reload_->setOnTap(
        idle ? std::function<void()>([this] { spawn([](LoginPage* p) { return p->loadStores(); }); })
             : std::function<void()>());
    offline_->setOnPressed(
        idle ? std::function<void()>([this] { spawn([](LoginPage* p) { return p->loginOffline(); }); })
             : std::function<void()>());
    switchUsers_->setOnPressed(
        idle ? std::function<void()>([this] { spawn([](LoginPage* p) { return p->switchUsers(); }); })
             : std::function<void()>());
    // The null error marks a repair the user asked for, as opposed to one offered after a failure.
    repair_->setOnPressed(idle ? std::function<void()>([this] { openRepair(nullptr); })
                               : std::function<void()>());
    // These three are offered only on a device with saved accounts, as found by appearingSteps();
    // before that check has run they follow the field's initial value.
    for (Btn* b : {offline_, switchUsers_, repair_}) b->setVisible(remembered_);
    spinner_->setVisible(busy_);
    errorLine_->setText(error_.value_or(QString()));
    errorBox_->setVisible(error_.has_value());
    // The mode is read from ApiClient on each call and not kept in the page, so a redraw after
    // setMode() is enough to update the line, the buttons and the address block.
    const bool local = ApiClient::isLocalMode();
    connText_->setText(L::t(QStringLiteral("login.conn")) + QStringLiteral("  ·  ") +
                       L::t(local ? QStringLiteral("login.modeLocal") : QStringLiteral("login.modeCloud")));
    connBody_->setVisible(connOpen_);
    modeCloud_->setKind(local ? BtnKind::ghost : BtnKind::primary);
    modeLocal_->setKind(local ? BtnKind::primary : BtnKind::ghost);
    localBody_->setVisible(local);
    versionText_->setText(version_);
    rebuildPicker();
}

void LoginPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt sends a show event each time the page becomes visible again, for example after a page
    // above it is closed; the start steps must run once.
    if (appeared_) return;
    appeared_ = true;
    // After the first frame: the repair offer for the failure that brought the user here, then the
    // page's own start.
    QPointer<LoginPage> self(this);
    // Passing the page as context makes Qt drop the call if the page is destroyed first.
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        if (self->startError_ && entry_nav::shown(self)) self->openRepair(self->startError_);
        // Started without waiting for the repair offer to be answered, since openRepair() does not
        // hand back anything to await.
        self->spawn([](LoginPage* p) { return p->appearing(); });
    });
}

void LoginPage::changeEvent(QEvent* event) {
    // Covers a language change announced by Qt; lang() redraws the page itself after its own
    // change.
    if (event->type() == QEvent::LanguageChange) {
        applyTexts();
        refresh();
    }
    QWidget::changeEvent(event);
}

// Runs an action of the page as a coroutine that nobody awaits. An exception the action lets out
// reaches Uncaught, so actions need to catch only what they want to explain themselves.
void LoginPage::spawn(std::function<QCoro::Task<>(LoginPage*)> action) {
    QPointer<LoginPage> self(this);
    // Page and action are passed as parameters and not captured: parameters are copied into the
    // coroutine's frame, while captures would vanish with the temporary lambda at the first
    // suspension.
    Uncaught::spawn(
        [](QPointer<LoginPage> page, std::function<QCoro::Task<>(LoginPage*)> act) -> QCoro::Task<> {
            if (!page) co_return;
            QCoro::Task<> running = act(page);
            co_await running;
        }(self, std::move(action)));
}

// A plain flag and not a count: after two setBusy(true) calls one setBusy(false) frees the
// buttons. Once the page has left the stack the call does nothing.
void LoginPage::setBusy(bool on) {
    if (!entry_nav::shown(this)) return;
    busy_ = on;
    refresh();
}

void LoginPage::showError(std::optional<QString> text) {
    if (!entry_nav::shown(this)) return;
    // An empty text is treated like none, so the error box is not shown without words.
    error_ = text && !text->isEmpty() ? text : std::nullopt;
    refresh();
}

// The application-wide state is updated even when the page has left the stack; only the redraw
// depends on it. Without a value NetState keeps what it had, and only the page's badge is reset.
void LoginPage::setNet(std::optional<bool> online) {
    online_ = online;
    if (online) NetState::set(*online);
    if (entry_nav::shown(this)) refresh();
}

void LoginPage::connectivityChanged(bool anyConnection) {
    // Moving from one network to another can report "connected" twice; the repeat is dropped so
    // the list is not requested again.
    if (lastConnectivity_ == anyConnection) return;
    lastConnectivity_ = anyConnection;
    // Having a network does not prove that the server answers, so regaining one triggers a real
    // request, which then decides the badge. Losing it is certain enough to show offline at once.
    if (anyConnection)
        spawn([](LoginPage* p) { return p->loadStores(); });
    else
        setNet(false);
}

// The order counts: the selection is checked against the freshly narrowed list, not the previous
// one. Nothing is redrawn here; callers do that.
void LoginPage::bindStores() {
    shown_ = login_stores::filter(all_, search_->text());
    selected_ = login_stores::keep(shown_, selected_);
}

// Selects a store by slug even when the search text hides it: with a search that leaves out
// "north", asking for "north" empties the search first. A slug missing from the full list leaves
// both the search and the selection alone.
void LoginPage::selectStore(const QString& slug) {
    if (!login_stores::find(shown_, slug) && login_stores::find(all_, slug)) {
        // Clearing the text would otherwise fire textChanged and with it a second filtering and a
        // redraw in the middle of this step; bindStores() is called by hand instead.
        const QSignalBlocker quiet(search_->edit());
        search_->setText(QString());
        bindStores();
    }
    if (auto found = login_stores::find(shown_, slug)) selected_ = found;
}

// Empties the fields only. The search text stays and the picker still shows the old names until a
// refresh(), which both callers trigger through setNet().
void LoginPage::resetStores() {
    all_.clear();
    shown_.clear();
    selected_.reset();
}

void LoginPage::toStart() {
    entry_nav::replaceAllFrom(this, new StartPage());
}

void LoginPage::openRepair(std::exception_ptr error) {
    if (!entry_nav::shown(this)) return;
    Uncaught::spawn(showDataRepair(this, std::move(error)));
}

// The flag is set when the steps end normally, early returns included; an exception skips it, as
// does the loss of the page.
QCoro::Task<> LoginPage::appearing() {
    QPointer<LoginPage> self(this);
    QCoro::Task<> starting = appearingSteps();
    co_await starting;
    if (self) appearedDone_ = true;
}

// Fills in what is remembered, then loads the stores, then shows the message the page was opened
// with. That order matters because loadStores() begins by clearing the error line.
QCoro::Task<> LoginPage::appearingSteps() {
    QPointer<LoginPage> self(this);
    // Not awaited, so a slow update check does not hold up the page.
    Crash::run([] { return UpdateService::checkOnce(); }, QStringLiteral("Login.Update"));
    QCoro::Task<std::optional<SavedCred>> readingCred = Creds::get();
    const std::optional<SavedCred> cred = co_await readingCred;
    QCoro::Task<QList<SavedCred>> listing = Accounts::all();
    const QList<SavedCred> accounts = co_await listing;
    if (!self || !entry_nav::shown(this)) co_return;
    remembered_ = !accounts.isEmpty();
    // Tested after the waits, so a name typed in the meantime is not overwritten. A visit from the
    // account switch starts with an empty name, as another user is expected.
    if (cred && !fromSwitch_ && user_->text().trimmed().isEmpty()) user_->setText(cred->userName);
    refresh();
    // Without an address there is no server to ask, so the connection section is opened on the
    // missing field. The opening message is skipped in this case.
    if (ApiClient::isLocalMode() && ApiClient::localUrl().isEmpty()) {
        connOpen_ = true;
        showError(L::t(QStringLiteral("login.localNeedUrl")));
        co_return;
    }
    // A connectivity signal may have loaded the list while the saved accounts were being read.
    if (all_.isEmpty()) {
        QCoro::Task<> loading = loadStores();
        co_await loading;
        if (!self) co_return;
    }
    // An error from loading takes precedence: if the server was down, its message stays and this
    // one is not shown.
    if (!message_.isEmpty() && !error_) showError(message_);
}

QCoro::Task<> LoginPage::loadStores() {
    QPointer<LoginPage> self(this);
    // Marks this request so a later one can overtake it. If loads 1 and 2 overlap, the answer to 1
    // finds the counter at 2 and is dropped, and load 2 clears the busy state.
    const int generation = ++loadGeneration_;
    setBusy(true);
    showError(std::nullopt);
    QCoro::Task<std::optional<SavedCred>> readingCred = Creds::get();
    const std::optional<SavedCred> cred = co_await readingCred;
    if (!self) co_return;
    bool remembered = cred.has_value();
    // The store to select once the list is there: the stored credential's own, or else the last
    // one used, if known.
    std::optional<QString> preferred;
    if (cred) {
        preferred = cred->slug;
    } else {
        QCoro::Task<QList<SavedCred>> listing = Accounts::all();
        const QList<SavedCred> accounts = co_await listing;
        if (!self) co_return;
        remembered = !accounts.isEmpty();
        QCoro::Task<std::optional<std::pair<QString, QString>>> lastReading = Creds::lastStore();
        const auto last = co_await lastReading;
        if (!self) co_return;
        if (last) preferred = last->first;
    }
    const auto limit = std::chrono::seconds(remembered ? kLoginStoresRemembered : kLoginStoresFresh);
    QCoro::Task<Settled<Js>> asking = settle(ApiClient::stores(std::chrono::milliseconds(limit)));
    Settled<Js> answer = co_await asking;
    if (!self || generation != loadGeneration_) co_return;
    if (answer) {
        setNet(true);
        all_ = login_stores::fromReply(*answer.value);
        bindStores();
        // Must follow bindStores(), because the slug is looked for in shown_ first.
        if (preferred) selectStore(*preferred);
        if (all_.isEmpty()) showError(L::t(QStringLiteral("login.noStores")));
    } else {
        setNet(false);
        QCoro::Task<> falling = serverDown(answer.failure);
        co_await falling;
        if (!self) co_return;
    }
    // On success this redraw is also what brings the new stores into the picker: the one in
    // setNet(true) ran before the list was filled.
    setBusy(false);
}

// Finds a store for an offline sign-in when the list cannot be fetched: the stored credential's,
// or the last one used. Without either it shows the network message and leaves the lists as they
// were.
QCoro::Task<> LoginPage::serverDown(std::exception_ptr failure) {
    QPointer<LoginPage> self(this);
    std::optional<LoginStore> fallback;
    QCoro::Task<std::optional<SavedCred>> readingCred = Creds::get();
    const std::optional<SavedCred> cred = co_await readingCred;
    if (!self) co_return;
    if (cred) {
        fallback = LoginStore{cred->slug, cred->storeName};
    } else {
        QCoro::Task<QList<SavedCred>> listing = Accounts::all();
        const QList<SavedCred> accounts = co_await listing;
        if (!self) co_return;
        // The last store is of use only with a saved account, since tryOffline() refuses when
        // there is none.
        if (!accounts.isEmpty()) {
            QCoro::Task<std::optional<std::pair<QString, QString>>> lastReading = Creds::lastStore();
            const auto last = co_await lastReading;
            if (!self) co_return;
            if (last) fallback = LoginStore{last->first, last->second};
        }
    }
    if (!entry_nav::shown(this)) co_return;
    if (!fallback) {
        showError(login_texts::netMsg(failure));
        co_return;
    }
    // Only the account's own clinic, for an offline sign-in; the list of all clinics stays empty.
    all_.clear();
    // With all_ empty and a store selected, login() takes the path without a list, and
    // tryOffline() considers only accounts of this store.
    shown_ = {*fallback};
    selected_ = fallback;
    showError(L::t(QStringLiteral("login.serverDownSaved")));
}
