/*
 * Holds rows to be written in a fixed column order and converts single cells between QVariant and
 * typed values. The reads that take a map find the cell with cellOf and pass it to the read of the
 * same name that takes a cell, so both forms share one set of checks. Those checks look at the
 * type the QVariant holds before converting, because QVariant itself would quietly turn text into
 * a number or a number into text. The rowwrite functions give the values that these reads accept
 * back.
 */
#include "data/records/med_row.h"

#include "core/text/format.h"

// Adding A=1, B=2, then A=3 leaves A=3, B=2: the value is replaced but the place is kept. Each
// call scans the columns held so far.
void OrderedRow::add(const QString& column, const QVariant& value) {
    for (auto& c : cols_) {
        if (c.first == column) {
            c.second = value;
            return;
        }
    }
    cols_.append({column, value});
}

// Goes through add, so a column present in both rows takes the other row's value at its existing
// place, and new ones follow at the end.
void OrderedRow::append(const OrderedRow& other) {
    for (const auto& c : other.cols_) add(c.first, c.second);
}

QStringList OrderedRow::columns() const {
    QStringList out;
    out.reserve(cols_.size());
    for (const auto& c : cols_) out.append(c.first);
    return out;
}

// An absent column and one holding an invalid value look the same here; contains tells them apart.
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

// The map sorts by column name, so the order of adding is lost.
QVariantMap OrderedRow::toMap() const {
    QVariantMap out;
    for (const auto& c : cols_) out.insert(c.first, c.second);
    return out;
}

namespace {

// Does not return, which lets the callers below use the cell or the parsed value right after their
// check.
[[noreturn]] void fail(const QString& column, const char* what) {
    throw RowError(("column " + column + " " + what).toStdString());
}

// A boolean is not counted as an integer, so reqInt refuses true, and it refuses the text "12" as
// well.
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

namespace {

// Treats three cases alike: no such column (null pointer), an invalid value and a typed null.
bool isNullCell(const QVariant* cell) {
    return cell == nullptr || !cell->isValid() || cell->isNull();
}

}  // namespace

// The pointer leads into the map itself, so it holds only while the row exists and is not changed.
const QVariant* cellOf(const QVariantMap& row, const QString& column) {
    const auto it = row.constFind(column);
    return it == row.constEnd() ? nullptr : &*it;
}

bool isNull(const QVariantMap& row, const QString& column) {
    return isNullCell(cellOf(row, column));
}

QString reqText(const QVariant* cell, const QString& column) {
    if (isNullCell(cell)) fail(column, "is missing");
    if (cell->typeId() != QMetaType::QString) fail(column, "is not text");
    return cell->toString();
}

// Just absence gives none. A cell of another type still throws, through reqText; intOrNull and
// realOrNull work the same way.
std::optional<QString> textOrNull(const QVariant* cell, const QString& column) {
    if (isNullCell(cell)) return std::nullopt;
    return reqText(cell, column);
}

long long reqInt(const QVariant* cell, const QString& column) {
    if (isNullCell(cell)) fail(column, "is missing");
    if (!isInteger(*cell)) fail(column, "is not an integer");
    return cell->toLongLong();
}

std::optional<long long> intOrNull(const QVariant* cell, const QString& column) {
    if (isNullCell(cell)) return std::nullopt;
    return reqInt(cell, column);
}

double reqReal(const QVariant* cell, const QString& column) {
    if (isNullCell(cell)) fail(column, "is missing");
    if (!isNumber(*cell)) fail(column, "is not a number");
    return cell->toDouble();
}

std::optional<double> realOrNull(const QVariant* cell, const QString& column) {
    if (isNullCell(cell)) return std::nullopt;
    return reqReal(cell, column);
}

// Cannot fail, so it needs no column name. 1 and 1.0 are true; 2 and the text "1" are false.
bool truth(const QVariant* cell) {
    if (isNullCell(cell)) return false;
    if (cell->typeId() == QMetaType::Bool) return cell->toBool();
    return isNumber(*cell) && cell->toDouble() == 1;
}

// Empty or unreadable text is a failure here, while timeOrNull turns it into none.
QDateTime reqTime(const QVariant* cell, const QString& column) {
    if (isNullCell(cell)) fail(column, "is missing");
    const auto t = format::parseIso(*cell);
    if (!t) fail(column, "is not a time");
    return *t;
}

// Takes no column name because it raises no RowError of its own: text that does not parse is
// treated like NULL.
std::optional<QDateTime> timeOrNull(const QVariant* cell) {
    if (isNullCell(cell)) return std::nullopt;
    return format::parseIso(*cell);
}

// Fails under the same two conditions as reqTime but gives the stored text instead of a QDateTime.
QString reqTimeText(const QVariant* cell, const QString& column) {
    if (isNullCell(cell)) fail(column, "is missing");
    auto t = format::storedIso(*cell);
    if (!t) fail(column, "is not a time");
    return std::move(*t);
}

std::optional<QString> timeTextOrNull(const QVariant* cell) {
    if (isNullCell(cell)) return std::nullopt;
    return format::storedIso(*cell);
}

QString reqText(const QVariantMap& row, const QString& column) {
    return reqText(cellOf(row, column), column);
}

std::optional<QString> textOrNull(const QVariantMap& row, const QString& column) {
    return textOrNull(cellOf(row, column), column);
}

// The fallback stands in for a missing or NULL cell. Empty text is kept as it is, and a cell of
// another type still throws.
QString textOr(const QVariantMap& row, const QString& column, const QString& fallback) {
    return textOrNull(row, column).value_or(fallback);
}

long long reqInt(const QVariantMap& row, const QString& column) {
    return reqInt(cellOf(row, column), column);
}

std::optional<long long> intOrNull(const QVariantMap& row, const QString& column) {
    return intOrNull(cellOf(row, column), column);
}

double reqReal(const QVariantMap& row, const QString& column) {
    return reqReal(cellOf(row, column), column);
}

std::optional<double> realOrNull(const QVariantMap& row, const QString& column) {
    return realOrNull(cellOf(row, column), column);
}

bool truth(const QVariantMap& row, const QString& column) {
    return truth(cellOf(row, column));
}

QDateTime reqTime(const QVariantMap& row, const QString& column) {
    return reqTime(cellOf(row, column), column);
}

std::optional<QDateTime> timeOrNull(const QVariantMap& row, const QString& column) {
    return timeOrNull(cellOf(row, column));
}

QString reqTimeText(const QVariantMap& row, const QString& column) {
    return reqTimeText(cellOf(row, column), column);
}

std::optional<QString> timeTextOrNull(const QVariantMap& row, const QString& column) {
    return timeTextOrNull(cellOf(row, column));
}

}  // namespace rowread

namespace rowwrite {

// Written as the integer 1 or 0, which truth reads back.
QVariant flag(bool value) {
    return QVariant(value ? 1 : 0);
}

// None becomes an invalid QVariant, which the reads above take as NULL. The other optional writers
// below do the same.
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

// With no time zone given, Qt takes the date and time as local, so the instant depends on the zone
// of the machine.
QDateTime recordEpoch() {
    return QDateTime(QDate(2000, 1, 1), QTime(0, 0));
}
