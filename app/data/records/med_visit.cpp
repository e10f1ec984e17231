#include "data/records/med_visit.h"

#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "data/records/json_text.h"

using namespace rowread;

namespace {

bool hasLines(const std::optional<MedRx>& rx) {
    return rx && !rx->Lines.isEmpty();
}

OJson numberOrNull(const std::optional<long long>& v) {
    return v ? OJson(*v) : OJson();
}
OJson numberOrNull(const std::optional<double>& v) {
    return v ? OJson(*v) : OJson();
}

}  // namespace

MedDx MedDx::fromJson(const OJson& map) {
    const Js j(map);
    MedDx d;
    d.Code = j.s(QStringLiteral("Code"));
    d.Text = j.s(QStringLiteral("Text"));
    const OJson p = j[QStringLiteral("IsPrimary")];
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
    MedVisit v;
    v.Id = reqText(row, QStringLiteral("Id"));
    v.Scope = reqText(row, QStringLiteral("Scope"));
    v.PatientId = reqText(row, QStringLiteral("PatientId"));
    v.DoctorUid = reqInt(row, QStringLiteral("DoctorUid"));
    v.DoctorName = reqText(row, QStringLiteral("DoctorName"));
    v.DoctorUser = textOr(row, QStringLiteral("DoctorUser"));
    v.VisitDate = reqTime(row, QStringLiteral("VisitDate"));
    v.Template = reqText(row, QStringLiteral("Template"));
    v.Complaint = reqText(row, QStringLiteral("Complaint"));
    v.History = reqText(row, QStringLiteral("History"));
    v.Exam = reqText(row, QStringLiteral("Exam"));
    v.Plan = reqText(row, QStringLiteral("Plan"));
    v.Notes = reqText(row, QStringLiteral("Notes"));
    v.BpSys = intOrNull(row, QStringLiteral("BpSys"));
    v.BpDia = intOrNull(row, QStringLiteral("BpDia"));
    v.Pulse = intOrNull(row, QStringLiteral("Pulse"));
    v.SpO2 = intOrNull(row, QStringLiteral("SpO2"));
    v.TempC = realOrNull(row, QStringLiteral("TempC"));
    v.WeightKg = realOrNull(row, QStringLiteral("WeightKg"));
    v.HeightCm = realOrNull(row, QStringLiteral("HeightCm"));
    v.TemplateJson = reqText(row, QStringLiteral("TemplateJson"));
    v.FollowUp = timeOrNull(row, QStringLiteral("FollowUp"));
    v.Status = static_cast<int>(reqInt(row, QStringLiteral("Status")));
    v.CancelReason = reqText(row, QStringLiteral("CancelReason"));
    v.Version = reqInt(row, QStringLiteral("Version"));
    v.CreatedAt = reqTime(row, QStringLiteral("CreatedAt"));
    v.UpdatedAt = reqTime(row, QStringLiteral("UpdatedAt"));
    v.ServerStamp = reqInt(row, QStringLiteral("ServerStamp"));
    v.Dirty = truth(row, QStringLiteral("Dirty"));
    v.DxJson = reqText(row, QStringLiteral("DxJson"));
    v.RxJson = reqText(row, QStringLiteral("RxJson"));
    v.ChargesJson = reqText(row, QStringLiteral("ChargesJson"));
    v.DevicesJson = textOr(row, QStringLiteral("DevicesJson"));
    v.BillIid = reqInt(row, QStringLiteral("BillIid"));
    v.BillTotal = reqReal(row, QStringLiteral("BillTotal"));
    v.Paid = reqReal(row, QStringLiteral("Paid"));
    v.PendingPaid = reqReal(row, QStringLiteral("PendingPaid"));
    v.BillQueued = truth(row, QStringLiteral("BillQueued"));
    v.readIns(row);
    v.unpack();
    return v;
}

