#include "data/records/med_clinic_parts.h"

#include "core/l10n/l10n.h"
#include "data/records/json_text.h"

using jsontext::str;

namespace medjs {

std::optional<QStringList> texts(const Js& j, const QString& key) {
    const OJson v = j[key];
    if (v.is_null()) return std::nullopt;
    if (!v.is_array()) throw JsTypeError("expected a list under " + key.toStdString());
    QStringList out;
    for (const auto& e : v) out.append(Js::textOf(e));
    return out;
}

OJson textsJson(const QStringList& list) {
    OJson a = OJson::array();
    for (const auto& s : list) a.push_back(str(s));
    return a;
}

}  // namespace medjs

MedClinic MedClinic::fromJs(const Js& j) {
    MedClinic c;
    c.name = j.s(QStringLiteral("name"));
    c.country = j.sn(QStringLiteral("country")).value_or(QStringLiteral("SY"));
    c.note = j.s(QStringLiteral("note"));
    c.joinCode = j.s(QStringLiteral("joinCode"));
    c.privacy = j.i<int>(QStringLiteral("privacy"));
    c.state = j.i<int>(QStringLiteral("state"));
    return c;
}

OJson MedClinic::toJson() const {
    OJson o = OJson::object();
    o["Name"] = str(name);
    o["Privacy"] = privacy;
    o["Country"] = str(country);
    o["State"] = state;
    o["Note"] = str(note);
    o["JoinCode"] = str(joinCode);
    return o;
}

MedDoctor MedDoctor::fromJs(const Js& j) {
    MedDoctor d;
    d.isDoctor = j.b(QStringLiteral("isDoctor"));
    d.hasLicenseImage = j.b(QStringLiteral("hasLicenseImage"));
    d.status = j.i<int>(QStringLiteral("status"));
    d.specialty = j.s(QStringLiteral("specialty"));
    d.fullName = j.s(QStringLiteral("fullName"));
    d.licenseNo = j.s(QStringLiteral("licenseNo"));
    d.syndicate = j.s(QStringLiteral("syndicate"));
    d.note = j.s(QStringLiteral("note"));
    return d;
}

OJson MedDoctor::toJson() const {
    OJson o = OJson::object();
    o["IsDoctor"] = isDoctor;
    o["Status"] = status;
    o["Specialty"] = str(specialty);
    o["FullName"] = str(fullName);
    o["LicenseNo"] = str(licenseNo);
    o["Syndicate"] = str(syndicate);
    o["Note"] = str(note);
    o["HasLicenseImage"] = hasLicenseImage;
    return o;
}

MedDoctorItem::MedDoctorItem(QString userName, QString fullName, QString specialty, QString licenseNo,
                             int status, QString deptId, std::optional<QStringList> deptIds)
    : userName(std::move(userName)),
      fullName(std::move(fullName)),
      specialty(std::move(specialty)),
      licenseNo(std::move(licenseNo)),
      status(status),
      deptId(std::move(deptId)) {
    if (deptIds)
        this->deptIds = *deptIds;
    else if (!this->deptId.isEmpty())
        this->deptIds = {this->deptId};
}

MedDoctorItem MedDoctorItem::fromJs(const Js& j) {
    return MedDoctorItem(j.s(QStringLiteral("userName")), j.s(QStringLiteral("fullName")),
                         j.s(QStringLiteral("specialty")), j.s(QStringLiteral("licenseNo")),
                         j.i<int>(QStringLiteral("status")), j.s(QStringLiteral("deptId")),
                         medjs::texts(j, QStringLiteral("deptIds")));
}

OJson MedDoctorItem::toJson() const {
    OJson o = OJson::object();
    o["UserName"] = str(userName);
    o["FullName"] = str(fullName);
    o["Specialty"] = str(specialty);
    o["Status"] = status;
    o["LicenseNo"] = str(licenseNo);
    o["DeptId"] = str(deptId);
    o["DeptIds"] = medjs::textsJson(deptIds);
    return o;
}

bool MedDoctorItem::inDept(const QString& id) const {
    return !id.isEmpty() && deptIds.contains(id);
}

MedDeptItem MedDeptItem::fromJs(const Js& j) {
    MedDeptItem d;
    d.id = j.s(QStringLiteral("id"));
    d.name = j.s(QStringLiteral("name"));
    d.place = j.s(QStringLiteral("place"));
    d.kind = j.i(QStringLiteral("kind")) == 1 ? 1 : 0;
    return d;
}

OJson MedDeptItem::toJson() const {
    OJson o = OJson::object();
    o["Id"] = str(id);
    o["Name"] = str(name);
    o["Place"] = str(place);
    o["Kind"] = kind;
    return o;
}

MedDeviceItem MedDeviceItem::fromJs(const Js& j) {
    return MedDeviceItem{j.s(QStringLiteral("id")),   j.s(QStringLiteral("name")),
                         j.s(QStringLiteral("kind")), j.s(QStringLiteral("model")),
                         j.s(QStringLiteral("room")), j.s(QStringLiteral("deptId"))};
}

OJson MedDeviceItem::toJson() const {
    OJson o = OJson::object();
    o["Id"] = str(id);
    o["Name"] = str(name);
    o["Kind"] = str(kind);
    o["Model"] = str(model);
    o["Room"] = str(room);
    o["DeptId"] = str(deptId);
    return o;
}

MedServiceItem MedServiceItem::fromJs(const Js& j) {
    return MedServiceItem(j.i(QStringLiteral("id")), j.s(QStringLiteral("name")),
                          j.s(QStringLiteral("nameEn")), j.d(QStringLiteral("price")),
                          j.i<int>(QStringLiteral("taxClass")), j.s(QStringLiteral("deptId")));
}

