/*
 * Turns short argument lists into complete sample records, filling in ids, scope, names and dates
 * relative to one fixed moment. Patients come first, since visits, bookings and tickets copy their
 * id and contact details, and results in turn copy the ids of a ticket. Both ticket builders start
 * from a common base and add arrival and billing according to the status. Nothing is stored here,
 * and the caller may still change a returned record.
 */
#include "session/demo/demo_builders.h"

#include "core/l10n/l10n.h"
#include "data/records/lab.h"
#include "data/store/med_store.h"
#include "session/demo/demo_clinic.h"

// The date is taken from now_, since the parameter has been moved from by then. This relies on
// now_ being declared before today_ in the class.
DemoBuilders::DemoBuilders(QDateTime now, QString slug, QString lang)
    : now_(std::move(now)), today_(now_.date()), slug_(std::move(slug)), lang_(std::move(lang)) {}

QString DemoBuilders::text(const char* arabic, const char* english) const {
    return QString::fromUtf8(lang_ == QLatin1String("ar") ? arabic : english);
}

// Counts calendar days, not spans of 24 hours: on 10 March, daysAgo(3, 9, 15) is 7 March at 09:15.
QDateTime DemoBuilders::daysAgo(int days, int hour, int minute) const {
    return QDateTime(today_.addDays(-days), QTime(hour, minute));
}

// An id outside the sample services gives a line with the values of a default MedServiceItem, not
// an error.
MedCharge DemoBuilders::charge(long long serviceId) const {
    const MedServiceItem s = DemoClinic::service(serviceId);
    MedCharge c;
    c.SrvId = s.id;
    c.Text = lang_ == QLatin1String("ar") ? s.name : s.nameEn;
    c.Qty = 1;
    c.Price = s.price;
    c.Discount = 0;
    return c;
}

MedPatient DemoBuilders::patient(long long fileNo, const char* arabicName, const char* englishName,
                                 int gender, QDate birthDate, QString phone, QString identity,
                                 QString bloodType, QList<MedSafetyItem> safety) const {
    MedPatient p;
    p.Id = MedStore::newId();
    p.Scope = slug_;
    p.FileNo = fileNo;
    // The sample tag goes on the displayed name; NameEn stays without it.
    p.Name = text(arabicName, englishName) + u' ' + L::tIn(lang_, QStringLiteral("demo.sampleTag"));
    p.NameEn = QString::fromUtf8(englishName);
    p.Gender = gender;
    p.BirthDate = QDateTime(birthDate, QTime(0, 0));
    p.Phone = std::move(phone);
    p.Country = QStringLiteral("SY");
    p.City = text("دمشق", "Damascus");
    p.BloodType = std::move(bloodType);
    p.RegistryState = 1;
    // Higher file numbers are created later: file 1 is 39 days old and file 6 is 34. The update
    // time runs the other way, 1 and 6 days ago. Creation stays ahead of the update up to file 19;
    // at 20 the two meet.
    p.CreatedAt = now_.addDays(fileNo - 40);
    p.UpdatedAt = now_.addDays(-fileNo);
    p.Safety = std::move(safety);
    // Read from p.Safety because the parameter is already moved from; a later change to the list
    // needs this text built again.
    p.SafetyJson = MedPatient::safetyJsonOf(p.Safety);
    MedPatientIdent ident;
    ident.Id = MedStore::newId();
    ident.PatientId = p.Id;
    ident.Country = QStringLiteral("SY");
    ident.IdType = 1;
    ident.Number = std::move(identity);
    p.Idents = {ident};
    return p;
}

