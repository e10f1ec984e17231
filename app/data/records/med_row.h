#pragma once
// Reading and writing the rows of the clinical tables: a row read from the database is a map of
// column name to value; a row to write keeps its columns in a fixed order.
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>
#include <stdexcept>

#include "app_export.h"

// A required column is missing, NULL or of another type.
class NUV_APP_EXPORT RowError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Columns in the order they were added; a column added twice keeps its first place.
class NUV_APP_EXPORT OrderedRow {
  public:
    void add(const QString& column, const QVariant& value);
    void append(const OrderedRow& other);
    QStringList columns() const;
    QVariant value(const QString& column) const;
    bool contains(const QString& column) const;
    qsizetype size() const { return cols_.size(); }
    QVariantMap toMap() const;

  private:
    QList<QPair<QString, QVariant>> cols_;
};

// Typed reads of one column. `req*` raise RowError when the column is missing, NULL or mistyped.
namespace rowread {
NUV_APP_EXPORT bool isNull(const QVariantMap& row, const QString& column);
NUV_APP_EXPORT QString reqText(const QVariantMap& row, const QString& column);
// NULL or missing gives none; another type than text is an error.
NUV_APP_EXPORT std::optional<QString> textOrNull(const QVariantMap& row, const QString& column);
// NULL or missing gives the fallback.
NUV_APP_EXPORT QString textOr(const QVariantMap& row, const QString& column, const QString& fallback = {});
NUV_APP_EXPORT long long reqInt(const QVariantMap& row, const QString& column);
NUV_APP_EXPORT std::optional<long long> intOrNull(const QVariantMap& row, const QString& column);
// Any number taken as a real.
NUV_APP_EXPORT double reqReal(const QVariantMap& row, const QString& column);
NUV_APP_EXPORT std::optional<double> realOrNull(const QVariantMap& row, const QString& column);
// Truth values: the number 1 or the boolean true; anything else (missing included) is false.
NUV_APP_EXPORT bool truth(const QVariantMap& row, const QString& column);
// A time that must parse.
NUV_APP_EXPORT QDateTime reqTime(const QVariantMap& row, const QString& column);
// None for NULL, empty or unreadable text.
NUV_APP_EXPORT std::optional<QDateTime> timeOrNull(const QVariantMap& row, const QString& column);
// What `rowwrite::time` writes of `reqTime` and of `timeOrNull`, with the same failures, without
// making the time when its text is already the stored form.
NUV_APP_EXPORT QString reqTimeText(const QVariantMap& row, const QString& column);
NUV_APP_EXPORT std::optional<QString> timeTextOrNull(const QVariantMap& row, const QString& column);

// The same reads of a cell already found (null when the row lacks the column), for rows held by
// position; `column` only names it in a failure.
NUV_APP_EXPORT const QVariant* cellOf(const QVariantMap& row, const QString& column);
NUV_APP_EXPORT QString reqText(const QVariant* cell, const QString& column);
NUV_APP_EXPORT std::optional<QString> textOrNull(const QVariant* cell, const QString& column);
NUV_APP_EXPORT long long reqInt(const QVariant* cell, const QString& column);
NUV_APP_EXPORT std::optional<long long> intOrNull(const QVariant* cell, const QString& column);
NUV_APP_EXPORT double reqReal(const QVariant* cell, const QString& column);
NUV_APP_EXPORT std::optional<double> realOrNull(const QVariant* cell, const QString& column);
NUV_APP_EXPORT bool truth(const QVariant* cell);
NUV_APP_EXPORT QDateTime reqTime(const QVariant* cell, const QString& column);
NUV_APP_EXPORT std::optional<QDateTime> timeOrNull(const QVariant* cell);
NUV_APP_EXPORT QString reqTimeText(const QVariant* cell, const QString& column);
NUV_APP_EXPORT std::optional<QString> timeTextOrNull(const QVariant* cell);
}  // namespace rowread

// Values to write.
namespace rowwrite {
NUV_APP_EXPORT QVariant flag(bool value);
NUV_APP_EXPORT QVariant time(const std::optional<QDateTime>& value);
NUV_APP_EXPORT QVariant text(const std::optional<QString>& value);
NUV_APP_EXPORT QVariant integer(const std::optional<long long>& value);
NUV_APP_EXPORT QVariant real(const std::optional<double>& value);
}  // namespace rowwrite

// The time a new record holds until it is given one: 1 January 2000, 00:00 local.
NUV_APP_EXPORT QDateTime recordEpoch();
