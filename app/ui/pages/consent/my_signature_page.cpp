/*
 * Lets the doctor draw, save or forget one signature. The ink controller outlives the widgets,
 * which build() makes again on a language change, and refresh() derives the notice and both
 * buttons from ink_, saved_, busy_ and the session. Saving goes through saveDrawing(), which
 * renders the ink, and on to save(); forgetting calls save() directly with an empty value. Each
 * coroutine checks its guarded pointer after a wait before it touches a member.
 */
#include "ui/pages/consent/my_signature_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <exception>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "data/local/app_session.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "sync/catalogues/consent_forms.h"
#include "ui/nav/dialogs.h"
#include "ui/parts/clinic_header.h"
#include "ui/parts/hint_text.h"
#include "ui/signature/signature_controller.h"
#include "ui/signature/signature_pad.h"

namespace {

// The first server build that keeps consent forms and signatures.
constexpr long long kMySigServerBuild = 14;

QString mySigTitle() {
    return L::t(QStringLiteral("consent.mySignature"));
}

}  // namespace

MySignaturePage::MySignaturePage(QWidget* parent) : PageFrame(parent), ink_(new SignatureController(this)) {
    setObjectName(QStringLiteral("mySignaturePage"));
    // A stroke that keeps the box signed tells the pad nothing, but Save still follows the ink.
    connect(ink_, &SignatureController::changed, this, &MySignaturePage::refresh);
    // The widgets must exist before load() starts, because its refresh() uses blocked_, save_ and
    // forget_, which are null until build() has run.
    build();
    Uncaught::spawn(load());
}

void MySignaturePage::changeEvent(QEvent* e) {
    // The ink lives in the controller, so the page is rebuilt around it in the new language.
    if (e->type() == QEvent::LanguageChange) build();
    PageFrame::changeEvent(e);
}

void MySignaturePage::build() {
    setHeader(new ClinicHeader(mySigTitle()));

    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(16, 14, 16, 16);
    col->setSpacing(12);
    col->addWidget(
        new HintText(QStringLiteral("consent.mySignatureHint"), [] { return T::reg(13, C::muted()); }));
    blocked_ = new KitText(QString(), [] { return T::semi(13, C::highText()); });
    blocked_->setObjectName(QStringLiteral("mySigBlocked"));
    col->addWidget(blocked_);

    QPointer<MySignaturePage> self(this);
    SignaturePadOptions options;
    const QString fullName = AppSession::med().doctor.fullName;
    options.hint = fullName.isEmpty() ? AppSession::userDisplay() : fullName;
    options.height = 180;
    options.key = QStringLiteral("mySigPad");
    options.onChanged = [self] {
        if (self) self->refresh();
    };
    pad_ = new SignaturePad(ink_, std::move(options));
    col->addWidget(pad_);

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    save_ = new Btn(L::t(QStringLiteral("consent.save")), BtnKind::primary);
    save_->setObjectName(QStringLiteral("mySigSave"));
    row->addWidget(save_);
    forget_ = new Btn(L::t(QStringLiteral("consent.signatureForget")), BtnKind::danger);
    forget_->setObjectName(QStringLiteral("mySigForget"));
    row->addWidget(forget_);
    row->addStretch();
    col->addLayout(row);
    col->addStretch();
    setBody(body);
    // The new buttons have no handlers yet and the notice has no text; this brings them in line
    // with the current state, also when a rebuild happens in the middle of a save.
    refresh();
}

std::optional<QString> MySignaturePage::blockedReason() {
    // The demo and a pending registration keep the signature on this device.
    if (AppSession::demo() || AppSession::pendingReg()) return std::nullopt;
    // Offline is tested before the server build, so only the first obstacle is told. Online, build
    // 13 gives the old-server text and build 14 gives none.
    if (AppSession::offline()) return L::t(QStringLiteral("consent.online"));
    if (AppSession::med().serverBuild < kMySigServerBuild) return L::t(QStringLiteral("consent.serverOld"));
    return std::nullopt;
}

