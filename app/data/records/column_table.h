#pragma once
// The stored columns of a record type, listed once with the member each fills: reading a row,
// writing one and the values the engine stores of a row all follow from that list.
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <algorithm>
#include <initializer_list>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/text/whole_number.h"
#include "data/records/med_row.h"

namespace column_table {

// A column whose NULL or absence reads as the fallback; a value of another type still fails.
template <class R, class T>
struct NullAs {
    T R::*member;
    T fallback;
};

template <class R, class T>
NullAs<R, T> nullAs(T R::*member, std::type_identity_t<T> fallback) {
    return {member, std::move(fallback)};
}

// A whole number the server may send as a real: NULL, NaN or a value past an int's range reads 0.
template <class R>
struct WholeOfReal {
    int R::*member;
};

template <class R>
WholeOfReal<R> wholeOfReal(int R::*member) {
    return {member};
}

// A column's member: how it is read, written and stored follows from its type. A plain member is a
// required column, but for the optional types (NULL is none) and bool (anything but a truth is false).
template <class R>
using Member = std::variant<QString R::*, long long R::*, int R::*, bool R::*, double R::*,
                            std::optional<QString> R::*, std::optional<long long> R::*,
                            std::optional<double> R::*, QDateTime R::*, std::optional<QDateTime> R::*,
                            NullAs<R, QString>, NullAs<R, long long>, NullAs<R, double>, WholeOfReal<R>>;

template <class R>
struct Column {
    QString name;
    Member<R> member;
};

namespace detail {

template <class T>
using Of = std::type_identity<T>;

// A column as the record holds it, read with the checks of `rowread`.
inline QString fieldOf(Of<QString>, const QVariantMap& row, const QString& c) {
    return rowread::reqText(row, c);
}
inline long long fieldOf(Of<long long>, const QVariantMap& row, const QString& c) {
    return rowread::reqInt(row, c);
}
inline int fieldOf(Of<int>, const QVariantMap& row, const QString& c) {
    return static_cast<int>(rowread::reqInt(row, c));
}
inline bool fieldOf(Of<bool>, const QVariantMap& row, const QString& c) {
    return rowread::truth(row, c);
}
inline double fieldOf(Of<double>, const QVariantMap& row, const QString& c) {
    return rowread::reqReal(row, c);
}
inline std::optional<QString> fieldOf(Of<std::optional<QString>>, const QVariantMap& row, const QString& c) {
    return rowread::textOrNull(row, c);
}
inline std::optional<long long> fieldOf(Of<std::optional<long long>>, const QVariantMap& row,
                                        const QString& c) {
    return rowread::intOrNull(row, c);
}
inline std::optional<double> fieldOf(Of<std::optional<double>>, const QVariantMap& row, const QString& c) {
    return rowread::realOrNull(row, c);
}
inline QDateTime fieldOf(Of<QDateTime>, const QVariantMap& row, const QString& c) {
    return rowread::reqTime(row, c);
}
inline std::optional<QDateTime> fieldOf(Of<std::optional<QDateTime>>, const QVariantMap& row,
                                        const QString& c) {
    return rowread::timeOrNull(row, c);
}

template <class R, class T>
T valueOf(T R::*, const QVariantMap& row, const QString& c) {
    return fieldOf(Of<T>{}, row, c);
}
template <class R, class T>
T valueOf(const NullAs<R, T>& m, const QVariantMap& row, const QString& c) {
    return fieldOf(Of<std::optional<T>>{}, row, c).value_or(m.fallback);
}
template <class R>
int valueOf(const WholeOfReal<R>&, const QVariantMap& row, const QString& c) {
    return whole_number::ofReal<int>(rowread::realOrNull(row, c).value_or(0)).value_or(0);
}

template <class R, class T>
T R::*memberOf(T R::*m) {
    return m;
}
template <class R, class T>
T R::*memberOf(const NullAs<R, T>& m) {
    return m.member;
}
template <class R>
int R::*memberOf(const WholeOfReal<R>& m) {
    return m.member;
}

// The value `rowwrite` writes of the field.
inline QVariant rowValueOf(const QString& v) {
    return v;
}
inline QVariant rowValueOf(long long v) {
    return QVariant(qlonglong(v));
}
inline QVariant rowValueOf(int v) {
    return v;
}
inline QVariant rowValueOf(bool v) {
    return rowwrite::flag(v);
}
inline QVariant rowValueOf(double v) {
    return v;
}
inline QVariant rowValueOf(const std::optional<QString>& v) {
    return rowwrite::text(v);
}
inline QVariant rowValueOf(const std::optional<long long>& v) {
    return rowwrite::integer(v);
}
inline QVariant rowValueOf(const std::optional<double>& v) {
    return rowwrite::real(v);
}
inline QVariant rowValueOf(const QDateTime& v) {
    return rowwrite::time(v);
}
inline QVariant rowValueOf(const std::optional<QDateTime>& v) {
    return rowwrite::time(v);
}

// What the engine stores of `rowValueOf(valueOf(...))`: the same checks, integers as 64-bit, times
// as their stored text, made without the record's own values where those cost more.
template <class M>
QVariant storedOf(const M& m, const QVariantMap& row, const QString& c) {
    const QVariant v = rowValueOf(valueOf(m, row, c));
    return v.typeId() == QMetaType::Int ? QVariant(qlonglong(v.toInt())) : v;
}
template <class R>
QVariant storedOf(QDateTime R::*, const QVariantMap& row, const QString& c) {
    return rowread::reqTimeText(row, c);
}
template <class R>
QVariant storedOf(std::optional<QDateTime> R::*, const QVariantMap& row, const QString& c) {
    return rowwrite::text(rowread::timeTextOrNull(row, c));
}

}  // namespace detail

template <class R>
class ColumnTable {
  public:
    ColumnTable(std::initializer_list<Column<R>> columns) : columns_(columns) {
        byName_.reserve(columns_.size());
        for (const Column<R>& col : columns_)
            byName_.push_back(std::count_if(columns_.begin(), columns_.end(), [&col](const Column<R>& other) {
                return other.name < col.name;
            }));
    }