MedVisit DemoBuilders::visit(const MedPatient& patient, int daysAgo, QString templ, QString complaint,
                             QString exam, QString plan, QList<MedDx> diagnoses, std::optional<MedRx> rx,
                             QList<MedCharge> charges, int status, QString templateJson) const {
    MedVisit v;
    v.Id = MedStore::newId();
    v.Scope = slug_;
    v.PatientId = patient.Id;
    v.DoctorName = L::tIn(lang_, QStringLiteral("demo.doctor"));
    v.DoctorUser = QStringLiteral("demo");
    // The hour spreads visits over 10:00 to 15:00: 9 days ago gives 10 + 3, so 13:00, and 28 days
    // ago gives 14:00. The parameter hides the method of the same name, hence this->.
    v.VisitDate = this->daysAgo(daysAgo, 10 + daysAgo % 6, 0);
    v.Template = std::move(templ);
    v.Complaint = std::move(complaint);
    v.Exam = std::move(exam);
    v.Plan = std::move(plan);
    v.Status = status;
    v.TemplateJson = std::move(templateJson);
    v.Version = 1;
    v.CreatedAt = now_.addDays(-daysAgo);
    v.UpdatedAt = v.CreatedAt;
    v.Dx = std::move(diagnoses);
    // A prescription that already has an id keeps it.
    if (rx && rx->Id.isEmpty()) rx->Id = MedStore::newId();
    v.Rx = std::move(rx);
    v.Charges = std::move(charges);
    v.pack();
    return v;
}

MedAppt DemoBuilders::appt(const MedPatient& patient, int hour, int minute, int status,
                           long long queueNo) const {
    MedAppt a;
    a.Id = MedStore::newId();
    a.Scope = slug_;
    a.PatientId = patient.Id;
    a.PatientName = patient.Name;
    a.Phone = patient.Phone;
    a.DoctorUser = QStringLiteral("demo");
    a.DoctorName = L::tIn(lang_, QStringLiteral("demo.doctor"));
    a.StartAt = daysAgo(0, hour, minute);
    a.DurationMin = 15;
    a.Kind = QStringLiteral("exam");
    a.Status = status;
    a.QueueNo = queueNo;
    // Other statuses get neither a queue date nor an arrival. The arrival is the full hour of the
    // booking, so a 10:30 booking arrives at 10:00 unless the caller changes it.
    if (status == 1 || status == 2) {
        a.QueueDate = QDateTime(today_, QTime(0, 0));
        a.ArrivedAt = daysAgo(0, hour, 0);
    }
    a.pack();
    return a;
}

// Holds what both kinds of ticket share. Arrival, queue and bill are left to the callers, which
// set them after this pack; DemoSeed::write packs again before storing.
MedAppt DemoBuilders::ticketBase(const MedPatient& patient, QString deptId, QDateTime start, int status,
                                 QList<MedCharge> charges) const {
    MedAppt t;
    t.Id = MedStore::newId();
    t.Scope = slug_;
    t.PatientId = patient.Id;
    t.PatientName = patient.Name;
    t.Phone = patient.Phone;
    t.DeptId = std::move(deptId);
    t.ForDoctor = QStringLiteral("demo");
    t.StartAt = std::move(start);
    t.Kind = QStringLiteral("procedure");
    t.Status = status;
    t.Charges = std::move(charges);
    t.pack();
    return t;
}

namespace {
// Adds prices and ignores quantity and discount, which matches the lines charge() makes: quantity
// 1, discount 0.
double demoPriceSum(const QList<MedCharge>& charges) {
    double sum = 0;
    for (const MedCharge& c : charges) sum += c.Price;
    return sum;
}
}  // namespace

MedAppt DemoBuilders::chronicTicket(const MedPatient& patient, QString deptId, int daysAgo, int status,
                                    QList<MedCharge> charges) const {
    MedAppt t =
        ticketBase(patient, std::move(deptId), this->daysAgo(daysAgo, 9, 15), status, std::move(charges));
    if (status == 3) {
        // Summed from the ticket's own list, as the parameter was moved into it.
        t.BillTotal = demoPriceSum(t.Charges);
        t.Paid = t.BillTotal;
        // 95 days ago gives bill 295. Numbers stay below those of ticket(), which start at 300, as
        // long as the ticket is less than 100 days old; two done tickets of the same day would
        // share a number.
        t.BillIid = 200 + daysAgo;
    }
    return t;
}

MedAppt DemoBuilders::ticket(const MedPatient& patient, QString deptId, int daysAgo, int hour, int status,
                             QList<MedCharge> charges, bool paid) const {
    MedAppt t =
        ticketBase(patient, std::move(deptId), this->daysAgo(daysAgo, hour, 10), status, std::move(charges));
    // From status 1 on the patient counts as arrived exactly at the start; the queue date below is
    // added for today's tickets alone.
    if (status >= 1) t.ArrivedAt = t.StartAt;
    if (daysAgo == 0 && status >= 1) t.QueueDate = QDateTime(today_, QTime(0, 0));
    if (status == 3) {
        t.BillIid = 300 + daysAgo;
        t.BillTotal = demoPriceSum(t.Charges);
        // An unpaid ticket still carries its bill number and full total, so the whole amount stays
        // open.
        t.Paid = paid ? t.BillTotal : 0;
    }
    return t;
}

