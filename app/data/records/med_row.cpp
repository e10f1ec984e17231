#include "data/records/med_row.h"

#include "core/text/format.h"

void OrderedRow::add(const QString& column, const QVariant& value) {
    for (auto& c : cols_) {
        if (c.first == column) {
            c.second = value;
            return;
        }
    }
    cols_.append({column, value});
}

void OrderedRow::append(const OrderedRow& other) {
    for (const auto& c : other.cols_) add(c.first, c.second);
}

QStringList OrderedRow::columns() const {
    QStringList out;
    out.reserve(cols_.size());
    for (const auto& c : cols_) out.append(c.first);
    return out;
}

QVariant OrderedRow::value(const QString& column) const {
    for (const auto& c : cols_)
        if (c.first == column) return c.second;
    return {};
}

bool OrderedRow::contains(const QString& column) const {
    for (const auto& c : cols_)
        if (c.first == column) return true;
    return false;
}

QVariantMap OrderedRow::toMap() const {
    QVariantMap out;
    for (const auto& c : cols_) out.insert(c.first, c.second);
    return out;
}

namespace {

[[noreturn]] void fail(const QString& column, const char* what) {
    throw RowError(("column " + column + " " + what).toStdString());
}

bool isInteger(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
            return true;
        default:
            return false;
    }
}

bool isNumber(const QVariant& v) {
    return isInteger(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

}  // namespace

namespace rowread {

bool isNull(const QVariantMap& row, const QString& column) {
    const auto it = row.constFind(column);
    return it == row.constEnd() || !it->isValid() || it->isNull();
}

QString reqText(const QVariantMap& row, const QString& column) {
    if (isNull(row, column)) fail(column, "is missing");
    const QVariant& v = *row.constFind(column);
    if (v.typeId() != QMetaType::QString) fail(column, "is not text");
    return v.toString();
}

std::optional<QString> textOrNull(const QVariantMap& row, const QString& column) {
    if (isNull(row, column)) return std::nullopt;
    return reqText(row, column);
}

QString textOr(const QVariantMap& row, const QString& column, const QString& fallback) {
    return textOrNull(row, column).value_or(fallback);
}

long long reqInt(const QVariantMap& row, const QString& column) {
    if (isNull(row, column)) fail(column, "is missing");
    const QVariant& v = *row.constFind(column);
    if (!isInteger(v)) fail(column, "is not an integer");
    return v.toLongLong();
}

std::optional<long long> intOrNull(const QVariantMap& row, const QString& column) {
    if (isNull(row, column)) return std::nullopt;
    return reqInt(row, column);
}

double reqReal(const QVariantMap& row, const QString& column) {
    if (isNull(row, column)) fail(column, "is missing");
    const QVariant& v = *row.constFind(column);
    if (!isNumber(v)) fail(column, "is not a number");
    return v.toDouble();
}

std::optional<double> realOrNull(const QVariantMap& row, const QString& column) {
    if (isNull(row, column)) return std::nullopt;
    return reqReal(row, column);
}

bool truth(const QVariantMap& row, const QString& column) {
    if (isNull(row, column)) return false;
    const QVariant& v = *row.constFind(column);
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    return isNumber(v) && v.toDouble() == 1;
}

QDateTime reqTime(const QVariantMap& row, const QString& column) {
    if (isNull(row, column)) fail(column, "is missing");
    const auto t = format::parseIso(*row.constFind(column));
    if (!t) fail(column, "is not a time");
    return *t;
}

std::optional<QDateTime> timeOrNull(const QVariantMap& row, const QString& column) {
    if (isNull(row, column)) return std::nullopt;
    return format::parseIso(*row.constFind(column));
}

QString reqTimeText(const QVariantMap& row, const QString& column) {
    if (isNull(row, column)) fail(column, "is missing");
    auto t = format::storedIso(*row.constFind(column));
    if (!t) fail(column, "is not a time");
    return std::move(*t);
}

std::optional<QString> timeTextOrNull(const QVariantMap& row, const QString& column) {
    if (isNull(row, column)) return std::nullopt;
    return format::storedIso(*row.constFind(column));
}

}  // namespace rowread

namespace rowwrite {

QVariant flag(bool value) {
    return QVariant(value ? 1 : 0);
}

QVariant time(const std::optional<QDateTime>& value) {
    return value ? QVariant(format::iso(*value)) : QVariant();
}

QVariant text(const std::optional<QString>& value) {
    return value ? QVariant(*value) : QVariant();
}

QVariant integer(const std::optional<long long>& value) {
    return value ? QVariant(*value) : QVariant();
}

QVariant real(const std::optional<double>& value) {
    return value ? QVariant(*value) : QVariant();
}

}  // namespace rowwrite

QDateTime recordEpoch() {
    return QDateTime(QDate(2000, 1, 1), QTime(0, 0));
}