    // Fills the record's members in the table's order, so the first bad column is the one reported.
    // Raises RowError when a required column is missing, NULL or mistyped, or a required time does not
    // parse.
    void read(R& record, const QVariantMap& row) const {
        for (const Column<R>& c : columns_)
            std::visit([&](const auto& m) { record.*detail::memberOf(m) = detail::valueOf(m, row, c.name); },
                       c.member);
    }

    // A new record with the row's columns read; the failures of `read`.
    R record(const QVariantMap& row) const {
        R out;
        read(out, row);
        return out;
    }

    // Adds the columns in the table's order.
    void write(const R& record, OrderedRow& out) const {
        for (const Column<R>& c : columns_)
            out.add(c.name,
                    std::visit(
                        [&record](const auto& m) { return detail::rowValueOf(record.*detail::memberOf(m)); },
                        c.member));
    }

    // The record's row, its columns in the table's order.
    OrderedRow row(const R& record) const {
        OrderedRow out;
        write(record, out);
        return out;
    }

    // What reading the row and writing the record gives, ordered by column name as a row's map lists
    // them, each value as the engine stores it; the same checks and failures as `read`, without
    // making the record.
    QVariantList stored(const QVariantMap& row) const {
        QVariantList out(qsizetype(columns_.size()));
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            const Column<R>& c = columns_[i];
            out[byName_[i]] =
                std::visit([&](const auto& m) { return detail::storedOf(m, row, c.name); }, c.member);
        }
        return out;
    }

  private:
    std::vector<Column<R>> columns_;
    // Where each column comes in the columns ordered by name.
    std::vector<qsizetype> byName_;
};

}  // namespace column_table
