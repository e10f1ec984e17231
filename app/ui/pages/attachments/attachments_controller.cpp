/*
 * Reads the attachment list for a fixed set of ids and keeps the latest result, emitting changed
 * each time it is replaced.
 */
#include "ui/pages/attachments/attachments_controller.h"

#include <QPointer>

#include "data/store/med_store.h"

namespace {
std::optional<QString> attIdOrNone(std::optional<QString> id) {
    // An id of spaces counts as none too; any other id is passed on untrimmed.
    if (!id || id->trimmed().isEmpty()) return std::nullopt;
    return id;
}
}  // namespace

AttachmentsController::AttachmentsController(QString patientId, std::optional<QString> visitId,
                                             std::optional<QString> apptId, QObject* parent)
    : QObject(parent),
      patientId_(std::move(patientId)),
      visitId_(attIdOrNone(std::move(visitId))),
      apptId_(attIdOrNone(std::move(apptId))) {}

std::optional<int> AttachmentsController::count() const {
    if (!items_) return std::nullopt;
    return int(items_->size());
}

QCoro::Task<> AttachmentsController::load() {
    // Numbers each load. If a second starts while the first waits, generation_ is 2 and the first,
    // holding 1, drops its result.
    const int mine = ++generation_;
    QPointer<AttachmentsController> self(this);
    QCoro::Task<QList<MedAttachment>> reading = MedStore::attachments(patientId_, apptId_, visitId_);
    QList<MedAttachment> found = co_await reading;
    if (!self || mine != generation_) co_return;
    items_ = std::move(found);
    emit changed();
}
