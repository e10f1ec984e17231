/*
 * Shows one attachment: load takes the bytes from the local vault or, failing that, from the
 * server through fetch, and show then opens a PDF in the system viewer or inserts the decoded
 * image below the status line. remove asks for a reason, tells the server first and marks the
 * record on this device after that. These coroutines can outlast the page, so a QPointer to it is
 * tested after a wait before members are used again. A failed fetch is reported in the status
 * line, a failed removal in an alert.
 */
#include "ui/pages/attachments/attachment_page.h"

#include <QDesktopServices>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

#include "core/async/on_worker.h"
#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/log/uncaught.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/local/file_vault.h"
#include "data/store/med_store.h"
#include "net/api_client.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "sync/failure_kind.h"
#include "sync/sync_service.h"
#include "ui/nav/dialogs.h"
#include "ui/nav/nav.h"
#include "ui/pages/attachments/attachment_image.h"
#include "ui/pages/attachments/attachment_kinds.h"
#include "ui/parts/clinic_header.h"
#include "ui/pics/image_bytes.h"

namespace {
constexpr int kAttReasonMax = 200;

// Has three outcomes: a text saying why this session works locally only, none when offline (the
// caller then supplies its own wording), and an empty string when the server may be asked. Callers
// therefore stop on `!reason || !reason->isEmpty()`. The local-only reason wins when both apply.
std::optional<QString> needsServerReason() {
    if (const std::optional<QString> reason = AppSession::localOnlyReason()) return reason;
    if (AppSession::offline()) return std::nullopt;
    return QString();
}
}  // namespace

