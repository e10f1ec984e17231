/*
 * Asks for a PIN, a new PIN or the account's password, with one set of widgets shown or hidden by
 * mode. The static entry points decide whether to ask and wait until the page is popped. start()
 * reads the stored state and settles the first mode; from then on submit() guards submitCore(),
 * which checks the input and moves on through showMode() or closes through leave(). An empty
 * account_ means the account signed in now, whose page cannot be dismissed; a set one can go back,
 * and its opener gets a bool.
 */
#include "ui/pages/pin/pin_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/log/uncaught.h"
#include "data/local/app_session.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/glyph.h"
#include "session/creds.h"
#include "session/pin_lock.h"
#include "ui/nav/dialogs.h"
#include "ui/nav/nav.h"
#include "ui/pages/accounts/account_switch_page.h"
#include "ui/pages/pin/pin_keypad.h"
#include "ui/pages/sign_in/entry_nav.h"
#include "ui/pages/sign_in/shade_box.h"
#include "ui/parts/page_parts.h"

namespace {

constexpr int kPinLockGlyph = 59543;  // lock
// The validator's pattern in the constructor repeats this limit as {0,6}, so the two must change
// together.
constexpr int kPinMaxDigits = 6;

// The seconds left as minutes and seconds ("4:05").
QString pinWaitText(qint64 seconds) {
    // 245 seconds give 4 and 5, padded to "4:05". There is no hours part: 3600 gives "60:00".
    return QString::number(seconds / 60) + u':' +
           QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// One flag for the whole process, raised and lowered only by _present(). A page opened by
// verifyFor() does not raise it.
bool& pinPresenting() {
    static bool on = false;
    return on;
}

// The lock in a soft accent circle at the top of the card.
class PinLockBadge : public KitWidget {
  public:
    explicit PinLockBadge(QWidget* parent) : KitWidget(parent) { setFixedSize(64, 64); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(C::accentSoft());
        p.drawEllipse(QRectF(rect()));
        glyph::paint(p, rect(), kPinLockGlyph, 32, C::accent());
    }
};

}  // namespace

// asked_ keeps the mode the page was opened for, while mode_ moves with the steps. The widgets of
// every mode are built here once, because applyMode() and applyTexts() touch all of them whatever
// the mode.
PinPage::PinPage(PinMode mode, std::optional<SavedCred> account, QWidget* parent)
    : QWidget(parent), asked_(mode), mode_(mode), account_(std::move(account)) {
    setObjectName(QStringLiteral("pin-page"));
    QScrollArea* scroll = page_parts::fillingScroll(this);
    auto* page = new QWidget(scroll);
    auto* centre = new QVBoxLayout(page);
    centre->setContentsMargins(16, 24, 16, 24);
    centre->setSpacing(14);
    centre->addStretch(1);

    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(8, 8, 8, 8);
    col->setSpacing(12);
    col->addWidget(new PinLockBadge(body), 0, Qt::AlignHCenter);
    title_ = new KitText(
        QString(), [] { return T::bold(19); }, body);
    title_->setObjectName(QStringLiteral("pin-title"));
    title_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    hint_ = new KitText(
        QString(), [] { return T::reg(13, C::muted()); }, body);
    hint_->setObjectName(QStringLiteral("pin-hint"));
    hint_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    col->addWidget(title_);
    col->addWidget(hint_);

    ShadeBoxOptions pinLook;
    pinLook.fontSize = 26;
    pinLook.letterSpacing = 6;
    pinLook.ltr = true;
    pinLook.centered = true;
    pinLook.secret = true;
    pin_ = new ShadeBox(pinLook, body);
    pin_->setObjectName(QStringLiteral("pin-field"));
    pin_->edit()->setObjectName(QStringLiteral("pin-field-edit"));
    pin_->edit()->setMaxLength(kPinMaxDigits);
    // The validator restricts what is typed or pasted into the field. The keypad goes through
    // setText() instead, so key() checks the length itself.
    pin_->edit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), pin_->edit()));
    // Setting hints replaces the whole set, so the digits hint is added to those the field already
    // has.
    pin_->edit()->setInputMethodHints(pin_->edit()->inputMethodHints() | Qt::ImhDigitsOnly);
    connect(pin_->edit(), &QLineEdit::returnPressed, this, [this] { submit(); });
    col->addWidget(pin_);

    ShadeBoxOptions passLook;
    passLook.fontSize = 16;
    passLook.ltr = true;
    passLook.secret = true;
    passLook.revealToggle = true;
    passLook.placeholder = L::t(QStringLiteral("login.pass"));
    password_ = new ShadeBox(passLook, body);
    password_->setObjectName(QStringLiteral("pin-password"));
    password_->edit()->setObjectName(QStringLiteral("pin-password-edit"));
    if (password_->revealButton())
        password_->revealButton()->setObjectName(QStringLiteral("pin-password-show"));
    connect(password_->edit(), &QLineEdit::returnPressed, this, [this] { submit(); });
    col->addWidget(password_);

    messageText_ = new KitText(
        QString(), [] { return T::reg(13, C::danger()); }, body);
    messageText_->setObjectName(QStringLiteral("pin-message"));
    messageText_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    col->addWidget(messageText_);

    keypad_ = new PinKeypad([this](const QString& name) { key(name); }, body);
    col->addWidget(keypad_, 0, Qt::AlignHCenter);

    passOk_ = new Btn(L::t(QStringLiteral("ok")), BtnKind::primary, body);
    passOk_->setObjectName(QStringLiteral("pin-pass-ok"));
    passOk_->setFullWidth(true);
    passOk_->setOnPressed([this] { submit(); });
    col->addWidget(passOk_);
    passWaitTick_ = new QTimer(this);
    // Only tickPasswordWait() starts and stops this timer; it runs while a password wait is being
    // counted down.
    passWaitTick_->setInterval(1000);
    connect(passWaitTick_, &QTimer::timeout, this, [this] { tickPasswordWait(); });

    forgot_ = new Btn(L::t(QStringLiteral("pin.forgot")), BtnKind::ghost, body);
    forgot_->setObjectName(QStringLiteral("pin-forgot"));
    forgot_->setFullWidth(true);
    forgot_->setOnPressed([this] {
        // The user chose the password here, so the hint must be the ordinary one and not the one
        // about too many tries.
        tooMany_ = false;
        showMode(PinMode::password);
    });
    col->addWidget(forgot_);

    switch_ = new Btn(L::t(QStringLiteral("sw.title")), BtnKind::ghost, body);
    switch_->setObjectName(QStringLiteral("pin-switch"));
    switch_->setFullWidth(true);
    switch_->setOnPressed([this] { switchUsers(); });
    col->addWidget(switch_);

    back_ = new Btn(L::t(QStringLiteral("login.backWelcome")), BtnKind::ghost, body);
    // "pin-back" is the keypad's backspace key.
    back_->setObjectName(QStringLiteral("pin-leave"));
    back_->setFullWidth(true);
    back_->setOnPressed([this] { leave(false); });
    col->addWidget(back_);

    CoatCardOptions card;
    card.borderWidth = 1;
    card.radius = 18;
    card.shadow = true;
    auto* coat = new CoatCard(body, card, {}, page);
    coat->setMaximumWidth(400);
    coat->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    coat->setObjectName(QStringLiteral("pin-card"));
    // As wide as the screen allows up to 400, the same in every mode.
    auto* across = new QHBoxLayout;
    across->addStretch(0);
    across->addWidget(coat, 1);
    across->addStretch(0);
    centre->addLayout(across);

    auto* product = new KitText(
        L::appName(), [] { return T::bold(14, C::muted()); }, page);
    product->setLtr(true);
    product->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    centre->addWidget(product);
    centre->addStretch(1);
    scroll->setWidget(page);

    // Gives the page a complete look from the asked mode at once; start() may change it when its
    // reads are done.
    applyMode();
    applyTexts();
    QPointer<PinPage> self(this);
    // Started last because it can run straight into showMode(), which needs every widget. The page
    // is passed as a parameter and not captured, since the lambda is gone after this statement
    // while the coroutine may still be suspended.
    Uncaught::spawn([](QPointer<PinPage> page) -> QCoro::Task<> {
        if (!page) co_return;
        QCoro::Task<> starting = page->start();
        co_await starting;
    }(self));
}

