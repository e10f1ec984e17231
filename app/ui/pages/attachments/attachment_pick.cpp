/*
 * Turns a user's choice of file into bytes ready to attach. The dialog yields a path, which
 * fromPath reads on a worker; a PDF passes through unchanged while anything else is compressed to
 * JPEG, and the size limit applies to the result. A refusal shows an alert and gives none. The
 * context widget may close during any wait, so it is guarded and the work then ends without a
 * message.
 */
#include "ui/pages/attachments/attachment_pick.h"

#include <QCoroSignal>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

#include "core/async/on_worker.h"
#include "core/l10n/l10n.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/attachments/photo_compress.h"

namespace {

QCoro::Task<std::optional<QString>> chooseAttachmentPath(QWidget* context, bool photoOnly) {
    // With a context, the dialog is a child of its window and is destroyed along with it; the
    // guard below detects that.
    auto* dialog =
        new QFileDialog(context ? context->window() : nullptr, L::t(QStringLiteral("med.attTitle")));
    dialog->setObjectName(QStringLiteral("attFileDialog"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(photoOnly ? QStringLiteral("(*.jpg *.jpeg *.png *.webp)")
                                    : QStringLiteral("(*.jpg *.jpeg *.png *.webp *.pdf)"));
    QPointer<QFileDialog> guard(dialog);
    dialog->open();
    // Without a time limit; none when the dialog goes with its window before it finished.
    QCoro::Task<std::optional<int>> closing =
        qCoro(dialog, &QFileDialog::finished, std::chrono::milliseconds{-1});
    const std::optional<int> code = co_await closing;
    if (!guard) co_return std::nullopt;
    const QStringList chosen = dialog->selectedFiles();
    // The choice is read before the dialog is let go. deleteLater is used because this code may be
    // running while the dialog is still emitting finished.
    dialog->deleteLater();
    if (!code || *code != QDialog::Accepted || chosen.isEmpty()) co_return std::nullopt;
    co_return chosen.first();
}

// The key is read before the first wait, as QCoro tasks start at once; callers can therefore pass
// a temporary string.
QCoro::Task<> refusePick(QWidget* context, const QString& key) {
    QCoro::Task<> telling = dialogs::alert(context, L::t(QStringLiteral("med.attTitle")), L::t(key));
    co_await telling;
}

}  // namespace

QCoro::Task<std::optional<PickedFile>> attachment_pick::pickAttachmentFile(QWidget* context, bool photoOnly) {
    QPointer<QWidget> guard(context);
    QCoro::Task<std::optional<QString>> choosing = chooseAttachmentPath(context, photoOnly);
    const std::optional<QString> path = co_await choosing;
    if (!path || !guard) co_return std::nullopt;
    QCoro::Task<std::optional<PickedFile>> reading = fromPath(context, *path);
    co_return co_await reading;
}

QCoro::Task<std::optional<PickedFile>> attachment_pick::fromPath(QWidget* context, QString path) {
    QPointer<QWidget> guard(context);
    const QFileInfo info(path);
    // The suffix decides, not the content: "Scan.PDF" counts as a PDF, and any other name is
    // treated as a photo that must decode.
    const bool pdf = info.suffix().toLower() == QLatin1String("pdf");
    // A PDF is stored as it is: one over the limit is refused before it is read.
    if (pdf && info.size() > kMaxBytes) {
        QCoro::Task<> telling = refusePick(context, QStringLiteral("med.attTooBig"));
        co_await telling;
        co_return std::nullopt;
    }
    // The path is captured by value for the worker thread. None means the file could not be
    // opened, which is reported further down.
    QCoro::Task<std::optional<QByteArray>> reading = onWorker([path]() -> std::optional<QByteArray> {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        return file.readAll();
    });
    std::optional<QByteArray> bytes = co_await reading;
    if (!guard) co_return std::nullopt;
    // Photos were not measured before reading, since compression may bring a 9 MB picture under
    // the limit.
    if (bytes && !pdf) {
        QCoro::Task<std::optional<QByteArray>> compressing = photo_compress::onWorker(*bytes);
        bytes = co_await compressing;
        if (!guard) co_return std::nullopt;
        // Handled here so that a picture that does not decode gets its own message, apart from a
        // file that could not be read.
        if (!bytes) {
            QCoro::Task<> telling = refusePick(context, QStringLiteral("pic.notImage"));
            co_await telling;
            co_return std::nullopt;
        }
    }
    if (!bytes) {
        QCoro::Task<> telling = refusePick(context, QStringLiteral("att.noOpen"));
        co_await telling;
        co_return std::nullopt;
    }
    // For a photo this measures the compressed JPEG; for a PDF it checks the bytes really read, in
    // case the file grew after the first test. Exactly 5,242,880 bytes still passes.
    if (bytes->size() > kMaxBytes) {
        QCoro::Task<> telling = refusePick(context, QStringLiteral("med.attTooBig"));
        co_await telling;
        co_return std::nullopt;
    }
    // The name is kept as chosen even after compression: "scan.png" keeps that name while its mime
    // is image/jpeg.
    co_return PickedFile{info.fileName(),
                         pdf ? QStringLiteral("application/pdf") : QStringLiteral("image/jpeg"),
                         std::move(*bytes)};
}
