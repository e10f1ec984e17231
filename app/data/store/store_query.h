#pragma once
// Reads of the records store on the owner's database, opened on demand: the rows of one query, or
// the records they hold, each read by its type's row reader.
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantList>

#include "app_export.h"
#include "data/db/clinic_db.h"

namespace storequery {

NUV_APP_EXPORT QCoro::Task<QList<DbRow>> rows(QString sql, QVariantList args = {});

template <class T>
QList<T> records(const QList<DbRow>& rows) {
    QList<T> out;
    out.reserve(rows.size());
    for (const DbRow& r : rows) out.append(T::fromRow(r));
    return out;
}

template <class T>
QCoro::Task<QList<T>> read(QString sql, QVariantList args = {}) {
    QCoro::Task<QList<DbRow>> reading = rows(std::move(sql), std::move(args));
    co_return records<T>(co_await reading);
}

}  // namespace storequery