PinPage::~PinPage() {
    // A secret typed but not submitted leaves nothing behind in the fields' buffers.
    pin_->edit()->clear();
    password_->clear();
}

bool PinPage::presenting() {
    return pinPresenting();
}

// Shows at most one page at a time for the signed-in account. Nothing suspends between testing the
// flag and raising it, so a second call cannot slip in; it returns at once, without waiting for
// the first page to close.
QCoro::Task<> PinPage::_present(PinMode mode) {
    Nav* nav = nav::appNav();
    if (pinPresenting() || !nav) co_return;
    pinPresenting() = true;
    std::exception_ptr failure;
    try {
        QCoro::Task<QVariant> showing = nav->push(new PinPage(mode));
        co_await showing;
    } catch (...) {
        // Held until the flag is lowered; otherwise one failed push would keep later calls from
        // ever showing the page.
        failure = std::current_exception();
    }
    pinPresenting() = false;
    if (failure) std::rethrow_exception(failure);
}

// Without a session, or in a demo one, there is nothing to lock and PinLock is not even asked.
QCoro::Task<> PinPage::lockIfDue() {
    if (!AppSession::hasSession() || AppSession::demo()) co_return;
    if (!PinLock::dueOnResume()) co_return;
    QCoro::Task<> presenting = _present(PinMode::verify);
    co_await presenting;
}