AttachmentPage::AttachmentPage(MedAttachment attachment, bool canRemove, QWidget* parent)
    : QWidget(parent), attachment_(std::move(attachment)), canRemove_(canRemove) {
    setObjectName(QStringLiteral("attachmentPage"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(new ClinicHeader(attachment_kinds::titleOf(attachment_)));
    body_ = new QVBoxLayout;
    body_->setContentsMargins(16, 12, 16, 16);
    body_->setSpacing(12);
    box->addLayout(body_, 1);
    statusLine_ = new KitText(QString(), [] { return T::reg(13, C::muted()); });
    statusLine_->setObjectName(QStringLiteral("attStatus"));
    statusLine_->setAlignment(Qt::AlignCenter);
    body_->addWidget(statusLine_);
    body_->addStretch(1);
    if (removable()) {
        auto* remove = new Btn(L::t(QStringLiteral("med.attRemove")), BtnKind::plain);
        remove->setObjectName(QStringLiteral("attRemove"));
        remove->setTextColor(C::danger());
        remove->setFullWidth(true);
        remove->setOnPressed([this] { Uncaught::spawn(this->remove()); });
        body_->addWidget(remove);
    }
    // Started last, because load writes to statusLine_ and inserts into body_, which must both
    // exist by then.
    Uncaught::spawn(load());
}

bool AttachmentPage::removable() const {
    if (!canRemove_ || !AppSession::med().canTreat) return false;
    // Consents need an administrator on top of the conditions above; for other kinds those
    // conditions are enough.
    return attachment_.Kind != QLatin1String("consent") || AppSession::isAdmin();
}

bool AttachmentPage::_matches(const MedAttachment& a, const QByteArray& bytes) {
    // The size is compared first, so the hash is computed only when the lengths agree. Only the
    // record's hash is lowered, so the comparison counts on sha256Hex giving lowercase digits.
    return bytes.size() == a.SizeBytes && FileVault::sha256Hex(bytes) == a.Sha256.toLower();
}

void AttachmentPage::setStatus(const QString& text) {
    status_ = text;
    statusLine_->setText(text);
}

// The texts are taken by value: the coroutine keeps its own copies while the alert is open,
// whatever becomes of the caller's strings.
QCoro::Task<> AttachmentPage::tell(QString title, QString message) {
    QCoro::Task<> telling = dialogs::alert(this, title, message);
    co_await telling;
}

QCoro::Task<> AttachmentPage::load() {
    QPointer<AttachmentPage> self(this);
    QCoro::Task<std::optional<QByteArray>> reading = FileVault::read(attachment_.Id);
    std::optional<QByteArray> bytes = co_await reading;
    if (!self) co_return;
    // A vault miss leads to the server. When fetch gives nothing it has already put the reason in
    // the status line, so load just ends.
    if (!bytes) {
        QCoro::Task<std::optional<QByteArray>> fetching = fetch();
        bytes = co_await fetching;
        if (!self || !bytes) co_return;
    }
    // Set before show, which may still replace this line with an error when the file turns out not
    // to open.
    setStatus(format::ymdHm(attachment_.TakenAt) + QStringLiteral(" · ") + attachment_.CreatedBy);
    QCoro::Task<> showing = show(std::move(*bytes));
    co_await showing;
}

// The file from the server, kept in the vault once it proves to be this attachment's; none with the
// reason in the status line.
QCoro::Task<std::optional<QByteArray>> AttachmentPage::fetch() {
    QPointer<AttachmentPage> self(this);
    if (const std::optional<QString> reason = needsServerReason(); !reason || !reason->isEmpty()) {
        setStatus(reason.value_or(L::t(QStringLiteral("med.attOffline"))));
        co_return std::nullopt;
    }
    setStatus(L::t(QStringLiteral("med.attLoading")));
    std::exception_ptr failure;
    std::optional<QByteArray> data;
    try {
        QCoro::Task<Js> asking = ApiClient::attachGet(attachment_.Id);
        const Js reply = co_await asking;
        if (!self) co_return std::nullopt;
        if (!reply.b(QStringLiteral("ok"))) {
            const QString message = reply.message().value_or(QString());
            setStatus(message.isEmpty() ? L::t(QStringLiteral("svc.unexpected")) : message);
            co_return std::nullopt;
        }
        // By default fromBase64 skips characters outside its alphabet instead of failing, so it is
        // the size and hash test below that catches a damaged reply.
        data = QByteArray::fromBase64(reply.s(QStringLiteral("data")).toLatin1());
        if (!_matches(attachment_, *data)) {
            setStatus(L::t(QStringLiteral("att.badFile")));
            co_return std::nullopt;
        }
        // Saving comes after the check, so a mismatched reply never enters the vault from here. A
        // failed save counts as a failed fetch: it lands in the catch and the bytes are not
        // returned.
        QCoro::Task<> keeping = FileVault::save(attachment_.Id, *data);
        co_await keeping;
    } catch (...) {
        failure = std::current_exception();
    }
    // This may return data even though the page closed during the save; load tests its own guard
    // before using it.
    if (!failure) co_return data;
    if (!self) co_return std::nullopt;
    // A network failure is also reported to SyncService and shown as being offline; other failures
    // are described in the status line only.
    if (failureKindOf(failure) == FailureKind::Network) {
        SyncService::wentOffline();
        setStatus(L::t(QStringLiteral("med.attOffline")));
    } else {
        setStatus(Crash::describe(failure));
    }
    co_return std::nullopt;
}

QCoro::Task<> AttachmentPage::show(QByteArray bytes) {
    QPointer<AttachmentPage> self(this);
    if (attachment_.isPdf()) {
        // Only a real PDF reaches the outside viewer, as an owner-only copy deleted by exit.
        bool opened = false;
        if (bytes.startsWith("%PDF-")) {
            QCoro::Task<QString> writing = FileVault::tempPlain(bytes);
            const QString path = co_await writing;
            if (!self) co_return;
            opened = QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        }
        // Reached both when the bytes do not start with the PDF mark and when the system could not
        // open the file. On success the date and creator stay in the status line.
        if (!opened) setStatus(L::t(QStringLiteral("att.noOpen")));
        co_return;
    }
    // Decoding runs on a worker to keep the UI responsive. The lambda holds its own QByteArray,
    // which shares the data, so it stays valid if the page closes meanwhile.
    QCoro::Task<QImage> decoding = onWorker([bytes] { return image_bytes::decode(bytes); });
    const QImage image = co_await decoding;
    if (!self) co_return;
    if (image.isNull()) {
        setStatus(L::t(QStringLiteral("pic.notImage")));
        co_return;
    }
    // Kept only once decoding has succeeded, so bytes() never offers data that is not on screen as
    // an image.
    bytes_ = std::move(bytes);
    // Index 0 is the status line, so the image goes right under it, ahead of the stretch and the
    // remove button.
    body_->insertWidget(1, new AttachmentImage(image), 1);
}

QCoro::Task<> AttachmentPage::remove() {
    // The right is checked here too: a hidden button is no guard.
    if (!removable()) co_return;
    QPointer<AttachmentPage> self(this);
    const QString title = L::t(QStringLiteral("med.attRemove"));
    // Removal needs the server's answer, so without a connection it is refused with an alert and
    // not queued for later.
    if (const std::optional<QString> reason = needsServerReason(); !reason || !reason->isEmpty()) {
        QCoro::Task<> telling = tell(title, reason.value_or(L::t(QStringLiteral("med.needNet"))));
        co_await telling;
        co_return;
    }
    dialogs::PromptOptions options;
    options.maxLength = kAttReasonMax;
    QCoro::Task<std::optional<QString>> asking =
        dialogs::prompt(this, title, L::t(QStringLiteral("med.attRemovePrompt")), options);
    const std::optional<QString> typed = co_await asking;
    // A cancelled prompt and a reason of nothing but spaces both end the removal silently.
    if (!self || !typed || typed->trimmed().isEmpty()) co_return;
    // Cut again after trimming, so the limit of 200 holds whatever length the prompt let through.
    const QString why = typed->trimmed().left(kAttReasonMax);
    std::exception_ptr failure;
    try {
        // A record still marked Dirty is turned away with a request to sync first, before the
        // server is asked to remove it.
        if (attachment_.Dirty) {
            QCoro::Task<> telling = tell(title, L::t(QStringLiteral("med.attSyncFirst")));
            co_await telling;
            co_return;
        }
        QCoro::Task<Js> sending = ApiClient::attachRemove(attachment_.Id, why);
        const Js reply = co_await sending;
        if (!self) co_return;
        if (!reply.b(QStringLiteral("ok"))) {
            const QString message = reply.message().value_or(QString());
            QCoro::Task<> telling =
                tell(L::t(QStringLiteral("error")),
                     message.isEmpty() ? L::t(QStringLiteral("svc.unexpected")) : message);
            co_await telling;
            co_return;
        }
        // The local mark follows the server's consent, so a refusal leaves the record on this
        // device as it was.
        QCoro::Task<> marking = MedStore::markAttachmentRemoved(attachment_.Id);
        co_await marking;
        if (!self) co_return;
        // Popping is right only while this page is on top; otherwise the call would close some
        // other page.
        if (auto* nav = qobject_cast<Nav*>(parentWidget()); nav && nav->top() == this) nav->pop(true);
        co_return;
    } catch (...) {
        // C++ does not allow co_await inside a catch handler, so the exception is kept and the
        // alert is shown after the block.
        failure = std::current_exception();
    }
    if (!self) co_return;
    QCoro::Task<> telling = tell(L::t(QStringLiteral("error")), Crash::describe(failure));
    co_await telling;
}
