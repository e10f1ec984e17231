// ConsentSignPage: saving. The document is made from what the signers saw, filed as a PDF with its
// outbox entry, the doctor's drawing kept where asked, printed when the form says so; the page then
// closes with true. A failure leaves everything entered so the consent can be saved again.
#include <QPointer>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/text/format.h"
#include "data/store/med_store.h"
#include "print/docs/print_source.h"
#include "sync/catalogues/consent_forms.h"
#include "ui/nav/dialogs.h"
#include "ui/nav/nav.h"
#include "ui/pages/consent/consent_page.h"
#include "ui/pages/consent/consent_sign_page.h"
#include "ui/pages/print/print_page.h"
#include "ui/parts/after_save.h"
#include "ui/quick/quick_targets.h"
#include "ui/signature/signature_controller.h"

// Wraps fileConsent() so that busy_ is cleared and the bar restored whether filing succeeds or
// throws.
QCoro::Task<> ConsentSignPage::save() {
    // The conditions are checked again here, since a second press or a changed field could come
    // between the button's last refresh and this call.
    if (busy_ || !missing().isEmpty()) co_return;
    QPointer<ConsentSignPage> self(this);
    busy_ = true;
    refreshBar();
    // C++ does not allow co_await inside a catch block, so the exception is stored and reported
    // after it.
    std::exception_ptr failure;
    try {
        QCoro::Task<> filing = fileConsent();
        co_await filing;
    } catch (...) {
        failure = std::current_exception();
    }
    // Logged before the page is checked, so a failure is recorded even when the page has been
    // closed.
    if (failure) Crash::log(failure, QStringLiteral("Consent.Save"));
    if (!self) co_return;
    busy_ = false;
    refreshBar();
    if (failure) {
        QCoro::Task<> telling = dialogs::alert(this, L::t(QStringLiteral("error")), Crash::describe(failure));
        co_await telling;
    }
}

// Each step runs only if the one before it did not throw: drawings, PDF, attachment, follow-up,
// kept signature, printing, closing. An exception goes up to save(), and the page stays open.
QCoro::Task<> ConsentSignPage::fileConsent() {
    QPointer<ConsentSignPage> self(this);
    // Read once and used for the document and the file name alike. A save at 14:07 on 5 March 2024
    // gives "consent-2024-03-05-1407.pdf", even if making the PDF runs into the next minute.
    const QDateTime now = Clock::now();
    QCoro::Task<QString> drawingPatient = patientInk_->toDataUri(kImageWidth);
    const QString patientPng = co_await drawingPatient;
    QString doctorPng, witnessPng;
    if (form_.doctor) {
        QCoro::Task<QString> drawingDoctor = doctorInk_->toDataUri(kImageWidth);
        doctorPng = co_await drawingDoctor;
    }
    if (form_.witness) {
        QCoro::Task<QString> drawingWitness = witnessInk_->toDataUri(kImageWidth);
        witnessPng = co_await drawingWitness;
    }
    if (!self) co_return;
    const QString html = document(now, patientPng, doctorPng, witnessPng);
    // The title, procedure and keep decision are taken now, together with the HTML, so edits made
    // while the PDF is being produced do not make them differ from it.
    const QString shownTitle = title();
    const QString procedure = proc_->text();
    const bool keep =
        iAmDoctor() && !keptShown_ && keepMine_ && !doctorPng.isEmpty() && consent_rules::canKeepSignature();

    QCoro::Task<QByteArray> making = consent_page::consentPdf(html);
    const QByteArray pdf = co_await making;
    QCoro::Task<MedAttachment> adding = MedStore::addAttachment(
        patient_.Id, visitId_, QStringLiteral("consent"), consent_rules::caption(shownTitle, procedure),
        consent_rules::fileName(now), QStringLiteral("application/pdf"), pdf, std::nullopt, form_.id);
    co_await adding;
    QCoro::Task<> following = after_save::followUp(QStringLiteral("Consent.Sync"));
    co_await following;
    // Reached only after the consent is filed. The drawing is made again at 420 wide, smaller than
    // the 900 used in the document.
    if (keep && self) {
        QCoro::Task<QString> remaking = doctorInk_->toDataUri(kKeptWidth);
        const QString kept = co_await remaking;
        if (!kept.isEmpty()) keepSignature(kept);
    }
    if (!self) co_return;
    if (form_.autoPrint) {
        // Prints the HTML that was filed, ignoring the print values, so the paper matches the PDF.
        // The job holds its own copy of the string.
        auto job = [html](PrintValues) -> QCoro::Task<PrintSource> {
            co_return PrintSource{html, {}, {}, {}};
        };
        QCoro::Task<QVariant> printing = dialogs::push(
            this,
            new PrintPage(shownTitle, QStringLiteral("NUVClinic-Consent"), std::nullopt, std::move(job)));
        // Waits for the print page to finish, so the consent page closes only after it.
        co_await printing;
        if (!self) co_return;
    }
    quick_ui::showDone(this, L::t(QStringLiteral("consent.savedDone")),
                       format::joinDot({patient_.Name, shownTitle}));
    // Pops only if this page is still on top; otherwise the call would close some other page.
    if (auto* nav = qobject_cast<Nav*>(parentWidget()); nav && nav->top() == this) nav->pop(true);
}

// Runs on its own, without being awaited, so the page can close before the answer comes. A failure
// here does not undo the filed consent.
void ConsentSignPage::keepSignature(QString png) {
    // The page may be gone when the server answers: what went wrong is told on the window.
    QPointer<QWidget> window(this->window());
    Crash::run(
        [png, window]() -> QCoro::Task<> {
            std::optional<QString> refusal;
            std::exception_ptr failure;
            try {
                QCoro::Task<std::optional<QString>> keeping = ConsentForms::saveSignature(png);
                refusal = co_await keeping;
            } catch (...) {
                failure = std::current_exception();
            }
            // A refusal returned by the call and a thrown error end up in the same variable, so
            // one toast serves both.
            if (failure) refusal = Crash::describe(failure);
            if (refusal && window)
                dialogs::toast(window, L::f(QStringLiteral("consent.keepFailed"), {*refusal}));
            // Thrown again after the toast so that Crash::run receives the error too; a plain
            // refusal is only shown.
            if (failure) std::rethrow_exception(failure);
        },
        QStringLiteral("Consent.Signature"));
}