LabValue DemoBuilders::labValue(QString id, QString arabicName, QString englishName, QString unit,
                                QString reading, std::optional<double> low, std::optional<double> high,
                                std::optional<double> criticalHigh, std::optional<double> criticalLow) {
    LabValue v;
    v.id = std::move(id);
    v.n = std::move(arabicName);
    v.ne = std::move(englishName);
    v.u = std::move(unit);
    v.k = 0;
    v.v = std::move(reading);
    v.lo = low;
    v.hi = high;
    v.ch = criticalHigh;
    v.cl = criticalLow;
    // Computed last, from the finished reading and limits; changing either afterwards leaves the
    // flag stale.
    v.f = Lab::flagOf(v);
    return v;
}

// LDL has no lower limit, and potassium alone has critical ones. Those are passed high before low,
// 6.5 then 2.5, the reverse of the normal pair 3.5 and 5.1.
LabSheet DemoBuilders::chronicSheet(QString a1c, QString fbs, QString ldl, QString creatinine,
                                    QString potassium) {
    LabSheet s;
    s.values = {
        labValue(QStringLiteral("demo-a1c"), QStringLiteral("السكر التراكمي"), QStringLiteral("HbA1c"),
                 QStringLiteral("%"), std::move(a1c), 4.0, 5.6),
        labValue(QStringLiteral("demo-fbs"), QStringLiteral("سكر صيامي"), QStringLiteral("FBS"),
                 QStringLiteral("mg/dL"), std::move(fbs), 70, 100),
        labValue(QStringLiteral("demo-ldl"), QStringLiteral("الكوليسترول الضار"), QStringLiteral("LDL"),
                 QStringLiteral("mg/dL"), std::move(ldl), std::nullopt, 100),
        labValue(QStringLiteral("demo-cr"), QStringLiteral("الكرياتينين"), QStringLiteral("Creatinine"),
                 QStringLiteral("mg/dL"), std::move(creatinine), 0.5, 1.1),
        labValue(QStringLiteral("demo-k"), QStringLiteral("البوتاسيوم"), QStringLiteral("Potassium (K)"),
                 QStringLiteral("mmol/L"), std::move(potassium), 3.5, 5.1, 6.5, 2.5),
    };
    return s;
}

MedResult DemoBuilders::labResult(const MedAppt& ticket, const LabSheet& sheet,
                                  std::optional<QDateTime> createdAt) const {
    MedResult r;
    r.Id = MedStore::newId();
    r.Scope = slug_;
    r.ApptId = ticket.Id;
    // A ticket without a patient gives an empty id.
    r.PatientId = ticket.PatientId.value_or(QString());
    r.DeptId = ticket.DeptId;
    r.Lab = sheet.encode();
    r.Text = Lab::render(sheet);
    r.CreatedBy = QStringLiteral("lab");
    r.CreatedByName = text("فني المخبر", "Lab technician");
    // A 09:15 ticket gets its result at 14:15. For a ticket of today that can lie in the future,
    // so pass a time there.
    r.CreatedAt = createdAt.value_or(ticket.StartAt.addSecs(5 * 3600));
    return r;
}

// Inside this method the parameter text hides the member function text(), so callers pass a text
// already in the right language. A 11:10 ticket gives a result at 11:50.
MedResult DemoBuilders::textResult(const MedAppt& ticket, QString text, QList<UsedItem> used, QString byUser,
                                   QString byName) const {
    MedResult r;
    r.Id = MedStore::newId();
    r.Scope = slug_;
    r.ApptId = ticket.Id;
    r.PatientId = ticket.PatientId.value_or(QString());
    r.DeptId = ticket.DeptId;
    r.Text = std::move(text);
    r.Used = UsedItem::encode(used);
    r.CreatedBy = std::move(byUser);
    r.CreatedByName = std::move(byName);
    r.CreatedAt = ticket.StartAt.addSecs(40 * 60);
    return r;
}
