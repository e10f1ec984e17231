#include "data/records/med_patient.h"

#include "core/rules/med_text.h"
#include "core/text/format.h"
#include "core/text/whole_number.h"
#include "data/records/json_text.h"

using namespace rowread;

MedPatientIdent MedPatientIdent::fromRow(const QVariantMap& row) {
    MedPatientIdent d;
    d.Id = reqText(row, QStringLiteral("Id"));
    d.PatientId = reqText(row, QStringLiteral("PatientId"));
    d.Country = reqText(row, QStringLiteral("Country"));
    d.IdType = static_cast<int>(reqInt(row, QStringLiteral("IdType")));
    d.Number = reqText(row, QStringLiteral("Number"));
    return d;
}

MedSafetyItem MedSafetyItem::fromJson(const OJson& map) {
    const Js j(map);
    MedSafetyItem s;
    const OJson kind = j[QStringLiteral("Kind")];
    if (!kind.is_null()) {
        if (!kind.is_number()) throw JsTypeError("safety Kind is not a number");
        s.Kind = whole_number::ofJson<int>(kind).value_or(0);
    }
    s.Text = j.s(QStringLiteral("Text"));
    s.Code = j.s(QStringLiteral("Code"));
    return s;
}

OJson MedSafetyItem::toJson() const {
    OJson o = OJson::object();
    o["Kind"] = Kind;
    o["Text"] = jsontext::str(Text);
    o["Code"] = jsontext::str(Code);
    return o;
}

MedPatient MedPatient::fromRow(const QVariantMap& row) {
    MedPatient p{TimesFromRow{}};
    p.Id = reqText(row, QStringLiteral("Id"));
    p.Scope = reqText(row, QStringLiteral("Scope"));
    p.FileNo = reqInt(row, QStringLiteral("FileNo"));
    p.Name = reqText(row, QStringLiteral("Name"));
    p.NameEn = reqText(row, QStringLiteral("NameEn"));
    p.FatherName = reqText(row, QStringLiteral("FatherName"));
    p.MotherName = reqText(row, QStringLiteral("MotherName"));
    p.Gender = static_cast<int>(reqInt(row, QStringLiteral("Gender")));
    p.BirthDate = timeOrNull(row, QStringLiteral("BirthDate"));
    p.Phone = reqText(row, QStringLiteral("Phone"));
    p.Phone2 = reqText(row, QStringLiteral("Phone2"));
    p.Country = reqText(row, QStringLiteral("Country"));
    p.City = reqText(row, QStringLiteral("City"));
    p.Region = reqText(row, QStringLiteral("Region"));
    p.Address = reqText(row, QStringLiteral("Address"));
    p.BloodType = reqText(row, QStringLiteral("BloodType"));
    p.GuardianId = textOrNull(row, QStringLiteral("GuardianId"));
    p.GuardianRelation = reqText(row, QStringLiteral("GuardianRelation"));
    p.IsDeceased = truth(row, QStringLiteral("IsDeceased"));
    p.Notes = reqText(row, QStringLiteral("Notes"));
    p.RegistryState = static_cast<int>(reqInt(row, QStringLiteral("RegistryState")));
    p.CreatedAt = reqTime(row, QStringLiteral("CreatedAt"));
    p.UpdatedAt = reqTime(row, QStringLiteral("UpdatedAt"));
    p.ServerStamp = reqInt(row, QStringLiteral("ServerStamp"));
    p.Dirty = truth(row, QStringLiteral("Dirty"));
    p.SafetyJson = reqText(row, QStringLiteral("SafetyJson"));
    p.Safety = readSafety(p.SafetyJson);
    const auto covers = textOrNull(row, QStringLiteral("CoversJson"));
    p.CoversJson = covers.value_or(QStringLiteral("[]"));
    p.Covers = InsCover::listOf(covers);
    return p;
}

OrderedRow MedPatient::toRow() const {
    OrderedRow r;
    r.add(QStringLiteral("Id"), Id);
    r.add(QStringLiteral("Scope"), Scope);
    r.add(QStringLiteral("FileNo"), FileNo);
    r.add(QStringLiteral("Name"), Name);
    r.add(QStringLiteral("NameEn"), NameEn);
    r.add(QStringLiteral("FatherName"), FatherName);
    r.add(QStringLiteral("MotherName"), MotherName);
    r.add(QStringLiteral("Gender"), Gender);
    r.add(QStringLiteral("BirthDate"), rowwrite::time(BirthDate));
    r.add(QStringLiteral("Phone"), Phone);
    r.add(QStringLiteral("Phone2"), Phone2);
    r.add(QStringLiteral("Country"), Country);
    r.add(QStringLiteral("City"), City);
    r.add(QStringLiteral("Region"), Region);
    r.add(QStringLiteral("Address"), Address);
    r.add(QStringLiteral("BloodType"), BloodType);
    r.add(QStringLiteral("GuardianId"), rowwrite::text(GuardianId));
    r.add(QStringLiteral("GuardianRelation"), GuardianRelation);
    r.add(QStringLiteral("IsDeceased"), rowwrite::flag(IsDeceased));
    r.add(QStringLiteral("Notes"), Notes);
    r.add(QStringLiteral("RegistryState"), RegistryState);
    r.add(QStringLiteral("CreatedAt"), rowwrite::time(CreatedAt));
    r.add(QStringLiteral("UpdatedAt"), rowwrite::time(UpdatedAt));
    r.add(QStringLiteral("ServerStamp"), ServerStamp);
    r.add(QStringLiteral("Dirty"), rowwrite::flag(Dirty));
    r.add(QStringLiteral("SafetyJson"), SafetyJson);
    r.add(QStringLiteral("CoversJson"), CoversJson);
    return r;
}