// Returns at once when no PIN exists or it has already been unlocked; otherwise it resumes when
// the page closes.
QCoro::Task<> PinPage::require() {
    QCoro::Task<bool> checking = PinLock::hasPin();
    const bool has = co_await checking;
    if (!has || PinLock::unlocked()) co_return;
    QCoro::Task<> presenting = _present(PinMode::verify);
    co_await presenting;
}

QCoro::Task<> PinPage::ensureSet() {
    QCoro::Task<bool> checking = PinLock::hasPin();
    const bool has = co_await checking;
    if (has) co_return;
    QCoro::Task<> presenting = _present(PinMode::set);
    co_await presenting;
}

QCoro::Task<> PinPage::lockNow() {
    QCoro::Task<bool> checking = PinLock::hasPin();
    const bool has = co_await checking;
    // With no PIN there is nothing to lock with, so the user is asked to choose one and the
    // unlocked state stays as it was.
    if (!has) {
        QCoro::Task<> setting = ensureSet();
        co_await setting;
        co_return;
    }
    // Done before the page is pushed, so it also takes effect when _present() returns at once
    // because a page is already up.
    PinLock::setUnlocked(false);
    QCoro::Task<> presenting = _present(PinMode::verify);
    co_await presenting;
}

// Opens over the given context and not through _present(), so it can be used while the signed-in
// account's own page is up.
QCoro::Task<bool> PinPage::verifyFor(QWidget* context, SavedCred account) {
    QCoro::Task<QVariant> asking = dialogs::push(context, new PinPage(PinMode::verify, std::move(account)));
    const QVariant answer = co_await asking;
    // Anything but a bool true counts as a refusal, including the empty value of a page closed
    // without an answer.
    co_return answer.typeId() == QMetaType::Bool&& answer.toBool();
}

