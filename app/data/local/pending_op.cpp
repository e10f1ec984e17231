/*
 * Makes outbox entries, either new ones from a local change or ones read back from a stored row. A
 * new entry keeps id 0 and no attempts, while a row is checked column by column before it is
 * accepted.
 */
#include "data/local/pending_op.h"

#include <stdexcept>

#include "core/env/clock.h"
#include "core/text/format.h"

namespace {

// Compares the type without converting: Attempts held as the text "5" is refused, not read as 5. A
// missing column gives an invalid value and fails the same way.
QVariant required(const QVariantMap& row, const char* column, QMetaType::Type type) {
    const QVariant v = row.value(QString::fromLatin1(column));
    if (v.typeId() != type) throw std::runtime_error(std::string("PendingOp: bad column ") + column);
    return v;
}

}  // namespace

PendingOp PendingOp::make(QString scope, QString kind, QString recordId, QString payloadJson, QString descr) {
    PendingOp op;
    op.scope = std::move(scope);
    op.kind = std::move(kind);
    op.recordId = std::move(recordId);
    op.payloadJson = std::move(payloadJson);
    op.descr = std::move(descr);
    op.createdAt = Clock::now();
    return op;
}

PendingOp PendingOp::fromRow(const QVariantMap& row) {
    PendingOp op;
    op.id = required(row, "Id", QMetaType::LongLong).toLongLong();
    op.scope = required(row, "Scope", QMetaType::QString).toString();
    op.kind = required(row, "Kind", QMetaType::QString).toString();
    op.recordId = required(row, "RecordId", QMetaType::QString).toString();
    op.payloadJson = required(row, "PayloadJson", QMetaType::QString).toString();
    op.descr = required(row, "Descr", QMetaType::QString).toString();
    // Unlike the required columns, a missing or unparsable time falls back to now, so it does not
    // make the entry unreadable.
    op.createdAt = format::parseIso(row.value(QStringLiteral("CreatedAt")).toString()).value_or(Clock::now());
    op.attempts = int(required(row, "Attempts", QMetaType::LongLong).toLongLong());
    const QVariant last = row.value(QStringLiteral("LastError"));
    if (last.typeId() == QMetaType::QString) {
        op.lastError = last.toString();
    } else if (last.isValid()) {
        throw std::runtime_error("PendingOp: bad column LastError");
    }
    return op;
}
