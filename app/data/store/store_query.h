#pragma once
// Reads of the records store on the owner's database, opened on demand: the rows of one query, or
// the records they hold, each read by its type's row reader.
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantList>
#include <memory>

#include "app_export.h"
#include "data/db/clinic_db.h"
#include "data/store/sliced_jobs.h"

namespace storequery {

NUV_APP_EXPORT QCoro::Task<QList<DbRow>> rows(QString sql, QVariantList args = {});
// The rows as lists of values in column order (ClinicDb::table).
NUV_APP_EXPORT QCoro::Task<SqlResult> table(QString sql, QVariantList args = {});

// Rows per background job of `readMany`: enough that a job outweighs its start.
constexpr qsizetype manyRowsPerJob = 250;

// The records of a query of many rows, in row order, each made by `T::fromValues` on background
// threads a slice of rows at a time (no map per row, the columns placed once); the first failure
// of a row in row order is rethrown.
template <class T>
QCoro::Task<QList<T>> readMany(QString sql, QVariantList args = {}) {
    QCoro::Task<SqlResult> reading = table(std::move(sql), std::move(args));
    const auto result = std::make_shared<const SqlResult>(co_await reading);
    const auto places = std::make_shared<const typename T::Places>(T::placesIn(result->columns));
    QCoro::Task<QList<T>> making = sliced_jobs::run<T>(
        result->rows.size(), manyRowsPerJob, [result, places](qsizetype from, qsizetype to) {
            QList<T> out;
            out.reserve(to - from);
            for (qsizetype i = from; i < to; ++i) out.append(T::fromValues(result->rows[i], *places));
            return out;
        });
    co_return co_await making;
}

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