OJson MedServiceItem::toJson() const {
    OJson o = OJson::object();
    o["Id"] = id;
    o["Name"] = str(name);
    o["NameEn"] = str(nameEn);
    o["Price"] = price;
    o["TaxClass"] = taxClass;
    o["DeptId"] = str(deptId);
    return o;
}

QString MedServiceItem::label() const {
    return L::lang() != QLatin1String("ar") && !nameEn.isEmpty() ? nameEn : name;
}

MedPart MedPart::fromJs(const Js& j) {
    return MedPart{j.s(QStringLiteral("name")), j.s(QStringLiteral("amount")), j.s(QStringLiteral("unit"))};
}

OJson MedPart::toJson() const {
    OJson o = OJson::object();
    o["Name"] = str(name);
    o["Amount"] = str(amount);
    o["Unit"] = str(unit);
    return o;
}

QString MedPart::text() const {
    QStringList out;
    for (const QString* s : {&name, &amount, &unit})
        if (!s->trimmed().isEmpty()) out.append(*s);
    return out.join(QLatin1Char(' '));
}

MedMaterial MedMaterial::fromJs(const Js& j) {
    MedMaterial m;
    m.id = j.s(QStringLiteral("id"));
    m.name = j.s(QStringLiteral("name"));
    m.form = j.s(QStringLiteral("form"));
    m.strength = j.s(QStringLiteral("strength"));
    m.dose = j.s(QStringLiteral("dose"));
    m.frequency = j.s(QStringLiteral("frequency"));
    m.duration = j.s(QStringLiteral("duration"));
    m.instructions = j.s(QStringLiteral("instructions"));
    m.base = j.s(QStringLiteral("base"));
    m.compound = j.b(QStringLiteral("compound"));
    for (const auto& p : j.list(QStringLiteral("parts"))) m.parts.append(MedPart::fromJs(p));
    return m;
}

OJson MedMaterial::toJson() const {
    OJson o = OJson::object();
    o["Id"] = str(id);
    o["Name"] = str(name);
    o["Form"] = str(form);
    o["Strength"] = str(strength);
    o["Dose"] = str(dose);
    o["Frequency"] = str(frequency);
    o["Duration"] = str(duration);
    o["Instructions"] = str(instructions);
    o["Compound"] = compound;
    OJson ps = OJson::array();
    for (const auto& p : parts) ps.push_back(p.toJson());
    o["Parts"] = ps;
    o["Base"] = str(base);
    return o;
}

QString MedMaterial::partsText() const {
    QStringList out;
    for (const auto& p : parts) out.append(p.text());
    if (const QString b = base.trimmed(); !b.isEmpty()) out.append(b);
    return out.join(QStringLiteral(" + "));
}

MedHead MedHead::fromJs(const Js& j) {
    return MedHead{j.s(QStringLiteral("title")), j.s(QStringLiteral("lines")), j.s(QStringLiteral("titleEn")),
                   j.s(QStringLiteral("linesEn"))};
}

OJson MedHead::toJson() const {
    OJson o = OJson::object();
    o["title"] = str(title);
    o["lines"] = str(lines);
    o["titleEn"] = str(titleEn);
    o["linesEn"] = str(linesEn);
    return o;
}

bool MedHead::isEmpty() const {
    return (title + lines + titleEn + linesEn).trimmed().isEmpty();
}

MedLetterhead MedLetterhead::fromJs(const Js& j) {
    MedLetterhead l;
    l.clinic = MedHead::fromJs(j.o(QStringLiteral("clinic")));
    l.logo = j.s(QStringLiteral("logo"));
    l.topMm = j.i<int>(QStringLiteral("topMm"));
    for (const auto& e : j.list(QStringLiteral("doctors"))) {
        const MedHead head = MedHead::fromJs(e.o(QStringLiteral("head")));
        if (head.isEmpty()) continue;
        const QString user = e.s(QStringLiteral("user")).toLower();
        auto it =
            std::find_if(l.doctors.begin(), l.doctors.end(), [&](const auto& d) { return d.first == user; });
        if (it != l.doctors.end())
            it->second = head;
        else
            l.doctors.append({user, head});
    }
    return l;
}

OJson MedLetterhead::toJson() const {
    OJson o = OJson::object();
    o["clinic"] = clinic.toJson();
    o["logo"] = str(logo);
    o["topMm"] = topMm;
    OJson ds = OJson::array();
    for (const auto& d : doctors) {
        OJson e = OJson::object();
        e["user"] = str(d.first);
        e["head"] = d.second.toJson();
        ds.push_back(e);
    }
    o["doctors"] = ds;
    return o;
}

const MedHead& MedLetterhead::forDoctor(const QString& userName) const {
    const QString key = userName.toLower();
    for (const auto& d : doctors)
        if (d.first == key) return d.second;
    return clinic;
}

bool MedLetterhead::isEmpty() const {
    return clinic.isEmpty() && logo.isEmpty() && topMm == 0 && doctors.isEmpty();
}

MedPic MedPic::fromJs(const Js& j) {
    return MedPic{j.s(QStringLiteral("kind")), j.s(QStringLiteral("ref")).toLower(),
                  j.s(QStringLiteral("icon")), j.i(QStringLiteral("color")), j.s(QStringLiteral("tag"))};
}

OJson MedPic::toJson() const {
    OJson o = OJson::object();
    o["kind"] = str(kind);
    o["ref"] = str(ref);
    o["icon"] = str(icon);
    o["color"] = color;
    o["tag"] = str(tag);
    return o;
}

QString MedPic::keyOf(const QString& kind, const QString& ref) {
    return kind + QLatin1Char(':') + ref.trimmed().toLower();
}