// Finds the name for the hint, then whether the page can really start in the asked mode. Every
// wait is followed by a test of self, as the page may be gone by then.
QCoro::Task<> PinPage::start() {
    QPointer<PinPage> self(this);
    if (account_) {
        accountName_ = account_->shown();
    } else {
        QCoro::Task<std::optional<SavedCred>> reading = Creds::get();
        const std::optional<SavedCred> saved = co_await reading;
        if (!self) co_return;
        if (saved) accountName_ = saved->shown();
    }
    // Decided from asked_, so the offer survives the move from the PIN to the password. A page for
    // another account, or one opened to set a PIN, does not get it.
    switchOffered_ = !account_ && asked_ == PinMode::verify && !AppSession::demo();
    if (account_) {
        QCoro::Task<bool> checking = PinLock::hasPin(account_);
        const bool has = co_await checking;
        if (!self) co_return;
        // Another account without a PIN cannot be verified by one. Its password is asked first,
        // and a right one leads on to choosing a PIN in submitCore().
        if (!has) {
            tooMany_ = false;
            started_ = true;
            showMode(PinMode::password);
            co_return;
        }
    }
    if (asked_ == PinMode::verify) {
        QCoro::Task<bool> checking = PinLock::needsPassword(account_);
        const bool needs = co_await checking;
        if (!self) co_return;
        tooMany_ = needs;
    } else {
        tooMany_ = false;
    }
    started_ = true;
    // When PinLock already demands the password, the PIN step is skipped and the hint explains
    // why.
    showMode(tooMany_ ? PinMode::password : asked_);
    if (mode_ == PinMode::password) {
        QCoro::Task<> reading = readPasswordWait();
        co_await reading;
    }
}

// The unlock hint takes the first name there is: the given account's, the session user's unless
// blank, the one start() read from the saved credentials, and last a general text.
std::pair<QString, QString> PinPage::texts() const {
    switch (mode_) {
        case PinMode::verify: {
            QString hint;
            if (account_) {
                hint = account_->shown();
            } else if (const QString name = AppSession::user().name(); !name.trimmed().isEmpty()) {
                hint = name;
            } else if (accountName_ && !accountName_->isEmpty()) {
                hint = *accountName_;
            } else {
                hint = L::t(QStringLiteral("pin.unlockHint"));
            }
            return {L::t(QStringLiteral("pin.unlockTitle")), hint};
        }
        case PinMode::set:
            return {L::t(QStringLiteral("pin.setTitle")), L::t(QStringLiteral("pin.setHint"))};
        case PinMode::confirm:
            return {L::t(QStringLiteral("pin.confirmTitle")), L::t(QStringLiteral("pin.confirmHint"))};
        case PinMode::password:
            return {L::t(QStringLiteral("pin.passTitle")),
                    L::t(tooMany_ ? QStringLiteral("pin.tooMany") : QStringLiteral("pin.passHint"))};
    }
    return {};
}

// The one way to change step. Both fields are emptied so that no secret is carried into the next
// step, and leaving out the message removes the old one. After the page has closed it does
// nothing.
void PinPage::showMode(PinMode mode, std::optional<QString> message) {
    if (closed_) return;
    mode_ = mode;
    message_ = message.value_or(QString());
    pin_->clear();
    password_->clear();
    applyMode();
    applyTexts();
    QPointer<PinPage> self(this);
    // start() can get here while the constructor is still running and the page is not visible; the
    // zero timer puts the focus off until the event loop runs again.
    QTimer::singleShot(0, this, [self] {
        if (self) self->focusField();
    });
}

void PinPage::focusField() {
    if (!isVisible()) return;
    if (mode_ == PinMode::password)
        password_->edit()->setFocus(Qt::OtherFocusReason);
    else
        pin_->edit()->setFocus(Qt::OtherFocusReason);
}

void PinPage::applyMode() {
    // Verify, set and confirm share the PIN field and the keypad; only the password has a field
    // and button of its own.
    const bool typed = mode_ != PinMode::password;
    pin_->setVisible(typed);
    keypad_->setVisible(typed);
    password_->setVisible(!typed);
    passOk_->setVisible(!typed);
    forgot_->setVisible(mode_ == PinMode::verify);
    // Also shown in the password step, so a user who is out of tries can still change to another
    // account.
    switch_->setVisible(switchOffered_ && (mode_ == PinMode::verify || mode_ == PinMode::password));
    back_->setVisible(account_.has_value());
    messageText_->setText(message_);
    messageText_->setVisible(!message_.isEmpty());
}

