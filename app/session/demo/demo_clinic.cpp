/*
 * Describes the sample clinic from fixed tables of services and pictures plus a few values per
 * role. Each public method that takes a role passes it through roleOf first, so the branches below
 * it deal with four known texts and treat the doctor as the remaining case. The service table is
 * the common source for the essentials and for the seed's charge lines. Texts are looked up at
 * call time, so a result built earlier keeps its old language.
 */
#include "session/demo/demo_clinic.h"

#include <array>

#include "core/l10n/l10n.h"

namespace {

bool demoInArabic() {
    return L::lang() == QLatin1String("ar");
}

// An empty dept means the service belongs to no department; otherwise it is the id of one listed
// in essentials().
struct DemoServiceRow {
    long long id;
    const char* ar;
    const char* en;
    double price;
    const char* dept;
};

// The ids are referred to elsewhere: by the picture rows as text, by the insurer's rule and by the
// seed's charges. Some bill totals in the seed are typed in from these prices, so a price change
// must be carried over there. The array size has to follow the number of rows.
const std::array<DemoServiceRow, 18> demoServiceRows{{
    {1, "كشف", "Consultation", 50000, ""},
    {2, "مراجعة", "Follow-up", 25000, ""},
    {3, "تنظيف أسنان", "Dental cleaning", 100000, ""},
    {4, "حشوة", "Filling", 150000, ""},
    {5, "تخطيط قلب", "ECG", 75000, "demo-dept-ecg"},
    {6, "سكر بالإصبع", "Finger-stick glucose", 10000, ""},
    {7, "حقنة عضلية", "IM injection", 5000, ""},
    {8, "تعداد دم كامل", "CBC", 30000, "demo-dept-lab"},
    {9, "السكر التراكمي", "HbA1c", 40000, "demo-dept-lab"},
    {10, "شحوم الدم", "Lipid profile", 50000, "demo-dept-lab"},
    {11, "ضماد جرح", "Wound dressing", 15000, ""},
    {12, "جلسة إرذاذ", "Nebulizer session", 15000, ""},
    {13, "ليزر يدين", "Laser, hands", 150000, "demo-dept-laser"},
    {14, "ليزر قدمين", "Laser, feet", 150000, "demo-dept-laser"},
    {15, "ليزر إبطين", "Laser, underarms", 120000, "demo-dept-laser"},
    {16, "ليزر وجه", "Laser, face", 200000, "demo-dept-laser"},
    {17, "ليزر ساقين", "Laser, legs", 350000, "demo-dept-laser"},
    {18, "ليزر بكيني", "Laser, bikini", 180000, "demo-dept-laser"},
}};

struct DemoPicRow {
    const char* kind;
    const char* ref;
    const char* icon;
    int color;
};

// For "srv" the ref is a service id written as text, for "dept" a department id; a renumbered
// service needs its row here changed too.
const std::array<DemoPicRow, 21> demoPicRows{{
    {"srv", "1", "stethoscope", 0},
    {"srv", "2", "medical_services", 2},
    {"srv", "3", "dentistry", 1},
    {"srv", "4", "dentistry", 9},
    {"srv", "5", "ecg_heart", 4},
    {"srv", "6", "glucose", 6},
    {"srv", "7", "syringe", 1},
    {"srv", "8", "bloodtype", 3},
    {"srv", "9", "labs", 3},
    {"srv", "10", "hematology", 3},
    {"srv", "11", "healing", 7},
    {"srv", "12", "pulmonology", 1},
    {"srv", "13", "body_h", 4},
    {"srv", "14", "body_f", 3},
    {"srv", "15", "body_u", 1},
    {"srv", "16", "body_v", 6},
    {"srv", "17", "body_l", 2},
    {"srv", "18", "body_k", 7},
    {"dept", "demo-dept-laser", "dermatology", 4},
    {"dept", "demo-dept-lab", "labs", 3},
    {"dept", "demo-dept-ecg", "ecg_heart", 5},
}};

MedDeptItem demoDept(const char* id, const char* ar, const char* en) {
    MedDeptItem d;
    d.id = QString::fromUtf8(id);
    d.name = QString::fromUtf8(demoInArabic() ? ar : en);
    d.kind = 1;
    return d;
}

InsCompany demoInsurer() {
    InsCompany c;
    // The sample policies in the seed carry this same id, which is what ties them to this company.
    c.id = DemoClinic::insurerId;
    c.name = QStringLiteral("الضمان للتأمين الصحي");
    c.nameEn = QStringLiteral("Daman Health Insurance");
    c.shareKind = 0;
    c.sharePct = 20;
    c.discPct = 10;
    InsRule ecg;
    // Service 5 is the ECG in the table above.
    ecg.srv = 5;
    ecg.out = false;
    ecg.appr = true;
    c.rules = {ecg};
    c.active = true;
    return c;
}

}  // namespace

