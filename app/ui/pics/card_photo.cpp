#include "ui/pics/card_photo.h"

#include <QBuffer>
#include <QCoroSignal>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPointer>
#include <QUrl>

#include "core/async/on_worker.h"

namespace {
constexpr int kCardLongSide = 1600;
constexpr int kCardQuality = 80;
// A picture from outside is never decoded past this many megabytes of pixels.
constexpr int kCardDecodeLimitMb = 256;
}  // namespace

namespace card_photo {

QByteArray compress(const QByteArray& bytes) {
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    QImageReader reader(&in);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(kCardDecodeLimitMb);
    QImage image = reader.read();
    if (image.isNull()) return bytes;
    if (std::max(image.width(), image.height()) > kCardLongSide)
        image = image.scaled(kCardLongSide, kCardLongSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (image.hasAlphaChannel()) {
        // JPEG has no transparency: what was clear becomes white, as on paper.
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, image);
        p.end();
        image = flat;
    }
    QByteArray out;
    QBuffer sink(&out);
    sink.open(QIODevice::WriteOnly);
    QImageWriter writer(&sink, "jpeg");
    writer.setQuality(kCardQuality);
    if (!writer.write(image) || out.isEmpty()) return bytes;
    return out;
}

QCoro::Task<QByteArray> load(QString path) {
    QCoro::Task<QByteArray> working = onWorker([path] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return QByteArray();
        const QByteArray raw = file.readAll();
        return raw.isEmpty() ? raw : compress(raw);
    });
    QByteArray done = co_await working;
    co_return done;
}

QCoro::Task<std::optional<QByteArray>> pick(QWidget* context, QString title) {
    auto* dialog = new QFileDialog(context ? context->window() : nullptr, title);
    dialog->setObjectName(QStringLiteral("card-photo-dialog"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(QStringLiteral("Images (*.bmp *.gif *.jpeg *.jpg *.png *.webp)"));
    QPointer<QFileDialog> guard(dialog);
    dialog->open();
    // Without a time limit; none when the dialog goes with its window before it finished.
    QCoro::Task<std::optional<int>> closing =
        qCoro(dialog, &QFileDialog::finished, std::chrono::milliseconds{-1});
    const std::optional<int> code = co_await closing;
    if (!guard) co_return std::nullopt;
    const QList<QUrl> chosen = dialog->selectedUrls();
    dialog->deleteLater();
    if (!code || *code != QDialog::Accepted || chosen.isEmpty() || !chosen.first().isLocalFile())
        co_return std::nullopt;
    QCoro::Task<QByteArray> loading = load(chosen.first().toLocalFile());
    QByteArray bytes = co_await loading;
    if (bytes.isEmpty()) co_return std::nullopt;
    co_return bytes;
}

QString jpegDataUrl(const QByteArray& jpeg) {
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(jpeg.toBase64());
}

}  // namespace card_photo
