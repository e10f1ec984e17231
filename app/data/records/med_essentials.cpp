/*
 * Turns the server's JSON about a clinic and its user into one record, writes that record back as
 * the cached form, and answers look-ups on it. fromJs reads camel-case keys and toJson writes them
 * capitalised; the two meet because key matching ignores case, so a field added to one needs its
 * counterpart in the other. The look-ups scan the lists fromJs filled and return copies, or none
 * when nothing matches.
 */
#include "data/records/med_essentials.h"

#include "data/records/json_text.h"

using jsontext::str;

namespace {

// Keeps the order of the JSON list. An exception from T::fromJs passes through, so one bad element
// fails the whole read.
template <class T>
QList<T> itemsOf(const Js& j, const char* key) {
    QList<T> out;
    for (const auto& e : j.list(QString::fromLatin1(key))) out.append(T::fromJs(e));
    return out;
}

// The inverse of itemsOf: an empty list gives an empty array, not null.
template <class T>
OJson arrayOf(const QList<T>& items) {
    OJson a = OJson::array();
    for (const auto& i : items) a.push_back(i.toJson());
    return a;
}

// Anything but an object, or an object whose reading throws, gives a default letterhead, so a
// damaged letterhead does not cost the user the rest of the record.
MedLetterhead letterheadOf(const Js& j) {
    const OJson v = j[QStringLiteral("letterhead")];
    if (!v.is_object()) return {};
    try {
        return MedLetterhead::fromJs(Js(v));
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

MedEssentials MedEssentials::fromJs(const Js& j) {
    MedEssentials m;
    m.ok = j.b(QStringLiteral("ok"));
    m.clinic = MedClinic::fromJs(j.o(QStringLiteral("clinic")));
    m.doctor = MedDoctor::fromJs(j.o(QStringLiteral("doctor")));
    m.registryAllowed = j.b(QStringLiteral("registryAllowed"));
    m.canTreat = j.b(QStringLiteral("canTreat"));
    m.smsEnabled = j.b(QStringLiteral("smsEnabled"));
    m.billOnlineOnly = j.b(QStringLiteral("billOnlineOnly"));
    // Without a value the access is "full", which makes medical() true.
    m.access = j.sn(QStringLiteral("access")).value_or(QStringLiteral("full"));
    m.admin = j.b(QStringLiteral("admin"));
    m.role = j.s(QStringLiteral("role"));
    m.myDepts = medjs::texts(j, QStringLiteral("myDepts")).value_or(QStringList());
    // Only an older server's silence grants every right: a value that cannot be read grants none.
    m.rights = j[QStringLiteral("rights")].is_null() ? -1 : j.i(QStringLiteral("rights"));
    m.insOn = j.b(QStringLiteral("insOn"));
    // InsCompany is built from raw JSON rather than from a Js, so itemsOf does not fit here.
    for (const auto& c : j.list(QStringLiteral("insCompanies")))
        m.insCompanies.append(InsCompany::fromJson(c.raw()));
    m.billRule = BillRule::fromJson(j[QStringLiteral("billRule")]);
    m.isMain = j.b(QStringLiteral("isMain"));
    m.queuePerDept = j.b(QStringLiteral("queuePerDept"));
    m.doctors = itemsOf<MedDoctorItem>(j, "doctors");
    m.services = itemsOf<MedServiceItem>(j, "services");
    m.letterhead = letterheadOf(j);
    m.materials = itemsOf<MedMaterial>(j, "materials");
    m.devices = itemsOf<MedDeviceItem>(j, "devices");
    m.depts = itemsOf<MedDeptItem>(j, "depts");
    // A picture without a ref is dropped here, so pics can be shorter than the list received.
    for (const auto& p : itemsOf<MedPic>(j, "pics"))
        if (!p.ref.isEmpty()) m.pics.append(p);
    // Tells a reply with an empty picture list from one that left the key out; pics is empty in
    // both cases.
    m.picsSent = j.has(QStringLiteral("pics"));
    m.labStamp = j.s(QStringLiteral("labStamp"));
    m.serverBuild = j.i(QStringLiteral("serverBuild"));
    m.hours = WorkHours::fromJson(j[QStringLiteral("hours")]);
    m.consentForms = j.list(QStringLiteral("consentForms"));
    m.signature = j.s(QStringLiteral("signature"));
    return m;
}

OJson MedEssentials::toJson() const {
    OJson o = OJson::object();
    o["Ok"] = ok;
    o["Clinic"] = clinic.toJson();
    o["Doctor"] = doctor.toJson();
    o["RegistryAllowed"] = registryAllowed;
    o["CanTreat"] = canTreat;
    o["SmsEnabled"] = smsEnabled;
    o["BillOnlineOnly"] = billOnlineOnly;
    o["Access"] = str(access);
    o["Admin"] = admin;
    o["Role"] = str(role);
    o["MyDepts"] = medjs::textsJson(myDepts);
    o["Rights"] = rights;
    o["IsMain"] = isMain;
    o["QueuePerDept"] = queuePerDept;
    o["Doctors"] = arrayOf(doctors);
    o["Services"] = arrayOf(services);
    o["Letterhead"] = letterhead.toJson();
    o["Materials"] = arrayOf(materials);
    o["Devices"] = arrayOf(devices);
    o["Depts"] = arrayOf(depts);
    o["Pics"] = arrayOf(pics);
    o["LabStamp"] = str(labStamp);
    o["ServerBuild"] = serverBuild;
    // Unset hours are written as JSON null under a key that is still present; billRule below
    // follows the same rule.
    o["Hours"] = hours ? hours->toJson() : OJson();
    OJson forms = OJson::array();
    for (const auto& f : consentForms) forms.push_back(f.raw());
    o["ConsentForms"] = forms;
    o["Signature"] = str(signature);
    o["InsOn"] = insOn;
    o["InsCompanies"] = arrayOf(insCompanies);
    o["BillRule"] = billRule ? billRule->toJson() : OJson();
    return o;
}

// Compares the id exactly as given, whereas company and servicesOf lower-case theirs first.
std::optional<MedDeptItem> MedEssentials::dept(const QString& id) const {
    if (id.isEmpty()) return std::nullopt;
    for (const auto& d : depts)
        if (d.id == id) return d;
    return std::nullopt;
}

QString MedEssentials::deptName(const QString& id) const {
    const auto d = dept(id);
    return d ? d->name : QString();
}

// Trims the name asked for and ignores case on both sides, so " Anna " finds "anna". A blank name
// matches nobody, even a doctor whose userName is empty.
std::optional<MedDoctorItem> MedEssentials::doctorOf(const QString& userName) const {
    const QString key = userName.trimmed().toLower();
    if (key.isEmpty()) return std::nullopt;
    for (const auto& d : doctors)
        if (d.userName.toLower() == key) return d;
    return std::nullopt;
}

// Just the argument is lower-cased, so a match relies on the stored company ids being lower case.
std::optional<InsCompany> MedEssentials::company(const QString& id) const {
    if (id.isEmpty()) return std::nullopt;
    const QString key = id.toLower();
    for (const auto& c : insCompanies)
        if (c.id == key) return c;
    return std::nullopt;
}

// A department with services of its own gets those alone. Otherwise it gets the shared ones:
// services with no department, or with one that is not in depts. An empty deptId goes straight to
// the shared list.
QList<MedServiceItem> MedEssentials::servicesOf(const QString& deptId) const {
    const QString key = deptId.toLower();
    QList<MedServiceItem> own;
    for (const auto& s : services)
        if (!s.deptId.isEmpty() && s.deptId == key) own.append(s);
    if (!own.isEmpty()) return own;
    QList<MedServiceItem> wide;
    for (const auto& s : services)
        if (s.deptId.isEmpty() || !dept(s.deptId)) wide.append(s);
    return wide;
}

bool MedEssentials::canClaims(bool demo) const {
    if (!insuranceApplies(demo)) return false;
    // Unlike granted(), unknown rights do not count as a grant. The sign test is needed because -1
    // has every bit set and would pass the mask. Rights of 36 (32 + 4) allow claims, 31 does not.
    return admin || (rights >= 0 && (rights & 32) != 0);
}
