/*
 * Takes an attachment from the file picker to the store and back to the screen. add and
 * addCaptionedPhoto gather the input and both end in store, which saves, runs the follow-up and
 * reloads the controller. The widget and the controller can each disappear during a wait, so both
 * are held in QPointers and checked before the next step. Exceptions from any step are caught in
 * the two entry points and shown in an alert.
 */
#include "ui/pages/attachments/attachment_adding.h"

#include <QPointer>

#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "data/store/med_store.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/attachments/attachment_kinds.h"
#include "ui/pages/attachments/attachments_controller.h"
#include "ui/parts/after_save.h"

namespace {
constexpr int kAttCaptionMax = 120;

// Shows nothing when the widget is already gone; the failure is then dropped.
QCoro::Task<> tellAddFailure(QPointer<QWidget> context, std::exception_ptr failure) {
    if (!context) co_return;
    QCoro::Task<> telling = dialogs::alert(context, L::t(QStringLiteral("error")), Crash::describe(failure));
    co_await telling;
}
}  // namespace

QCoro::Task<> attachment_adding::store(AttachmentsController* controller, PickedFile file, QString kind,
                                       QString caption) {
    // The controller must be alive when this is called, as its ids are read before the first wait.
    // After that it may go away: the file is still saved and followed up, and only the reload is
    // skipped.
    QPointer<AttachmentsController> c(controller);
    QCoro::Task<MedAttachment> adding =
        MedStore::addAttachment(c->patientId(), c->visitId(), kind, caption, file.name, file.mime,
                                std::move(file.bytes), c->apptId());
    co_await adding;
    QCoro::Task<> following = after_save::followUp(QStringLiteral("Attach.Sync"));
    co_await following;
    if (!c) co_return;
    QCoro::Task<> loading = c->load();
    co_await loading;
}

QCoro::Task<> attachment_adding::add(QWidget* context, AttachmentsController* controller, bool photoOnly) {
    QPointer<QWidget> guard(context);
    QPointer<AttachmentsController> c(controller);
    std::exception_ptr failure;
    try {
        QCoro::Task<std::optional<PickedFile>> picking =
            attachment_pick::pickAttachmentFile(context, photoOnly);
        std::optional<PickedFile> picked = co_await picking;
        if (!picked || !guard || !c) co_return;
        QStringList names;
        // The names follow the order of all(), so the chosen index can be used on all() again
        // below.
        for (const QString& kind : attachment_kinds::all()) names << attachment_kinds::nameOf(kind);
        QCoro::Task<std::optional<int>> choosing =
            dialogs::actionSheet(context, L::t(QStringLiteral("med.attKind")), names);
        const std::optional<int> chosen = co_await choosing;
        if (!chosen || *chosen < 0 || *chosen >= names.size() || !guard || !c) co_return;
        dialogs::PromptOptions options;
        options.maxLength = kAttCaptionMax;
        QCoro::Task<std::optional<QString>> asking = dialogs::prompt(
            context, L::t(QStringLiteral("med.attTitle")), L::t(QStringLiteral("med.attCaption")), options);
        const std::optional<QString> caption = co_await asking;
        if (!guard || !c) co_return;
        // A dismissed caption does not cancel; the file is stored with an empty one. Trimming
        // comes before the cut, so outer spaces do not use up the 120 characters.
        QCoro::Task<> storing = store(c, std::move(*picked), attachment_kinds::all().at(*chosen),
                                      caption.value_or(QString()).trimmed().left(kAttCaptionMax));
        co_await storing;
    } catch (...) {
        // co_await is not allowed inside a catch block, so the exception is kept and reported
        // after it.
        failure = std::current_exception();
    }
    if (failure) {
        QCoro::Task<> telling = tellAddFailure(guard, failure);
        co_await telling;
    }
}

// False covers both backing out and a failure; only the failure shows an alert. The caption is
// passed on exactly as given, without the trimming and cutting that add does.
QCoro::Task<bool> attachment_adding::addCaptionedPhoto(QWidget* context, AttachmentsController* controller,
                                                       QString caption) {
    QPointer<QWidget> guard(context);
    QPointer<AttachmentsController> c(controller);
    std::exception_ptr failure;
    try {
        QCoro::Task<std::optional<PickedFile>> picking = attachment_pick::pickAttachmentFile(context, true);
        std::optional<PickedFile> picked = co_await picking;
        if (!picked || !guard || !c) co_return false;
        QCoro::Task<> storing = store(c, std::move(*picked), QStringLiteral("photo"), caption);
        co_await storing;
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached only after an exception, since every path through the try block returns.
    QCoro::Task<> telling = tellAddFailure(guard, failure);
    co_await telling;
    co_return false;
}