void PinPage::applyTexts() {
    const auto [title, hint] = texts();
    title_->setText(title);
    hint_->setText(hint);
    password_->edit()->setPlaceholderText(L::t(QStringLiteral("login.pass")));
    passOk_->setLabel(L::t(QStringLiteral("ok")));
    forgot_->setLabel(L::t(QStringLiteral("pin.forgot")));
    switch_->setLabel(L::t(QStringLiteral("sw.title")));
    back_->setLabel(L::t(QStringLiteral("login.backWelcome")));
}

void PinPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) applyTexts();
    QWidget::changeEvent(event);
}

void PinPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // The back gesture: only a page for another account can be left this way.
        if (account_) leave(false);
        // Accepted even when the page stays, so that Escape does not travel on to a parent widget.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

QCoro::Task<bool> PinPage::allowPop() {
    // Refusing the pop is what keeps the signed-in account's page in place until the PIN or
    // password steps are done.
    if (!account_) co_return false;
    leave(false);
    // The page has closed itself with its answer; the caller's own pop would take one more page.
    co_return false;
}

void PinPage::key(const QString& name) {
    QLineEdit* field = pin_->edit();
    // "back" on an empty field leaves it empty, "ok" submits, and any other name is a digit to
    // append. A seventh digit is ignored.
    if (name == QLatin1String("back")) {
        QString text = field->text();
        if (!text.isEmpty()) text.chop(1);
        field->setText(text);
    } else if (name == QLatin1String("ok")) {
        submit();
    } else if (field->text().size() < kPinMaxDigits) {
        field->setText(field->text() + name);
    }
}

void PinPage::submit() {
    // One submission at a time: a second "ok" while a key is being derived is ignored.
    if (submitting_ || (mode_ == PinMode::password && passwordWaiting())) return;
    submitting_ = true;
    QPointer<PinPage> self(this);
    Uncaught::spawn([](QPointer<PinPage> page) -> QCoro::Task<> {
        std::exception_ptr failure;
        try {
            QCoro::Task<> deciding = page->submitCore();
            co_await deciding;
        } catch (...) {
            // Caught so that submitting_ is always lowered while the page lives; left raised, it
            // would make the page ignore every later "ok".
            failure = std::current_exception();
        }
        if (!page) co_return;
        page->submitting_ = false;
        if (failure) {
            Crash::log(failure, QStringLiteral("PinPage.Submit"));
            page->message_ = Crash::describe(failure);
            // applyMode() shows the message without emptying the fields as showMode() would, so
            // the user can try again from the same step.
            page->applyMode();
        }
    }(self));
}

QCoro::Task<> PinPage::submitCore() {
    QPointer<PinPage> self(this);
    // Copied before the first wait, since the field can still be edited while the check runs.
    const QString pin = pin_->text();
    switch (mode_) {
        case PinMode::verify: {
            QCoro::Task<bool> verifying = PinLock::verify(pin, account_);
            const bool right = co_await verifying;
            if (!self) co_return;
            if (right) {
                leave(true);
                co_return;
            }
            // Asked after verify(), so that this question and the count below see the state the
            // failed try has left.
            QCoro::Task<bool> checking = PinLock::needsPassword(account_);
            const bool needs = co_await checking;
            if (!self) co_return;
            if (needs) {
                tooMany_ = true;
                showMode(PinMode::password);
                co_return;
            }
            QCoro::Task<int> counting = PinLock::fails(account_);
            const int fails = co_await counting;
            if (!self) co_return;
            // The message counts the tries left, so each further fail lowers its number by one.
            showMode(PinMode::verify, L::n(QStringLiteral("pin.wrong"), PinLock::maxFails - fails));
            co_return;
        }
        case PinMode::set:
            // The rule is checked before the PIN is kept, so the confirm step only has to compare.
            if (!PinLock::valid(pin)) {
                showMode(PinMode::set, L::t(QStringLiteral("pin.rule")));
                co_return;
            }
            firstPin_ = pin;
            showMode(PinMode::confirm);
            co_return;
        case PinMode::confirm: {
            if (pin != firstPin_) {
                // A mismatch starts over: the first choice is dropped too, as either of the two
                // may hold the slip.
                firstPin_.clear();
                showMode(PinMode::set, L::t(QStringLiteral("pin.mismatch")));
                co_return;
            }
            // If storing throws, firstPin_ and the typed repeat both remain and the mode stays
            // confirm, so another "ok" tries to store again.
            QCoro::Task<> storing = PinLock::set(firstPin_, account_);
            co_await storing;
            if (!self) co_return;
            firstPin_.clear();
            leave(true);
            co_return;
        }
        case PinMode::password: {
            QCoro::Task<bool> checking = PinLock::checkPassword(password_->text(), account_);
            const bool right = co_await checking;
            if (!self) co_return;
            if (right) {
                // A right password does not close the page; it leads to set and confirm, which
                // store a new PIN.
                showMode(PinMode::set);
                co_return;
            }
            // Shown before the wait is read: if there is one, the countdown replaces this message,
            // and if not, it stays.
            showMode(PinMode::password, L::t(QStringLiteral("pin.passWrong")));
            QCoro::Task<> reading = readPasswordWait();
            co_await reading;
            co_return;
        }
    }
}

