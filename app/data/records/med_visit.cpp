/*
 * Carries a visit between its database row, its in-memory lists and the JSON payload. Diagnoses,
 * prescription, charges and devices exist twice, as lists for editing and as JSON text for the
 * row. unpack fills the lists from the text and pack writes them back, so pack has to run after an
 * edit and before toRow. payload reads the lists directly and therefore needs them unpacked, not
 * packed.
 */
#include "data/records/med_visit.h"

#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "data/records/column_table.h"
#include "data/records/json_text.h"

namespace {

// A prescription without lines counts as no prescription. pack and payload both ask this, so the
// row and the payload agree, and the notes of such a prescription are dropped from both.
bool hasLines(const std::optional<MedRx>& rx) {
    return rx && !rx->Lines.isEmpty();
}

// A measurement not taken goes out as JSON null, which keeps it apart from a measured 0.
OJson numberOrNull(const std::optional<long long>& v) {
    return v ? OJson(*v) : OJson();
}
OJson numberOrNull(const std::optional<double>& v) {
    return v ? OJson(*v) : OJson();
}

// Reading and writing share this one table, so a column added here takes part in both directions.
// The unpacked lists and Reason are absent: the lists travel through their JSON text columns, and
// Reason does not survive a round trip through the row.
const column_table::ColumnTable<MedVisit>& visitColumnTable() {
    using V = MedVisit;
    using column_table::nullAs;
    static const column_table::ColumnTable<MedVisit> columns{
        {QStringLiteral("Id"), &V::Id},
        {QStringLiteral("Scope"), &V::Scope},
        {QStringLiteral("PatientId"), &V::PatientId},
        {QStringLiteral("DoctorUid"), &V::DoctorUid},
        {QStringLiteral("DoctorName"), &V::DoctorName},
        {QStringLiteral("DoctorUser"), nullAs(&V::DoctorUser, QString())},
        {QStringLiteral("VisitDate"), &V::VisitDate},
        {QStringLiteral("Template"), &V::Template},
        {QStringLiteral("Complaint"), &V::Complaint},
        {QStringLiteral("History"), &V::History},
        {QStringLiteral("Exam"), &V::Exam},
        {QStringLiteral("Plan"), &V::Plan},
        {QStringLiteral("Notes"), &V::Notes},
        {QStringLiteral("BpSys"), &V::BpSys},
        {QStringLiteral("BpDia"), &V::BpDia},
        {QStringLiteral("Pulse"), &V::Pulse},
        {QStringLiteral("SpO2"), &V::SpO2},
        {QStringLiteral("TempC"), &V::TempC},
        {QStringLiteral("WeightKg"), &V::WeightKg},
        {QStringLiteral("HeightCm"), &V::HeightCm},
        {QStringLiteral("TemplateJson"), &V::TemplateJson},
        {QStringLiteral("FollowUp"), &V::FollowUp},
        {QStringLiteral("Status"), &V::Status},
        {QStringLiteral("CancelReason"), &V::CancelReason},
        {QStringLiteral("Version"), &V::Version},
        {QStringLiteral("CreatedAt"), &V::CreatedAt},
        {QStringLiteral("UpdatedAt"), &V::UpdatedAt},
        {QStringLiteral("ServerStamp"), &V::ServerStamp},
        {QStringLiteral("Dirty"), &V::Dirty},
        {QStringLiteral("DxJson"), &V::DxJson},
        {QStringLiteral("RxJson"), &V::RxJson},
        {QStringLiteral("ChargesJson"), &V::ChargesJson},
        {QStringLiteral("DevicesJson"), nullAs(&V::DevicesJson, QString())},
        {QStringLiteral("BillIid"), &V::BillIid},
        {QStringLiteral("BillTotal"), &V::BillTotal},
        {QStringLiteral("Paid"), &V::Paid},
        {QStringLiteral("PendingPaid"), &V::PendingPaid},
        {QStringLiteral("BillQueued"), &V::BillQueued},
    };
    return columns;
}

}  // namespace

MedDx MedDx::fromJson(const OJson& map) {
    const Js j(map);
    MedDx d;
    d.Code = j.s(QStringLiteral("Code"));
    d.Text = j.s(QStringLiteral("Text"));
    const OJson p = j[QStringLiteral("IsPrimary")];
    // Only a JSON true marks the primary diagnosis; a missing value, 1 or "true" reads as false.
    // The type is tested first because get<bool> throws on a value of another type.
    d.IsPrimary = p.is_boolean() && p.get<bool>();
    return d;
}

