/*
 * Carries a consent from the choice to the patient's file. takeConsent() shows the chooser and
 * goes on to the signing page, to a paper file or to the forms page; the paper branch picks a
 * path, reads and shrinks the file off the UI thread, checks its size and stores it as an
 * attachment. The result travels back as a bool that tells whether something was filed. Since a
 * widget can be destroyed during a wait, the context is held in a QPointer and tested before it is
 * used again.
 */
#include "ui/pages/consent/consent_page.h"

#include <QCoroSignal>
#include <QFile>
#include <QFileDialog>
#include <QPointer>

#include "core/async/on_worker.h"
#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "data/store/med_store.h"
#include "print/engine/print_engine.h"
#include "print/printers/print_router.h"
#include "sync/catalogues/consent_forms.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/attachments/photo_compress.h"
#include "ui/pages/consent/consent_chooser.h"
#include "ui/pages/consent/consent_forms_page.h"
#include "ui/pages/consent/consent_rules.h"
#include "ui/pages/consent/consent_sign_page.h"
#include "ui/parts/after_save.h"
#include "ui/quick/quick_targets.h"

namespace {

// Gives the chosen path, or none when the dialog is cancelled or destroyed. The dialog is opened
// without blocking and its finished signal is awaited, so the event loop keeps running.
QCoro::Task<std::optional<QString>> choosePaperPath(QWidget* context) {
    auto* dialog =
        new QFileDialog(context ? context->window() : nullptr, L::t(QStringLiteral("consent.paper")));
    dialog->setObjectName(QStringLiteral("consentFileDialog"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("(*.jpg *.jpeg *.png *.webp *.pdf)"));
    QPointer<QFileDialog> guard(dialog);
    dialog->open();
    // A timeout of -1 means waiting without limit, as the user may take any time to choose.
    QCoro::Task<std::optional<int>> closing =
        qCoro(dialog, &QFileDialog::finished, std::chrono::milliseconds{-1});
    const std::optional<int> code = co_await closing;
    // The dialog is a child of the window and goes with it, so this test must come before the
    // dialog is touched again.
    if (!guard) co_return std::nullopt;
    const QStringList chosen = dialog->selectedFiles();
    dialog->deleteLater();
    if (!code || *code != QDialog::Accepted || chosen.isEmpty()) co_return std::nullopt;
    co_return chosen.first();
}

// The paper as it is filed: a PDF unchanged, a picture compressed (kept as read when it does not
// decode); none when the file cannot be read.
QCoro::Task<std::optional<QByteArray>> readPaper(QString path, bool pdf) {
    // The path is captured by copy because the lambda runs on another thread. None is returned
    // only when the file does not open.
    QCoro::Task<std::optional<QByteArray>> reading = onWorker([path]() -> std::optional<QByteArray> {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        return file.readAll();
    });
    std::optional<QByteArray> bytes = co_await reading;
    if (!bytes || pdf) co_return bytes;
    QCoro::Task<std::optional<QByteArray>> compressing = photo_compress::onWorker(*bytes);
    const std::optional<QByteArray> compressed = co_await compressing;
    co_return compressed ? compressed : bytes;
}

// Takes the context as a QPointer and the texts by value, so they hold over the wait. With the
// context gone there is nowhere to show the alert and it is left out.
QCoro::Task<> tellPaper(QPointer<QWidget> context, QString title, QString message) {
    if (!context) co_return;
    QCoro::Task<> telling = dialogs::alert(context, title, message);
    co_await telling;
}

}  // namespace

namespace consent_page {

QCoro::Task<QByteArray> consentPdf(QString html) {
    QCoro::Task<QByteArray> making = PrintRouter::engine().pdf(std::move(html));
    co_return co_await making;
}

QCoro::Task<bool> addPaperFile(QWidget* context, MedPatient patient, std::optional<QString> visitId,
                               QString path) {
    QPointer<QWidget> guard(context);
    const QString name = consent_rules::baseName(path);
    const bool pdf = consent_rules::isPdfName(name);
    // C++ does not allow co_await inside a catch block, so the exception is kept here and shown
    // after it. A refusal is kept apart from a failure because it has its own title and no
    // exception behind it.
    std::exception_ptr failure;
    std::optional<QString> refusal;
    try {
        QCoro::Task<std::optional<QByteArray>> reading = readPaper(path, pdf);
        const std::optional<QByteArray> bytes = co_await reading;
        // Thrown rather than returned, so an unreadable file takes the same way to the alert as an
        // error from the store.
        if (!bytes) throw std::runtime_error(L::t(QStringLiteral("att.noOpen")).toStdString());
        // The size is measured after compression: a photo above kPaperMax on disk is accepted once
        // its compressed bytes fit, while a PDF is judged at its full size. Exactly kPaperMax
        // bytes still pass.
        if (bytes->size() > consent_rules::kPaperMax) {
            refusal = L::t(QStringLiteral("consent.paperTooBig"));
        } else {
            QCoro::Task<MedAttachment> adding = MedStore::addAttachment(
                patient.Id, visitId, QStringLiteral("consent"), L::t(QStringLiteral("consent.signed")), name,
                pdf ? QStringLiteral("application/pdf") : QStringLiteral("image/jpeg"), *bytes);
            co_await adding;
            QCoro::Task<> following = after_save::followUp(QStringLiteral("Consent.Sync"));
            co_await following;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        QCoro::Task<> telling = tellPaper(guard, L::t(QStringLiteral("error")), Crash::describe(failure));
        co_await telling;
        co_return false;
    }
    if (refusal) {
        QCoro::Task<> telling = tellPaper(guard, L::t(QStringLiteral("med.attTitle")), *refusal);
        co_await telling;
        co_return false;
    }
    // By now the attachment is stored, so the result is true even when the context is gone and the
    // notice cannot be shown.
    if (guard) quick_ui::showDone(guard, L::t(QStringLiteral("consent.savedDone")), patient.Name);
    co_return true;
}

// Files nothing if the context went away while the dialog was open, even when a path was chosen.
QCoro::Task<bool> addPaperConsent(QWidget* context, MedPatient patient, std::optional<QString> visitId) {
    QPointer<QWidget> guard(context);
    QCoro::Task<std::optional<QString>> choosing = choosePaperPath(context);
    const std::optional<QString> path = co_await choosing;
    if (!path || !guard) co_return false;
    QCoro::Task<bool> filing = addPaperFile(context, std::move(patient), std::move(visitId), *path);
    co_return co_await filing;
}

QCoro::Task<bool> takeConsent(QWidget* context, MedPatient patient, QString doctorUser,
                              std::optional<QString> visitId) {
    QPointer<QWidget> guard(context);
    QCoro::Task<QList<ConsentForm>> reading = ConsentForms::active();
    QList<ConsentForm> forms = co_await reading;
    if (!guard) co_return false;
    QCoro::Task<std::optional<consent_chooser::Choice>> choosing =
        consent_chooser::choose(context, std::move(forms));
    const std::optional<consent_chooser::Choice> choice = co_await choosing;
    if (!guard || !choice) co_return false;
    // The paper and manage branches return from inside the switch; only a chosen form leaves it
    // and reaches the signing page.
    switch (choice->kind) {
        case consent_chooser::Choice::Kind::paper: {
            QCoro::Task<bool> filing = addPaperConsent(context, std::move(patient), std::move(visitId));
            co_return co_await filing;
        }
        case consent_chooser::Choice::Kind::manage: {
            QCoro::Task<QVariant> managing = dialogs::push(context, new ConsentFormsPage);
            co_await managing;
            // Managing forms files no consent, so the caller gets false whatever was changed
            // there.
            co_return false;
        }
        case consent_chooser::Choice::Kind::form:
            break;
    }
    QCoro::Task<QVariant> signing = dialogs::push(
        context, new ConsentSignPage(std::move(patient), choice->form, std::move(visitId), doctorUser));
    const QVariant result = co_await signing;
    // An invalid QVariant converts to false, so a signing page closed without a result counts as
    // nothing filed.
    co_return result.toBool();
}

}  // namespace consent_page
