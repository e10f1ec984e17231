/*
 * Moves a patient between database rows, memory and the JSON payload. One column table drives
 * every row read and write, so names, order and conversions are set in a single place. Safety and
 * Covers are parsed from SafetyJson and CoversJson after a row is read; row writes use those texts
 * while payload uses the lists, so a change to a list must also be put into its text to be stored.
 * Idents are not part of the row and stay empty until the caller fills them.
 */
#include "data/records/med_patient.h"

#include "core/rules/med_text.h"
#include "core/text/format.h"
#include "core/text/whole_number.h"
#include "data/records/column_table.h"
#include "data/records/json_text.h"

// All five columns are required: a missing, NULL or mistyped one raises RowError.
MedPatientIdent MedPatientIdent::fromRow(const QVariantMap& row) {
    MedPatientIdent d;
    d.Id = rowread::reqText(row, QStringLiteral("Id"));
    d.PatientId = rowread::reqText(row, QStringLiteral("PatientId"));
    d.Country = rowread::reqText(row, QStringLiteral("Country"));
    d.IdType = static_cast<int>(rowread::reqInt(row, QStringLiteral("IdType")));
    d.Number = rowread::reqText(row, QStringLiteral("Number"));
    return d;
}

MedSafetyItem MedSafetyItem::fromJson(const OJson& map) {
    const Js j(map);
    MedSafetyItem s;
    // A missing or null Kind stays 0, and so does a number that does not convert to an int. Kind 0
    // is no allergy, so allergies() passes over such an item. A Kind of another type throws.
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

using PatientColumns = column_table::ColumnTable<MedPatient>;

// The stored columns in their table order.
const PatientColumns& patientColumnTable() {
    using P = MedPatient;
    // Built once, on first use. The order here is also the order of columns(), values() and the
    // positional reads, so inserting or moving an entry shifts the positions that callers of
    // fromValues must supply. A NULL CoversJson is read as an empty list text, while SafetyJson
    // has no such fallback.
    static const PatientColumns columns{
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
        {QStringLiteral("CoversJson"), column_table::nullAs(&P::CoversJson, QStringLiteral("[]"))},
    };
    return columns;
}

// A patient read from its row has the lists its stored texts hold.
void readListsOf(MedPatient& p) {
    p.Safety = MedPatient::readSafety(p.SafetyJson);
    p.Covers = InsCover::listOf(p.CoversJson);
}

}  // namespace

// CreatedAt and UpdatedAt start null here and are filled by the table read, which throws rather
// than leave them unset.
MedPatient MedPatient::fromRow(const QVariantMap& row) {
    MedPatient p{TimesFromRow{}};
    patientColumnTable().read(p, row);
    // Must follow the table read, as it parses the texts that read has just stored in the patient.
    readListsOf(p);
    return p;
}

MedPatient MedPatient::fromValues(const QVariantList& values) {
    MedPatient p{TimesFromRow{}};
    patientColumnTable().readValues(p, values);
    readListsOf(p);
    return p;
}

// Gives the values without building a patient, so the safety and cover texts are not parsed into
// lists.
QVariantList MedPatient::storedValues(const QVariantMap& row) {
    return patientColumnTable().stored(row);
}

QVariantList MedPatient::storedValuesOf(const QVariantList& values) {
    return patientColumnTable().storedOfValues(values);
}

const QStringList& MedPatient::columns() {
    // Held in a static so that the returned reference stays valid for the caller.
    static const QStringList names = patientColumnTable().names();
    return names;
}

QVariantList MedPatient::values() const {
    return patientColumnTable().values(*this);
}

OrderedRow MedPatient::toRow() const {
    return patientColumnTable().row(*this);
}

// Built from the in-memory lists, not from the stored texts. Scope, FileNo, RegistryState, Dirty
// and the two record times are left out, and ServerStamp travels as BaseStamp.
OJson MedPatient::payload(bool includeCovers) const {
    OJson o = OJson::object();
    // Without includeCovers the key is absent altogether, which a receiver can tell from an empty
    // array meaning no covers.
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
    // Sent as a date without a time of day, or null when not set.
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
    // The PatientId of a document is left out, since the documents are nested inside their
    // patient.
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

// Starts from a full copy, then replaces both lists by what the texts hold, so list changes not
// yet written to the texts do not reach the copy. Idents are taken over as they are.
MedPatient MedPatient::copy() const {
    MedPatient p = *this;
    // A trimmed text of at most two characters, such as "[]", holds no item and is not parsed. The
    // 12 characters of [{"Kind":1}] are.
    p.Safety = SafetyJson.trimmed().size() > 2 ? readSafety(SafetyJson) : QList<MedSafetyItem>();
    p.Covers = CoversJson.trimmed().size() > 2 ? InsCover::listOf(CoversJson) : QList<InsCover>();
    return p;
}

QList<MedSafetyItem> MedPatient::readSafety(const QString& text) {
    return jsontext::objects<MedSafetyItem>(text, [](const OJson& e) { return MedSafetyItem::fromJson(e); });
}

// Gives the text form that readSafety takes; an empty list gives an empty JSON array.
QString MedPatient::safetyJsonOf(const QList<MedSafetyItem>& items) {
    OJson a = OJson::array();
    for (const auto& s : items) a.push_back(s.toJson());
    return jsontext::dump(a);
}

// Only the id asked for is lower-cased, so the ids in Covers have to be lower case to match.
std::optional<InsCover> MedPatient::coverById(const QString& id) const {
    if (id.isEmpty()) return std::nullopt;
    const QString key = id.toLower();
    for (const auto& c : Covers)
        if (c.id == key) return c;
    return std::nullopt;
}

// The order of Covers decides: the first one valid on the given time whose company is known and
// active wins. With an expired cover, then a valid one of an inactive company, then a valid one of
// an active company, the third is returned. The company function is called just for covers that
// are valid, and MedEssentials::company has the matching form.
std::optional<InsCover> MedPatient::defaultCover(
    const QDateTime& on, const std::function<std::optional<InsCompany>(const QString&)>& company) const {
    for (const auto& c : Covers) {
        if (!c.validOn(on)) continue;
        const auto comp = company(c.compId);
        if (comp && comp->active) return c;
    }
    return std::nullopt;
}

// Joins the numbers in list order with a middle dot between them. No documents give an empty text.
QString MedPatient::identsText() const {
    QStringList numbers;
    for (const auto& d : Idents) numbers.append(d.Number);
    return numbers.join(QStringLiteral(" \u00B7 "));
}

QString MedPatient::ageText() const {
    return BirthDate ? MedText::age(BirthDate->date()) : QString();
}

// Keeps the order of Safety and does not remove duplicates or empty texts.
QStringList MedPatient::allergies() const {
    QStringList out;
    for (const auto& s : Safety)
        if (s.Kind == 1) out.append(s.Text);
    return out;
}

// Stops at the first allergy and builds no list; true exactly when allergies() would not be empty.
bool MedPatient::hasAllergies() const {
    for (const auto& s : Safety)
        if (s.Kind == 1) return true;
    return false;
}