OJson MedDx::toJson() const {
    OJson o = OJson::object();
    o["Code"] = jsontext::str(Code);
    o["Text"] = jsontext::str(Text);
    o["IsPrimary"] = IsPrimary;
    return o;
}

MedRxLine MedRxLine::fromJson(const OJson& map) {
    const Js j(map);
    MedRxLine l;
    l.Drug = j.s(QStringLiteral("Drug"));
    l.Form = j.s(QStringLiteral("Form"));
    l.Strength = j.s(QStringLiteral("Strength"));
    l.Dose = j.s(QStringLiteral("Dose"));
    l.Frequency = j.s(QStringLiteral("Frequency"));
    l.Duration = j.s(QStringLiteral("Duration"));
    l.Instructions = j.s(QStringLiteral("Instructions"));
    return l;
}

// Used for the stored RxJson and for the payload alike, so a key changed here changes both and
// must be changed in fromJson as well.
OJson MedRxLine::toJson() const {
    OJson o = OJson::object();
    o["Drug"] = jsontext::str(Drug);
    o["Form"] = jsontext::str(Form);
    o["Strength"] = jsontext::str(Strength);
    o["Dose"] = jsontext::str(Dose);
    o["Frequency"] = jsontext::str(Frequency);
    o["Duration"] = jsontext::str(Duration);
    o["Instructions"] = jsontext::str(Instructions);
    return o;
}

// A missing or null "Lines" gives a prescription with no lines, while any other value that is not
// a list throws. unpack catches that error; other callers must do so themselves.
MedRx MedRx::fromJson(const OJson& map) {
    const Js j(map);
    MedRx rx(j.s(QStringLiteral("Id")), j.s(QStringLiteral("Notes")), j.s(QStringLiteral("VerifyCode")));
    const OJson lines = j[QStringLiteral("Lines")];
    if (lines.is_null()) return rx;
    if (!lines.is_array()) throw JsTypeError("prescription lines are not a list");
    for (const auto& e : lines)
        if (e.is_object()) rx.Lines.append(MedRxLine::fromJson(e));  // a damaged line is skipped
    return rx;
}

// Includes VerifyCode, so the code is kept in the local row. payload builds its own object instead
// of calling this.
OJson MedRx::toJson() const {
    OJson o = OJson::object();
    o["Id"] = jsontext::str(Id);
    o["Notes"] = jsontext::str(Notes);
    o["VerifyCode"] = jsontext::str(VerifyCode);
    OJson lines = OJson::array();
    for (const auto& l : Lines) lines.push_back(l.toJson());
    o["Lines"] = lines;
    return o;
}

MedDeviceUse MedDeviceUse::fromJson(const OJson& map) {
    const Js j(map);
    MedDeviceUse d;
    d.DevId = j.s(QStringLiteral("DevId"));
    d.Name = j.s(QStringLiteral("Name"));
    d.Result = j.s(QStringLiteral("Result"));
    d.At = format::parseIso(j.s(QStringLiteral("At")));
    return d;
}

OJson MedDeviceUse::toJson() const {
    OJson o = OJson::object();
    o["DevId"] = jsontext::str(DevId);
    o["Name"] = jsontext::str(Name);
    o["At"] = jsontext::str(At ? format::iso(*At) : QString());
    o["Result"] = jsontext::str(Result);
    return o;
}

MedVisit MedVisit::fromRow(const QVariantMap& row) {
    return billRecordOf(MedVisit(), visitColumnTable(), row);
}

// Writes the JSON text columns as they stand and does not call pack, so edits made to the lists
// since the last pack are not in the row.
OrderedRow MedVisit::toRow() const {
    return billRowOf(visitColumnTable(), *this);
}

// Empty lists are stored in different ways: no diagnoses give an empty JSON list, while no
// prescription lines or no devices give an empty string.
void MedVisit::pack() {
    OJson dx = OJson::array();
    for (const auto& d : Dx) dx.push_back(d.toJson());
    DxJson = jsontext::dump(dx);
    RxJson = hasLines(Rx) ? jsontext::dump(Rx->toJson()) : QString();
    ChargesJson = MedCharge::jsonOf(Charges);
    if (Devices.isEmpty()) {
        DevicesJson.clear();
    } else {
        OJson dev = OJson::array();
        for (const auto& d : Devices) dev.push_back(d.toJson());
        DevicesJson = jsontext::dump(dev);
    }
}

