#pragma once
// One outbox entry: a local change the server has not accepted yet.
#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <optional>

#include "app_export.h"

struct NUV_APP_EXPORT PendingOp {
    qint64 id = 0;  // 0 until stored
    QString scope;  // the full owner scope (clinic slug, ":" and user)
    QString kind;   // "patient", "visit", "appt", "result", "att", "pay" or "bill"
    QString recordId;
    QString payloadJson;
    QString descr;
    QDateTime createdAt;
    int attempts = 0;
    std::optional<QString> lastError;

    // createdAt defaults to the current local time.
    static PendingOp make(QString scope, QString kind, QString recordId, QString payloadJson, QString descr);
    // Throws std::runtime_error when a typed column holds another type.
    static PendingOp fromRow(const QVariantMap& row);
};