// The comparison is exact, so "Manager" with a capital is unknown and becomes the first entry, the
// doctor.
QString DemoClinic::roleOf(const QString& role) {
    static const QStringList roles{QStringLiteral("doctor"), QStringLiteral("reception"),
                                   QStringLiteral("staff"), QStringLiteral("manager")};
    return roles.contains(role) ? role : roles.first();
}

// The user names recur in the sample records: "demo" is the doctor of the visits and bookings, and
// "laser" signs the laser results. Renaming one here would part the user from those records.
DemoUser DemoClinic::user(const QString& role) {
    const QString r = roleOf(role);
    if (r == QLatin1String("reception"))
        return {QStringLiteral("reception"), L::t(QStringLiteral("demo.uReception")), false};
    if (r == QLatin1String("staff"))
        return {QStringLiteral("laser"), L::t(QStringLiteral("demo.uLaser")), false};
    if (r == QLatin1String("manager"))
        return {QStringLiteral("manager"), L::t(QStringLiteral("demo.uManager")), true};
    return {QStringLiteral("demo"), L::t(QStringLiteral("demo.doctor")), true};
}

Js DemoClinic::snapshot(const QString& role) {
    const DemoUser u = user(role);
    OJson person = OJson::object();
    person["name"] = u.name.toStdString();
    person["userName"] = u.userName.toStdString();
    person["storeName"] = L::t(QStringLiteral("demo.clinic")).toStdString();
    person["isAdmin"] = u.isAdmin;
    OJson snap = OJson::object();
    snap["ok"] = true;
    // Takes a copy, so the person has to be complete by now.
    snap["user"] = person;
    return Js(snap);
}

MedEssentials DemoClinic::essentials(const QString& role) {
    const QString r = roleOf(role);
    const bool doctor = r == QLatin1String("doctor");
    MedEssentials m;
    m.ok = true;
    // The manager works under the reception role and is told apart from it by the admin flag and
    // the wider rights below, 63 against 7.
    m.role = r == QLatin1String("manager") ? QStringLiteral("reception") : r;
    m.access = doctor ? QStringLiteral("full") : QStringLiteral("personal");
    m.admin = doctor || r == QLatin1String("manager");
    m.canTreat = doctor;
    m.registryAllowed = false;
    // The last alternative, 0, is left for the staff role.
    m.rights = doctor ? -1 : r == QLatin1String("reception") ? 7 : r == QLatin1String("manager") ? 63 : 0;
    // Must be one of the department ids listed below. The other roles leave this list as it was.
    if (r == QLatin1String("staff")) m.myDepts = {QStringLiteral("demo-dept-laser")};

    m.clinic.name = L::t(QStringLiteral("demo.clinic"));
    m.clinic.privacy = 0;
    m.clinic.country = QStringLiteral("SY");
    m.clinic.state = 2;
    // For the other roles this part keeps its default values.
    if (doctor) {
        m.doctor.isDoctor = true;
        m.doctor.status = 2;
        m.doctor.specialty = L::t(QStringLiteral("med.spGeneral"));
        m.doctor.fullName = L::t(QStringLiteral("demo.doctor"));
        m.doctor.licenseNo = QStringLiteral("DEMO-0001");
    }
    m.depts = {demoDept("demo-dept-laser", "الليزر", "Laser"),
               demoDept("demo-dept-lab", "المخبر", "Laboratory"),
               demoDept("demo-dept-ecg", "تخطيط القلب", "ECG room")};
    // Listed for all roles, under the user name the sample bookings hold.
    m.doctors = {MedDoctorItem(QStringLiteral("demo"), L::t(QStringLiteral("demo.doctor")),
                               L::t(QStringLiteral("med.spGeneral")), {}, 2)};
    m.services = services();
    m.insOn = true;
    m.billRule = BillRule{0, false};
    m.insCompanies = {demoInsurer()};
    for (const DemoPicRow& p : demoPicRows) {
        MedPic pic;
        pic.kind = QString::fromUtf8(p.kind);
        pic.ref = QString::fromUtf8(p.ref);
        pic.icon = QString::fromUtf8(p.icon);
        pic.color = p.color;
        m.pics.append(pic);
    }
    m.picsSent = true;
    return m;
}

QList<MedServiceItem> DemoClinic::services() {
    QList<MedServiceItem> out;
    // Both names are handed over whatever the language; charge() picks between them.
    for (const DemoServiceRow& s : demoServiceRows)
        out.append(MedServiceItem(s.id, QString::fromUtf8(s.ar), QString::fromUtf8(s.en), s.price, 0,
                                  QString::fromUtf8(s.dept)));
    return out;
}

// Builds the whole list and searches it on each call, which is fine for a handful of lines. The
// match is returned as a copy, so it outlives the temporary list. An unknown id gives a default
// item.
MedServiceItem DemoClinic::service(long long id) {
    for (const MedServiceItem& s : services())
        if (s.id == id) return s;
    return MedServiceItem();
}
