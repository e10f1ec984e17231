#include "data/records/med_patient.h"

#include <algorithm>
#include <type_traits>
#include <variant>
#include <vector>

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

namespace {

// A text column whose NULL reads as the empty list.
struct PatientListText {
    QString MedPatient::*text;
};

// A stored column of a patient: how it is read, written and stored follows from its member's type.
using PatientMember =
    std::variant<QString MedPatient::*, long long MedPatient::*, int MedPatient::*, bool MedPatient::*,
                 std::optional<QString> MedPatient::*, QDateTime MedPatient::*,
                 std::optional<QDateTime> MedPatient::*, PatientListText>;

struct PatientColumn {
    QString name;
    PatientMember member;
    // Where the column comes in the columns ordered by name, as a row's map lists them.
    qsizetype byName = 0;
};

// The stored columns in their table order; fromRow reads them in this order, so the first bad
// column is the one reported.
const std::vector<PatientColumn>& patientColumnTable() {
    static const std::vector<PatientColumn> columns = [] {
        using P = MedPatient;
        std::vector<PatientColumn> c{
            {QStringLiteral("Id"), &P::Id},
            {QStringLiteral("Scope"), &P::Scope},
            {QStringLiteral("FileNo"), &P::FileNo},
            {QStringLiteral("Name"), &P::Name},
            {QStringLiteral("NameEn"), &P::NameEn},
            {QStringLiteral("FatherName"), &P::FatherName},
            {QStringLiteral("MotherName"), &P::MotherName},
            {QStringLiteral("Gender"), &P::Gender},
            {QStringLiteral("BirthDate"), &P::BirthDate},
            {QStringLiteral("Phone"), &P::Phone},
            {QStringLiteral("Phone2"), &P::Phone2},
            {QStringLiteral("Country"), &P::Country},
            {QStringLiteral("City"), &P::City},
            {QStringLiteral("Region"), &P::Region},
            {QStringLiteral("Address"), &P::Address},
            {QStringLiteral("BloodType"), &P::BloodType},
            {QStringLiteral("GuardianId"), &P::GuardianId},
            {QStringLiteral("GuardianRelation"), &P::GuardianRelation},
            {QStringLiteral("IsDeceased"), &P::IsDeceased},
            {QStringLiteral("Notes"), &P::Notes},
            {QStringLiteral("RegistryState"), &P::RegistryState},
            {QStringLiteral("CreatedAt"), &P::CreatedAt},
            {QStringLiteral("UpdatedAt"), &P::UpdatedAt},
            {QStringLiteral("ServerStamp"), &P::ServerStamp},
            {QStringLiteral("Dirty"), &P::Dirty},
            {QStringLiteral("SafetyJson"), &P::SafetyJson},
            {QStringLiteral("CoversJson"), PatientListText{&P::CoversJson}},
        };
        for (PatientColumn& col : c)
            col.byName = std::count_if(c.begin(), c.end(),
                                       [&col](const PatientColumn& other) { return other.name < col.name; });
        return c;
    }();
    return columns;
}

template <class T>
using PatientField = std::type_identity<T>;

// A column as the record holds it, read with the checks of `rowread`.
QString fieldOf(PatientField<QString>, const QVariantMap& row, const QString& c) {
    return reqText(row, c);
}
long long fieldOf(PatientField<long long>, const QVariantMap& row, const QString& c) {
    return reqInt(row, c);
}
int fieldOf(PatientField<int>, const QVariantMap& row, const QString& c) {
    return static_cast<int>(reqInt(row, c));
}
bool fieldOf(PatientField<bool>, const QVariantMap& row, const QString& c) {
    return truth(row, c);
}
std::optional<QString> fieldOf(PatientField<std::optional<QString>>, const QVariantMap& row,
                               const QString& c) {
    return textOrNull(row, c);
}
QDateTime fieldOf(PatientField<QDateTime>, const QVariantMap& row, const QString& c) {
    return reqTime(row, c);
}
std::optional<QDateTime> fieldOf(PatientField<std::optional<QDateTime>>, const QVariantMap& row,
                                 const QString& c) {
    return timeOrNull(row, c);
}

// The value `rowwrite` writes of the field.
QVariant rowValueOf(const QString& v) {
    return v;
}
QVariant rowValueOf(long long v) {
    return QVariant(qlonglong(v));
}
QVariant rowValueOf(int v) {
    return v;
}
QVariant rowValueOf(bool v) {
    return rowwrite::flag(v);
}
QVariant rowValueOf(const std::optional<QString>& v) {
    return rowwrite::text(v);
}
QVariant rowValueOf(const QDateTime& v) {
    return rowwrite::time(v);
}
QVariant rowValueOf(const std::optional<QDateTime>& v) {
    return rowwrite::time(v);
}

// What the engine stores of `rowValueOf(fieldOf(...))`: the same checks, integers as 64-bit, times
// as their stored text, made without the record's own values where those cost more.
template <class T>
QVariant storedOf(PatientField<T> field, const QVariantMap& row, const QString& c) {
    const QVariant v = rowValueOf(fieldOf(field, row, c));
    return v.typeId() == QMetaType::Int ? QVariant(qlonglong(v.toInt())) : v;
}
QVariant storedOf(PatientField<QDateTime>, const QVariantMap& row, const QString& c) {
    return reqTimeText(row, c);
}
QVariant storedOf(PatientField<std::optional<QDateTime>>, const QVariantMap& row, const QString& c) {
    return rowwrite::text(timeTextOrNull(row, c));
}

QString listTextOf(const QVariantMap& row, const QString& c) {
    return textOrNull(row, c).value_or(QStringLiteral("[]"));
}

template <class M>
struct PatientMemberType;
template <class T>
struct PatientMemberType<T MedPatient::*> {
    using type = T;
};

}  // namespace

MedPatient MedPatient::fromRow(const QVariantMap& row) {
    MedPatient p{TimesFromRow{}};
    for (const PatientColumn& c : patientColumnTable())
        std::visit(
            [&](const auto& member) {
                using M = std::decay_t<decltype(member)>;
                if constexpr (std::is_same_v<M, PatientListText>)
                    p.*member.text = listTextOf(row, c.name);
                else
                    p.*member = fieldOf(PatientField<typename PatientMemberType<M>::type>{}, row, c.name);
            },
            c.member);
    p.Safety = readSafety(p.SafetyJson);
    p.Covers = InsCover::listOf(p.CoversJson);
    return p;
}

QVariantList MedPatient::storedValues(const QVariantMap& row) {
    const std::vector<PatientColumn>& columns = patientColumnTable();
    QVariantList out(qsizetype(columns.size()));
    for (const PatientColumn& c : columns)
        out[c.byName] = std::visit(
            [&](const auto& member) -> QVariant {
                using M = std::decay_t<decltype(member)>;
                if constexpr (std::is_same_v<M, PatientListText>)
                    return listTextOf(row, c.name);
                else
                    return storedOf(PatientField<typename PatientMemberType<M>::type>{}, row, c.name);
            },
            c.member);
    return out;
}

OrderedRow MedPatient::toRow() const {
    OrderedRow r;
    for (const PatientColumn& c : patientColumnTable())
        r.add(c.name, std::visit(
                          [this](const auto& member) -> QVariant {
                              using M = std::decay_t<decltype(member)>;
                              if constexpr (std::is_same_v<M, PatientListText>)
                                  return this->*member.text;
                              else
                                  return rowValueOf(this->*member);
                          },
                          c.member));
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
