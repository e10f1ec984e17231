/*
 * Moves a department's result between its database row, memory and the JSON payload. The column
 * table serves both fromRow and toRow, which carry Lab and Used as plain text without checking
 * them. Their content is parsed in payload, so bad JSON there surfaces when the payload is built
 * and not when the row is read.
 */
#include "data/records/med_result.h"

#include <stdexcept>

#include "data/records/column_table.h"
#include "data/records/json_text.h"

namespace {

// Puts the column name in the error so that the caller can tell which text failed.
OJson decoded(const QString& text, const char* column) {
    const auto v = jsontext::parse(text);
    if (!v) throw std::runtime_error(std::string("result ") + column + " is not valid JSON");
    return *v;
}

const column_table::ColumnTable<MedResult>& resultColumnTable() {
    using R = MedResult;
    using column_table::nullAs;
    // Lab and Used may be NULL in the row and then read as empty text, which is how the record
    // marks "none".
    static const column_table::ColumnTable<MedResult> columns{
        {QStringLiteral("Id"), &R::Id},
        {QStringLiteral("Scope"), &R::Scope},
        {QStringLiteral("ApptId"), &R::ApptId},
        {QStringLiteral("PatientId"), &R::PatientId},
        {QStringLiteral("DeptId"), &R::DeptId},
        {QStringLiteral("Text"), &R::Text},
        {QStringLiteral("Lab"), nullAs(&R::Lab, QString())},
        {QStringLiteral("Used"), nullAs(&R::Used, QString())},
        {QStringLiteral("CreatedBy"), &R::CreatedBy},
        {QStringLiteral("CreatedByName"), &R::CreatedByName},
        {QStringLiteral("CreatedAt"), &R::CreatedAt},
        {QStringLiteral("ServerStamp"), &R::ServerStamp},
        {QStringLiteral("Dirty"), &R::Dirty},
    };
    return columns;
}

}  // namespace

MedResult MedResult::fromRow(const QVariantMap& row) {
    return resultColumnTable().record(row);
}

OrderedRow MedResult::toRow() const {
    return resultColumnTable().row(*this);
}

OJson MedResult::payload() const {
    OJson o = OJson::object();
    o["Id"] = jsontext::str(Id);
    o["ApptId"] = jsontext::str(ApptId);
    o["Text"] = jsontext::str(Text);
    // Embeds the parsed value, so a Lab text of {"a":1} goes out as an object and not as a quoted
    // string. An empty text leaves the key out.
    if (!Lab.isEmpty()) o["Lab"] = decoded(Lab, "Lab");
    if (!Used.isEmpty()) o["Used"] = decoded(Used, "Used");
    return o;
}
