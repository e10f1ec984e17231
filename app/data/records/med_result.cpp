#include "data/records/med_result.h"

#include <stdexcept>

#include "data/records/json_text.h"

using namespace rowread;

namespace {

OJson decoded(const QString& text, const char* column) {
    const auto v = jsontext::parse(text);
    if (!v) throw std::runtime_error(std::string("result ") + column + " is not valid JSON");
    return *v;
}

}  // namespace

MedResult MedResult::fromRow(const QVariantMap& row) {
    MedResult r;
    r.Id = reqText(row, QStringLiteral("Id"));
    r.Scope = reqText(row, QStringLiteral("Scope"));
    r.ApptId = reqText(row, QStringLiteral("ApptId"));
    r.PatientId = reqText(row, QStringLiteral("PatientId"));
    r.DeptId = reqText(row, QStringLiteral("DeptId"));
    r.Text = reqText(row, QStringLiteral("Text"));
    r.CreatedBy = reqText(row, QStringLiteral("CreatedBy"));
    r.CreatedByName = reqText(row, QStringLiteral("CreatedByName"));
    r.Lab = textOr(row, QStringLiteral("Lab"));
    r.Used = textOr(row, QStringLiteral("Used"));
    r.CreatedAt = reqTime(row, QStringLiteral("CreatedAt"));
    r.ServerStamp = reqInt(row, QStringLiteral("ServerStamp"));
    r.Dirty = truth(row, QStringLiteral("Dirty"));
    return r;
}

OrderedRow MedResult::toRow() const {
    OrderedRow r;
    r.add(QStringLiteral("Id"), Id);
    r.add(QStringLiteral("Scope"), Scope);
    r.add(QStringLiteral("ApptId"), ApptId);
    r.add(QStringLiteral("PatientId"), PatientId);
    r.add(QStringLiteral("DeptId"), DeptId);
    r.add(QStringLiteral("Text"), Text);
    r.add(QStringLiteral("Lab"), Lab);
    r.add(QStringLiteral("Used"), Used);
    r.add(QStringLiteral("CreatedBy"), CreatedBy);
    r.add(QStringLiteral("CreatedByName"), CreatedByName);
    r.add(QStringLiteral("CreatedAt"), rowwrite::time(CreatedAt));
    r.add(QStringLiteral("ServerStamp"), ServerStamp);
    r.add(QStringLiteral("Dirty"), rowwrite::flag(Dirty));
    return r;
}

OJson MedResult::payload() const {
    OJson o = OJson::object();
    o["Id"] = jsontext::str(Id);
    o["ApptId"] = jsontext::str(ApptId);
    o["Text"] = jsontext::str(Text);
    if (!Lab.isEmpty()) o["Lab"] = decoded(Lab, "Lab");
    if (!Used.isEmpty()) o["Used"] = decoded(Used, "Used");
    return o;
}