// Works everything out afresh from the current state, so callers change busy_ or saved_ first and
// call this afterwards.
void MySignaturePage::refresh() {
    const std::optional<QString> reason = blockedReason();
    blocked_->setText(reason.value_or(QString()));
    blocked_->setVisible(reason.has_value());
    QPointer<MySignaturePage> self(this);
    // An image that load() put on the pad is not a new drawing, so it does not enable Save.
    const bool canSave = !reason && !busy_ && !ink_->isEmpty() && !ink_->showsImage();
    save_->setOnPressed(canSave ? std::function<void()>([self] {
        if (self) Uncaught::spawn(self->saveDrawing());
    })
                                : std::function<void()>());
    // Forget shows only while a signature is kept. When changes are blocked or a save is running
    // it stays in view but has no handler.
    forget_->setVisible(saved_);
    forget_->setOnPressed(!reason && !busy_ ? std::function<void()>([self] {
        if (self) Uncaught::spawn(self->save(QString()));
    })
                                            : std::function<void()>());
}

QCoro::Task<> MySignaturePage::load() {
    QPointer<MySignaturePage> self(this);
    QCoro::Task<QString> reading = ConsentForms::signature();
    const QString kept = co_await reading;
    if (!self) co_return;
    // A kept text that does not decode leaves the pad empty, as if none were kept.
    if (const std::optional<QByteArray> png = SignatureController::pngOfDataUri(kept)) {
        // Set ahead of the refresh() below, which decides from it whether Forget is shown.
        saved_ = true;
        ink_->showImage(*png);
    }
    refresh();
}

QCoro::Task<> MySignaturePage::saveDrawing() {
    QPointer<MySignaturePage> self(this);
    // Raised before the rendering starts, so that refresh() takes both handlers away and a second
    // press cannot begin another save meanwhile.
    busy_ = true;
    refresh();
    QCoro::Task<QString> making = ink_->toDataUri(kKeptWidth);
    const QString value = co_await making;
    if (!self) co_return;
    busy_ = false;
    // To save() an empty value means forget, so an empty rendering has to stop here; passed on, it
    // would erase the signature already kept.
    if (value.isEmpty()) {
        refresh();
        co_return;
    }
    QCoro::Task<> saving = save(value);
    co_await saving;
}

// The value is taken by copy because the coroutine still needs it after its first wait, when a
// caller's temporary, such as the empty text from Forget, is gone.
QCoro::Task<> MySignaturePage::save(QString value) {
    QPointer<MySignaturePage> self(this);
    busy_ = true;
    refresh();
    std::optional<QString> refusal;
    std::exception_ptr failure;
    // The failure is carried out of the catch block so that the page check and the busy reset come
    // before it is raised again.
    try {
        QCoro::Task<std::optional<QString>> keeping = ConsentForms::saveSignature(value);
        refusal = co_await keeping;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        // The failure is still raised when the page has gone, but no member is touched on this
        // path.
        if (failure) std::rethrow_exception(failure);
        co_return;
    }
    busy_ = false;
    // A failed request reaches the global error report; the page only leaves its busy state.
    if (failure) {
        refresh();
        std::rethrow_exception(failure);
    }
    // A refusal is an answer, not an exception. saved_ and the ink stay as they were, and the
    // buttons are back in use before the wait for the alert.
    if (refusal) {
        refresh();
        QCoro::Task<> telling = dialogs::alert(this, mySigTitle(), *refusal);
        co_await telling;
        co_return;
    }
    // Reached only when the request was neither refused nor failed, so saved_ never runs ahead of
    // what was accepted.
    saved_ = !value.isEmpty();
    if (value.isEmpty()) ink_->clear();
    refresh();
    dialogs::toast(this, L::t(value.isEmpty() ? QStringLiteral("consent.noSignature")
                                              : QStringLiteral("consent.signatureSaved")));
}
