#pragma once
// The stored columns of a record type, listed once with the member each fills: reading a row,
// writing one and the values the engine stores of a row all follow from that list.
#include <QDateTime>
#include <QString>
#include <QStringList>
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

// A column as the record holds it, read from its cell (null when the row lacks it) with the checks of
// `rowread`.
using Cell = const QVariant*;
inline QString fieldOf(Of<QString>, Cell v, const QString& c) {
    return rowread::reqText(v, c);
}
inline long long fieldOf(Of<long long>, Cell v, const QString& c) {
    return rowread::reqInt(v, c);
}
inline int fieldOf(Of<int>, Cell v, const QString& c) {
    return static_cast<int>(rowread::reqInt(v, c));
}
inline bool fieldOf(Of<bool>, Cell v, const QString&) {
    return rowread::truth(v);
}
inline double fieldOf(Of<double>, Cell v, const QString& c) {
    return rowread::reqReal(v, c);
}
inline std::optional<QString> fieldOf(Of<std::optional<QString>>, Cell v, const QString& c) {
    return rowread::textOrNull(v, c);
}
inline std::optional<long long> fieldOf(Of<std::optional<long long>>, Cell v, const QString& c) {
    return rowread::intOrNull(v, c);
}
inline std::optional<double> fieldOf(Of<std::optional<double>>, Cell v, const QString& c) {
    return rowread::realOrNull(v, c);
}
inline QDateTime fieldOf(Of<QDateTime>, Cell v, const QString& c) {
    return rowread::reqTime(v, c);
}
inline std::optional<QDateTime> fieldOf(Of<std::optional<QDateTime>>, Cell v, const QString&) {
    return rowread::timeOrNull(v);
}

template <class R, class T>
T valueOf(T R::*, Cell v, const QString& c) {
    return fieldOf(Of<T>{}, v, c);
}
template <class R, class T>
T valueOf(const NullAs<R, T>& m, Cell v, const QString& c) {
    return fieldOf(Of<std::optional<T>>{}, v, c).value_or(m.fallback);
}
template <class R>
int valueOf(const WholeOfReal<R>&, Cell v, const QString& c) {
    return whole_number::ofReal<int>(rowread::realOrNull(v, c).value_or(0)).value_or(0);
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
QVariant storedOf(const M& m, Cell v, const QString& c) {
    const QVariant out = rowValueOf(valueOf(m, v, c));
    return out.typeId() == QMetaType::Int ? QVariant(qlonglong(out.toInt())) : out;
}
template <class R>
QVariant storedOf(QDateTime R::*, Cell v, const QString& c) {
    return rowread::reqTimeText(v, c);
}
template <class R>
QVariant storedOf(std::optional<QDateTime> R::*, Cell v, const QString&) {
    return rowwrite::text(rowread::timeTextOrNull(v));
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
        readCells(record, [&row](std::size_t, const QString& name) { return rowread::cellOf(row, name); });
    }

    // `read` of a row held by position: one value per column in the table's order, an invalid one
    // for a missing column.
    void readValues(R& record, const QVariantList& values) const {
        readCells(record, [&values](std::size_t i, const QString&) { return &values[qsizetype(i)]; });
    }

    // Where each of the table's columns comes among a result's columns, -1 where the result lacks it:
    // found once for a result, then used for each of its rows by `readAt`.
    std::vector<qsizetype> placesIn(const QStringList& columns) const {
        std::vector<qsizetype> out;
        out.reserve(columns_.size());
        for (const Column<R>& c : columns_) out.push_back(columns.indexOf(c.name));
        return out;
    }

    // `read` of a row held by position in a result whose columns `placesIn` placed: a column the
    // result lacks reads as a row's map without it does.
    void readAt(R& record, const QVariantList& values, const std::vector<qsizetype>& places) const {
        readCells(record, [&values, &places](std::size_t i, const QString&) -> detail::Cell {
            const qsizetype at = places[i];
            return at < 0 ? nullptr : &values[at];
        });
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
        return storedCells([&row](std::size_t, const QString& name) { return rowread::cellOf(row, name); });
    }

    // `stored` of a row held by position, as `readValues` takes it.
    QVariantList storedOfValues(const QVariantList& values) const {
        return storedCells([&values](std::size_t i, const QString&) { return &values[qsizetype(i)]; });
    }

    // The column names in the table's order.
    QStringList names() const {
        QStringList out;
        out.reserve(qsizetype(columns_.size()));
        for (const Column<R>& c : columns_) out.append(c.name);
        return out;
    }

    // The record's values in the table's order, as `row` writes them.
    QVariantList values(const R& record) const {
        QVariantList out;
        out.reserve(qsizetype(columns_.size()));
        for (const Column<R>& c : columns_)
            out.append(std::visit(
                [&record](const auto& m) { return detail::rowValueOf(record.*detail::memberOf(m)); },
                c.member));
        return out;
    }

  private:
    template <class CellAt>
    void readCells(R& record, CellAt cellAt) const {
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            const Column<R>& c = columns_[i];
            const detail::Cell cell = cellAt(i, c.name);
            std::visit([&](const auto& m) { record.*detail::memberOf(m) = detail::valueOf(m, cell, c.name); },
                       c.member);
        }
    }

    template <class CellAt>
    QVariantList storedCells(CellAt cellAt) const {
        QVariantList out(qsizetype(columns_.size()));
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            const Column<R>& c = columns_[i];
            const detail::Cell cell = cellAt(i, c.name);
            out[byName_[i]] =
                std::visit([&](const auto& m) { return detail::storedOf(m, cell, c.name); }, c.member);
        }
        return out;
    }

    std::vector<Column<R>> columns_;
    // Where each column comes in the columns ordered by name.
    std::vector<qsizetype> byName_;
};

}  // namespace column_table