OJson MedPatient::payload(bool includeCovers) const {
    OJson o = OJson::object();
    if (includeCovers) {
        OJson covers = OJson::array();
        for (const auto& c : Covers) covers.push_back(c.toJson());
        o["Covers"] = covers;
    }
    o["Id"] = jsontext::str(Id);
    o["BaseStamp"] = ServerStamp;
    o["Name"] = jsontext::str(Name);
    o["NameEn"] = jsontext::str(NameEn);
    o["FatherName"] = jsontext::str(FatherName);
    o["MotherName"] = jsontext::str(MotherName);
    o["Gender"] = Gender;
    o["BirthDate"] = BirthDate ? jsontext::str(format::ymd(*BirthDate)) : OJson();
    o["Phone"] = jsontext::str(Phone);
    o["Phone2"] = jsontext::str(Phone2);
    o["Country"] = jsontext::str(Country);
    o["City"] = jsontext::str(City);
    o["Region"] = jsontext::str(Region);
    o["Address"] = jsontext::str(Address);
    o["BloodType"] = jsontext::str(BloodType);
    o["GuardianId"] = jsontext::strOrNull(GuardianId);
    o["GuardianRelation"] = jsontext::str(GuardianRelation);
    o["IsDeceased"] = IsDeceased;
    o["Notes"] = jsontext::str(Notes);
    OJson idents = OJson::array();
    for (const auto& d : Idents) {
        OJson e = OJson::object();
        e["Id"] = jsontext::str(d.Id);
        e["Country"] = jsontext::str(d.Country);
        e["IdType"] = d.IdType;
        e["Number"] = jsontext::str(d.Number);
        idents.push_back(e);
    }
    o["Idents"] = idents;
    OJson safety = OJson::array();
    for (const auto& s : Safety) safety.push_back(s.toJson());
    o["Safety"] = safety;
    return o;
}

MedPatient MedPatient::copy() const {
    MedPatient p = *this;
    p.Safety = SafetyJson.trimmed().size() > 2 ? readSafety(SafetyJson) : QList<MedSafetyItem>();
    p.Covers = CoversJson.trimmed().size() > 2 ? InsCover::listOf(CoversJson) : QList<InsCover>();
    return p;
}

QList<MedSafetyItem> MedPatient::readSafety(const QString& text) {
    return jsontext::objects<MedSafetyItem>(text, [](const OJson& e) { return MedSafetyItem::fromJson(e); });
}

QString MedPatient::safetyJsonOf(const QList<MedSafetyItem>& items) {
    OJson a = OJson::array();
    for (const auto& s : items) a.push_back(s.toJson());
    return jsontext::dump(a);
}

std::optional<InsCover> MedPatient::coverById(const QString& id) const {
    if (id.isEmpty()) return std::nullopt;
    const QString key = id.toLower();
    for (const auto& c : Covers)
        if (c.id == key) return c;
    return std::nullopt;
}

std::optional<InsCover> MedPatient::defaultCover(
    const QDateTime& on, const std::function<std::optional<InsCompany>(const QString&)>& company) const {
    for (const auto& c : Covers) {
        if (!c.validOn(on)) continue;
        const auto comp = company(c.compId);
        if (comp && comp->active) return c;
    }
    return std::nullopt;
}

QString MedPatient::identsText() const {
    QStringList numbers;
    for (const auto& d : Idents) numbers.append(d.Number);
    return numbers.join(QStringLiteral(" \u00B7 "));
}

QString MedPatient::ageText() const {
    return BirthDate ? MedText::age(BirthDate->date()) : QString();
}

QStringList MedPatient::allergies() const {
    QStringList out;
    for (const auto& s : Safety)
        if (s.Kind == 1) out.append(s.Text);
    return out;
}

bool MedPatient::hasAllergies() const {
    for (const auto& s : Safety)
        if (s.Kind == 1) return true;
    return false;
}