OrderedRow MedVisit::toRow() const {
    OrderedRow r = insRow();
    r.add(QStringLiteral("Id"), Id);
    r.add(QStringLiteral("Scope"), Scope);
    r.add(QStringLiteral("PatientId"), PatientId);
    r.add(QStringLiteral("DoctorUid"), DoctorUid);
    r.add(QStringLiteral("DoctorName"), DoctorName);
    r.add(QStringLiteral("DoctorUser"), DoctorUser);
    r.add(QStringLiteral("VisitDate"), rowwrite::time(VisitDate));
    r.add(QStringLiteral("Template"), Template);
    r.add(QStringLiteral("Complaint"), Complaint);
    r.add(QStringLiteral("History"), History);
    r.add(QStringLiteral("Exam"), Exam);
    r.add(QStringLiteral("Plan"), Plan);
    r.add(QStringLiteral("Notes"), Notes);
    r.add(QStringLiteral("BpSys"), rowwrite::integer(BpSys));
    r.add(QStringLiteral("BpDia"), rowwrite::integer(BpDia));
    r.add(QStringLiteral("Pulse"), rowwrite::integer(Pulse));
    r.add(QStringLiteral("SpO2"), rowwrite::integer(SpO2));
    r.add(QStringLiteral("TempC"), rowwrite::real(TempC));
    r.add(QStringLiteral("WeightKg"), rowwrite::real(WeightKg));
    r.add(QStringLiteral("HeightCm"), rowwrite::real(HeightCm));
    r.add(QStringLiteral("TemplateJson"), TemplateJson);
    r.add(QStringLiteral("FollowUp"), rowwrite::time(FollowUp));
    r.add(QStringLiteral("Status"), Status);
    r.add(QStringLiteral("CancelReason"), CancelReason);
    r.add(QStringLiteral("Version"), Version);
    r.add(QStringLiteral("CreatedAt"), rowwrite::time(CreatedAt));
    r.add(QStringLiteral("UpdatedAt"), rowwrite::time(UpdatedAt));
    r.add(QStringLiteral("ServerStamp"), ServerStamp);
    r.add(QStringLiteral("Dirty"), rowwrite::flag(Dirty));
    r.add(QStringLiteral("DxJson"), DxJson);
    r.add(QStringLiteral("RxJson"), RxJson);
    r.add(QStringLiteral("ChargesJson"), ChargesJson);
    r.add(QStringLiteral("DevicesJson"), DevicesJson);
    r.add(QStringLiteral("BillIid"), BillIid);
    r.add(QStringLiteral("BillTotal"), BillTotal);
    r.add(QStringLiteral("Paid"), Paid);
    r.add(QStringLiteral("PendingPaid"), PendingPaid);
    r.add(QStringLiteral("BillQueued"), rowwrite::flag(BillQueued));
    return r;
}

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

void MedVisit::unpack() {
    const QString dx = DxJson.trimmed();
    Dx = jsontext::objects<MedDx>(dx.isEmpty() ? QStringLiteral("[]") : dx,
                                  [](const OJson& e) { return MedDx::fromJson(e); });
    Rx.reset();
    if (!RxJson.trimmed().isEmpty()) {
        const auto value = jsontext::parse(RxJson);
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
    o["FollowUp"] = FollowUp ? jsontext::str(format::ymd(*FollowUp)) : OJson();
    o["Status"] = Status;
    o["Reason"] = jsontext::str(Reason);
    OJson dx = OJson::array();
    for (const auto& d : Dx) dx.push_back(d.toJson());
    o["Dx"] = dx;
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

QString MedVisit::dxText() const {
    QStringList parts;
    for (const auto& d : Dx) parts.append(d.Code.isEmpty() ? d.Text : d.Code + QLatin1Char(' ') + d.Text);
    return parts.join(QStringLiteral("\u060C "));
}

QString MedVisit::statusText() const {
    if (Status == 1) return L::t(QStringLiteral("med.vClosed"));
    if (Status == 2) return L::t(QStringLiteral("med.vCancelled"));
    return L::t(QStringLiteral("med.vDraft"));
}