bool PinPage::passwordWaiting() const {
    return passWaitEnds_.isValid() && Clock::nowUtc() < passWaitEnds_;
}

QCoro::Task<> PinPage::readPasswordWait() {
    QPointer<PinPage> self(this);
    QCoro::Task<int> reading = PinLock::passwordWait(account_);
    const int wait = co_await reading;
    // The step may have changed during the read, and a countdown belongs only to the password
    // step.
    if (!self || mode_ != PinMode::password) co_return;
    // Kept as a moment in time and not as a count of ticks, so a late or missed tick cannot
    // stretch the wait.
    passWaitEnds_ = wait > 0 ? Clock::nowUtc().addSecs(wait) : QDateTime();
    tickPasswordWait();
}

// Called once when a wait is read and then every second. With no wait set it returns early and
// leaves the current message alone; in any mode but password it ends the countdown.
void PinPage::tickPasswordWait() {
    if (!passWaitEnds_.isValid()) return;
    const qint64 leftMs = mode_ == PinMode::password ? Clock::nowUtc().msecsTo(passWaitEnds_) : 0;
    if (leftMs > 0) {
        // Rounded up to whole seconds: 1500 ms shows "0:02" and 1 ms shows "0:01", so "0:00" never
        // appears while the wait lasts.
        message_ = L::f(QStringLiteral("pin.passWait"), {pinWaitText((leftMs + 999) / 1000)});
        passOk_->setOnPressed({});
        if (!passWaitTick_->isActive()) passWaitTick_->start();
    } else {
        passWaitEnds_ = QDateTime();
        passWaitTick_->stop();
        message_.clear();
        // Gives the button back the handler taken away above, which pressing "ok" depends on.
        passOk_->setOnPressed([this] { submit(); });
    }
    messageText_->setText(message_);
    messageText_->setVisible(!message_.isEmpty());
}

void PinPage::leave(bool result) {
    if (closed_) return;
    Nav* nav = entry_nav::of(this);
    // Pops only while this page is on top, since otherwise another page would be closed. closed_
    // is still false then, so a later call can succeed.
    if (!nav || nav->top() != this) return;
    closed_ = true;
    // For the account signed in now the presenting entry point goes on; for another account the
    // opener reads the answer.
    nav->pop(account_ ? QVariant(result) : QVariant());
}

void PinPage::switchUsers() {
    QPointer<PinPage> self(this);
    Uncaught::spawn([](QPointer<PinPage> page) -> QCoro::Task<> {
        if (!page) co_return;
        // Opens over this page, which stays in place beneath and ignores the value the switch page
        // returns.
        QCoro::Task<QVariant> switching = dialogs::push(page, new AccountSwitchPage(false));
        co_await switching;
    }(self));
}