// Replaces all four lists, so unsaved edits in them are lost. Blank diagnosis and charge texts are
// read as "[]", that is, as empty lists.
void MedVisit::unpack() {
    const QString dx = DxJson.trimmed();
    Dx = jsontext::objects<MedDx>(dx.isEmpty() ? QStringLiteral("[]") : dx,
                                  [](const OJson& e) { return MedDx::fromJson(e); });
    // Cleared before parsing so that a prescription from an earlier unpack cannot remain when
    // RxJson is blank or unusable.
    Rx.reset();
    if (!RxJson.trimmed().isEmpty()) {
        const auto value = jsontext::parse(RxJson);
        // Text that does not parse, or whose top level is not an object, leaves the visit without
        // a prescription; the other lists are still read.
        if (value && value->is_object()) {
            try {
                Rx = MedRx::fromJson(*value);
            } catch (const JsTypeError&) {
                Rx.reset();
            }
        }
    }
    const QString ch = ChargesJson.trimmed();
    Charges = MedCharge::listOf(ch.isEmpty() ? QStringLiteral("[]") : ch);
    Devices = jsontext::objects<MedDeviceUse>(DevicesJson,
                                              [](const OJson& e) { return MedDeviceUse::fromJson(e); });
}

// Sends the clinical content together with Version, under the name "BaseVersion". Scope, the
// doctor and the bill amounts are left out, while Reason, which no column holds, is included.
OJson MedVisit::payload() const {
    OJson o = OJson::object();
    o["Id"] = jsontext::str(Id);
    o["PatientId"] = jsontext::str(PatientId);
    o["BaseVersion"] = Version;
    o["VisitDate"] = jsontext::str(format::iso(VisitDate));
    o["Template"] = jsontext::str(Template);
    o["Complaint"] = jsontext::str(Complaint);
    o["History"] = jsontext::str(History);
    o["Exam"] = jsontext::str(Exam);
    o["Plan"] = jsontext::str(Plan);
    o["Notes"] = jsontext::str(Notes);
    o["BpSys"] = numberOrNull(BpSys);
    o["BpDia"] = numberOrNull(BpDia);
    o["Pulse"] = numberOrNull(Pulse);
    o["SpO2"] = numberOrNull(SpO2);
    o["TempC"] = numberOrNull(TempC);
    o["WeightKg"] = numberOrNull(WeightKg);
    o["HeightCm"] = numberOrNull(HeightCm);
    o["TemplateJson"] = jsontext::str(TemplateJson);
    // No follow-up is sent as null rather than as an empty text.
    o["FollowUp"] = FollowUp ? jsontext::str(format::ymd(*FollowUp)) : OJson();
    o["Status"] = Status;
    o["Reason"] = jsontext::str(Reason);
    OJson dx = OJson::array();
    for (const auto& d : Dx) dx.push_back(d.toJson());
    o["Dx"] = dx;
    // Built by hand to leave out VerifyCode, which comes from the server. Without lines the key is
    // still present, with null as its value.
    if (hasLines(Rx)) {
        OJson rx = OJson::object();
        rx["Id"] = jsontext::str(Rx->Id);
        rx["Notes"] = jsontext::str(Rx->Notes);
        OJson lines = OJson::array();
        for (const auto& l : Rx->Lines) lines.push_back(l.toJson());
        rx["Lines"] = lines;
        o["Rx"] = rx;
    } else {
        o["Rx"] = OJson();
    }
    o["Charges"] = MedCharge::payloadOf(Charges);
    OJson dev = OJson::array();
    for (const auto& d : Devices) dev.push_back(d.toJson());
    o["Devices"] = dev;
    return o;
}

// A coded diagnosis shows code and text, a free-text one the text alone: "J45" with "Asthma", then
// "Cough", gives "J45 Asthma، Cough". The separator is the Arabic comma in any interface language.
QString MedVisit::dxText() const {
    QStringList parts;
    for (const auto& d : Dx) parts.append(d.Code.isEmpty() ? d.Text : d.Code + QLatin1Char(' ') + d.Text);
    return parts.join(QStringLiteral("\u060C "));
}

// Any status other than 1 or 2 is shown as a draft, including a number this code does not know.
QString MedVisit::statusText() const {
    if (Status == 1) return L::t(QStringLiteral("med.vClosed"));
    if (Status == 2) return L::t(QStringLiteral("med.vCancelled"));
    return L::t(QStringLiteral("med.vDraft"));
}
