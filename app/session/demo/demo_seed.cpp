/*
 * Composes the sample clinic's records in memory and then stores them in one go. Building starts
 * with the patients, whose ids and names flow into visits, bookings and tickets, and ends with the
 * results, which point at tickets. Dates are counted from the moment of seeding, so the clinic
 * looks in use whenever the demo begins. Records are copied into the output lists, so changes to
 * the local variables must come before that copy. Writing follows the same order inside a single
 * transaction.
 */
#include "session/demo/demo_seed.h"

#include <algorithm>

#include "core/l10n/l10n.h"
#include "data/records/insurance.h"
#include "data/store/med_store.h"
#include "session/demo/demo_clinic.h"

namespace {

// In the records below, entries of kind 2 carry a diagnosis code, while kinds 1 and 3 leave it
// empty.
MedSafetyItem demoSafety(int kind, QString text, QString code = {}) {
    MedSafetyItem s;
    s.Kind = kind;
    s.Text = std::move(text);
    s.Code = std::move(code);
    return s;
}

MedDx demoDx(const char* code, QString text, bool primary = true) {
    MedDx d;
    d.Code = QString::fromUtf8(code);
    d.Text = std::move(text);
    d.IsPrimary = primary;
    return d;
}

MedRxLine demoRxLine(QString drug, QString form, QString strength, QString dose, QString frequency,
                     QString duration) {
    MedRxLine l;
    l.Drug = std::move(drug);
    l.Form = std::move(form);
    l.Strength = std::move(strength);
    l.Dose = std::move(dose);
    l.Frequency = std::move(frequency);
    l.Duration = std::move(duration);
    return l;
}

// Ties the policy to the one sample insurer. Validity is given as midnight at the start of the
// last day, and each call makes a new id.
InsCover demoPolicy(QString memberNo, QString plan, QDate validTo) {
    InsCover c;
    c.id = MedStore::newId();
    c.compId = DemoClinic::insurerId;
    c.memberNo = std::move(memberNo);
    c.plan = std::move(plan);
    c.validTo = QDateTime(validTo, QTime(0, 0));
    c.active = true;
    c.sort = 0;
    return c;
}

UsedItem demoUsed(QString name, QString amount, QString unit = {}) {
    return UsedItem{std::move(name), std::move(amount), std::move(unit)};
}

// The closed, billed and paid visits of the chronic-care patient before the last one.
void addChronicHistory(const DemoBuilders& make, const MedPatient& p, DemoRecords& out) {
    // Holds what differs from visit to visit; the loop below supplies the rest, such as height,
    // template and payment.
    struct Step {
        int daysAgo;
        const char* complaintAr;
        const char* complaintEn;
        QList<MedDx> dx;
        long long sys, dia;
        double weight;
        long long pulse;
        long long bill;
    };
    // Shared by three visits: the two oldest and the last one.
    const MedDx diabetes = demoDx("E11.9", make.text("داء السكري من النمط الثاني دون اختلاطات",
                                                     "Type 2 diabetes mellitus without complications"));
    // clang-format off
    const QList<Step> steps{
        {300, "الزيارة الأولى: تعب وعطش", "First visit: tiredness and thirst",
         {demoDx("R53", make.text("توعك وإرهاق", "Malaise and fatigue")), diabetes}, 148, 92, 86.0, 82, 103},
        {250, "مراجعة نتائج التحاليل", "Going over the lab results", {diabetes}, 142, 90, 84.5, 80, 102},
        {200, "سعال جاف منذ أسبوع", "Dry cough for a week",
         {demoDx("J20.9", make.text("التهاب قصبات حاد", "Acute bronchitis"))}, 138, 86, 83.2, 78, 101},
        {160, "صداع صباحي", "Morning headaches",
         {demoDx("I10", make.text("ارتفاع ضغط الدم الأساسي", "Essential hypertension"))}, 134, 84, 82.4, 79, 100},
        {100, "عطش وتبول متكرر", "Thirst and frequent urination",
         {demoDx("E11.65", make.text("داء السكري من النمط الثاني مع فرط سكر الدم",
                                     "Type 2 diabetes mellitus with hyperglycaemia"))},
         131, 82, 81.6, 77, 99},
    };
    // clang-format on
    for (const Step& s : steps) {
        // The first visit is charged as a consultation, 50000, and the later ones as a follow-up,
        // 25000.
        const MedCharge fee = make.charge(s.daysAgo == 300 ? 1 : 2);
        MedVisit v = make.visit(p, s.daysAgo, QStringLiteral("general"),
                                make.text(s.complaintAr, s.complaintEn), {}, {}, s.dx, std::nullopt, {fee});
        v.BpSys = s.sys;
        v.BpDia = s.dia;
        v.WeightKg = s.weight;
        v.Pulse = s.pulse;
        // The visits 300 and 200 days ago get 97, the other three 98.
        v.SpO2 = s.daysAgo == 300 || s.daysAgo == 200 ? 97 : 98;
        v.HeightCm = 165;
        v.BillIid = s.bill;
        // The single fee is the whole bill and is paid in full, so these older visits leave no
        // debt.
        v.BillTotal = fee.Price;
        v.Paid = fee.Price;
        out.visits.append(v);
    }
    // Kept apart from the loop because it alone has a prescription, a plan, two charges and an
    // open bill. visit() gives the prescription an id when it has none. Its three drugs are
    // repeated in this patient's safety list in build(), so change both together.
    MedVisit last = make.visit(
        p, 28, QStringLiteral("general"),
        make.text("مراجعة دورية للسكري والضغط، تعب", "Routine diabetes and blood pressure review, tiredness"),
        {},
        make.text("نفس العلاج؛ مراجعة بعد أربعة أسابيع مع تحاليل",
                  "Same treatment; follow up in four weeks with labs"),
        {diabetes, demoDx("I10", make.text("ارتفاع ضغط الدم الأساسي", "Essential hypertension"), false)},
        MedRx(
            QString(), QString(), QString(),
            {demoRxLine(QStringLiteral("Metformin"), make.text("أقراص", "Tablets"), QStringLiteral("850 mg"),
                        QStringLiteral("1"), make.text("مرتين يوميًا بعد الطعام", "Twice daily after meals"),
                        make.text("30 يومًا", "30 days")),
             demoRxLine(QStringLiteral("Amlodipine"), make.text("أقراص", "Tablets"), QStringLiteral("5 mg"),
                        QStringLiteral("1"), make.text("صباحًا", "Mornings"), make.text("30 يومًا", "30 days")),
             demoRxLine(QStringLiteral("Atorvastatin"), make.text("أقراص", "Tablets"),
                        QStringLiteral("20 mg"), QStringLiteral("1"), make.text("مساءً", "Evenings"),
                        make.text("30 يومًا", "30 days"))}),
        {make.charge(2), make.charge(6)});
    last.BpSys = 128;
    last.BpDia = 80;
    last.WeightKg = 80.9;
    last.Pulse = 76;
    last.SpO2 = 98;
    last.HeightCm = 165;
    last.TempC = 36.8;
    // Four weeks after a visit 28 days ago is today, which agrees with the plan's text and with
    // this patient's follow-up booking in today's list.
    last.FollowUp = QDateTime(make.today(), QTime(0, 0));
    last.BillIid = 105;
    // Typed in, not summed: follow-up 25000 plus finger-stick glucose 10000. It has to follow the
    // service prices by hand. With nothing paid, the full 35000 stays open.
    last.BillTotal = 35000;
    last.Paid = 0;
    out.visits.append(last);
}

}  // namespace

// Touches no database; apart from the new ids, the outcome depends on the builders' moment and
// language and on the sample tables.
DemoRecords DemoSeed::build(const DemoBuilders& make) {
    DemoRecords out;
    const QDate today = make.today();

    // Patients, by file number.
    MedPatient p1 =
        make.patient(1, "سامي الخطيب", "Sami Al-Khatib", 1, QDate(1984, 3, 12), QStringLiteral("0944123456"),
                     QStringLiteral("01010234567"), QStringLiteral("A+"),
                     {demoSafety(1, make.text("بنسلين", "Penicillin")),
                      demoSafety(2, make.text("ارتفاع ضغط الدم", "Hypertension"), QStringLiteral("I10"))});
    MedPatient p2 =
        make.patient(2, "ليلى حداد", "Layla Haddad", 2, QDate(1992, 7, 2), QStringLiteral("0933456789"),
                     QStringLiteral("02020345678"), QStringLiteral("O+"));
    // Ends on the last day of next year, so this policy is still valid at seeding whatever the
    // date.
    p2.Covers = {
        demoPolicy(QStringLiteral("4821-3307"), QStringLiteral("B"), QDate(today.year() + 1, 12, 31))};
    // Born 20 months before seeding, so the child is equally old whenever the demo starts. The
    // phone is the father's, copied from p1.
    MedPatient p3 = make.patient(3, "يوسف الخطيب", "Youssef Al-Khatib", 1, today.addMonths(-20), p1.Phone,
                                 QStringLiteral("01010456789"), QString());
    // Needs p1 to have its id already, so the guardian must be built before the child.
    p3.GuardianId = p1.Id;
    p3.GuardianRelation = make.text("ابن", "Son");
    // The last three safety entries name the same drugs and strengths as the prescription of this
    // patient's last visit.
    MedPatient p4 = make.patient(
        4, "فاطمة الزين", "Fatima Al-Zein", 2, QDate(1957, 11, 23), QStringLiteral("0955678901"),
        QStringLiteral("03030567890"), QStringLiteral("B-"),
        {demoSafety(1, make.text("السلفا", "Sulfa")),
         demoSafety(2, make.text("داء السكري من النمط الثاني", "Type 2 diabetes"), QStringLiteral("E11")),
         demoSafety(2, make.text("ارتفاع ضغط الدم", "Hypertension"), QStringLiteral("I10")),
         demoSafety(3, make.text("ميتفورمين 850 ملغ · مرتين يوميًا", "Metformin 850 mg · twice daily")),
         demoSafety(3, make.text("أملوديبين 5 ملغ · صباحًا", "Amlodipine 5 mg · mornings")),
         demoSafety(3, make.text("أتورفاستاتين 20 ملغ · مساءً", "Atorvastatin 20 mg · evenings"))});
    MedPatient p5 =
        make.patient(5, "كريم نصار", "Karim Nassar", 1, QDate(2001, 1, 30), QStringLiteral("0988789012"),
                     QStringLiteral("04040678901"), QStringLiteral("AB+"));
    MedPatient p6 = make.patient(6, "هبة العلي", "Hiba Al-Ali", 2, QDate(1988, 5, 17),
                                 QStringLiteral("0999890123"), QStringLiteral("05050789012"),
                                 QStringLiteral("A-"), {demoSafety(1, make.text("أسبرين", "Aspirin"))});
    // Ran out two months before seeding, so the demo shows an expired policy beside the valid one
    // of p2.
    p6.Covers = {demoPolicy(QStringLiteral("7390-1154"), QStringLiteral("A"), today.addMonths(-2))};
    // Goes through pointers to change the patients themselves. It runs after the covers are set
    // and before the list below copies the patients; either order reversed would store a text that
    // lacks the covers. Patients without a policy get the text of an empty list.
    for (MedPatient* p : {&p1, &p2, &p3, &p4, &p5, &p6}) p->CoversJson = InsCover::jsonOf(p->Covers);
    out.patients = {p1, p2, p3, p4, p5, p6};

    // Visits. Every bill has a number of its own, after the chronic-care patient's 99 to 105.
    const MedCharge consultation = make.charge(1);
    MedVisit v1 =
        make.visit(p1, 9, QStringLiteral("general"),
                   make.text("صداع وارتفاع في ضغط الدم", "Headache, high blood pressure"),
                   make.text("الضغط 150/95، النبض 82", "BP 150/95, pulse 82"),
                   make.text("تعديل الجرعة، مراجعة بعد أسبوعين", "Adjust the dose, follow up in two weeks"),
                   {demoDx("I10", make.text("ارتفاع ضغط الدم الأساسي", "Essential hypertension"))},
                   MedRx(QString(), QString(), QString(),
                         {demoRxLine(QStringLiteral("Amlodipine"), make.text("أقراص", "Tablets"),
                                     QStringLiteral("5 mg"), QStringLiteral("1"),
                                     make.text("مرة يوميًا", "Once daily"), make.text("30 يومًا", "30 days"))}),
                   {consultation});
    v1.BpSys = 150;
    v1.BpDia = 95;
    v1.Pulse = 82;
    v1.WeightKg = 86;
    v1.HeightCm = 178;
    // The visit was 9 days ago and the plan says two weeks: 14 - 9 leaves 5 days from today.
    v1.FollowUp = QDateTime(today.addDays(5), QTime(0, 0));
    v1.BillIid = 106;
    // The consultation price typed in; it must match service 1.
    v1.BillTotal = 50000;
    v1.Paid = 50000;

    // Keyed by tooth number as text. Teeth 16 and 26 are also named in the exam text of this
    // visit, so the two have to agree.
    OJson teeth = OJson::object();
    teeth["16"] = "caries";
    teeth["26"] = "filled";
    teeth["36"] = "rct";
    teeth["48"] = "missing";
    OJson filling = OJson::object();
    filling["t"] = "16";
    filling["p"] = "filling";
    // This amount and the 100000 below repeat the prices of services 4 and 3, which the visit also
    // charges.
    filling["c"] = 150000;
    filling["d"] = false;
    OJson scaling = OJson::object();
    scaling["t"] = "";
    scaling["p"] = "scaling";
    scaling["c"] = 100000;
    scaling["d"] = true;
    OJson dental = OJson::object();
    dental["teeth"] = teeth;
    dental["plan"] = OJson::array({filling, scaling});
    // The status 1 equals the default and is spelled out because the template text comes after it
    // in the parameter list.
    MedVisit v2 = make.visit(p2, 3, QStringLiteral("dental"),
                             make.text("ألم في الرحى العلوية اليمنى", "Pain in the upper right molar"),
                             make.text("نخر على 16، حشوة قديمة على 26", "Caries on 16, old filling on 26"),
                             make.text("حشو 16 وتنظيف", "Fill 16 and clean"),
                             {demoDx("K02.1", make.text("نخر العاج", "Caries of dentine"))}, std::nullopt,
                             {make.charge(4), make.charge(3)}, 1, QString::fromStdString(dental.dump()));
    v2.BillIid = 107;
    // Filling 150000 plus cleaning 100000. Paying 100000 leaves 150000 open, so this is the partly
    // paid bill among the visits.
    v2.BillTotal = 250000;
    v2.Paid = 100000;

    MedVisit v3 = make.visit(
        p3, 1, QStringLiteral("general"), make.text("حرارة وسعال منذ يومين", "Fever and cough for two days"),
        make.text("الحرارة 38.4، احمرار البلعوم", "Temp 38.4, red throat"),
        make.text("خافض حرارة وسوائل؛ العودة إن استمرت الحرارة",
                  "Antipyretic and fluids; return if the fever persists"),
        {demoDx("J06.9",
                make.text("التهاب الطرق التنفسية العلوية الحاد", "Acute upper respiratory infection"))},
        MedRx(QString(), QString(), QString(),
              {demoRxLine(QStringLiteral("Paracetamol"), make.text("شراب", "Syrup"),
                          QStringLiteral("120 mg/5 ml"), QStringLiteral("5 ml"),
                          make.text("كل 6 ساعات عند اللزوم", "Every 6 hours as needed"),
                          make.text("3 أيام", "3 days"))}),
        {consultation});
    // Agrees with the 38.4 in the exam text. The visit has a consultation charge, but no bill
    // number, total or payment is set for it.
    v3.TempC = 38.4;
    v3.WeightKg = 11.5;
    out.visits = {v1, v2, v3};
    // Adds six visits after the three above. It appends to the list, so it must follow the
    // assignment, which would otherwise replace them.
    addChronicHistory(make, p4, out);

    // Today's book.
    const int hour = make.now().time().hour();
    MedAppt waiting = make.appt(p4, 10, 30, 1, 2);
    waiting.Kind = QStringLiteral("followup");
    // Replaces the 10:00 that appt() derived from the booking: seeding at 11:20 gives an arrival
    // at 11:12, a wait of eight minutes.
    waiting.ArrivedAt = make.now().addSecs(-8 * 60);
    // The two patients in the queue have numbers 1 and 2; the others get 0. The booking of p6 is
    // at the next full hour, at most 22:00: seeding at 14:20 gives 15:00, while at 23:20 the cap
    // avoids hour 24, which is not a valid time.
    out.appts = {make.appt(p1, 9, 0, 3, 0), make.appt(p5, 10, 0, 2, 1), waiting,
                 make.appt(p6, std::min(hour + 1, 22), 0, 0, 0), make.appt(p2, 18, 30, 0, 0)};

    // Department tickets and their results.
    const QString lab = QStringLiteral("demo-dept-lab");
    const QString laser = QStringLiteral("demo-dept-laser");
    // HbA1c 40000 and lipid profile 50000, so each of the two done lab tickets below is billed and
    // paid at 90000.
    const QList<MedCharge> labTests{make.charge(9), make.charge(10)};
    const QList<MedCharge> laserTwo{make.charge(13), make.charge(14)};
    // Bill 200 + 95, so 295; the newer ticket gets 203.
    MedAppt lab1 = make.chronicTicket(p4, lab, 95, 3, labTests);
    MedAppt lab2 = make.chronicTicket(p4, lab, 3, 3, labTests);
    // Status 0 leaves today's ECG ticket without bill, arrival or result.
    MedAppt ecg = make.chronicTicket(p4, QStringLiteral("demo-dept-ecg"), 0, 0, {make.charge(5)});
    // Three areas at 150000, 150000 and 120000 make 420000 on bill 362; the session 31 days ago
    // has two areas, 300000 on bill 331.
    MedAppt laser1 = make.ticket(p2, laser, 62, 11, 3, {make.charge(13), make.charge(14), make.charge(15)});
    MedAppt laser2 = make.ticket(p2, laser, 31, 11, 3, laserTwo);
    // Starts at ten past the previous hour, but no earlier than 08:10: seeding at 14:20 gives
    // 13:10, seeding at 07:20 gives 08:10. Status 2 sets the arrival and today's queue date but no
    // bill.
    MedAppt laserNow = make.ticket(p2, laser, 0, std::max(hour - 1, 8), 2, laserTwo);
    // ticket() assigns no queue number, so it is given here, following the 1 and 2 of the doctor's
    // bookings.
    laserNow.QueueNo = 3;
    // Done and dated today, so it gets bill 300 and a total of 30000, the price of the blood
    // count.
    MedAppt count = make.ticket(p1, lab, 0, std::max(hour - 2, 8), 3, {make.charge(8)});
    // Marks exactly the five tickets that receive a result below. Adding or removing a result
    // means changing this list too, and it has to run before the tickets are copied.
    for (MedAppt* t : {&lab1, &lab2, &laser1, &laser2, &count}) t->HasResult = true;
    out.tickets = {lab1, lab2, ecg, laser1, laser2, laserNow, count};

    // All three readings lie within their limits, for example 14.1 between 13.5 and 17.5, in
    // contrast to the raised values on the chronic-care sheets.
    LabSheet blood;
    blood.values = {
        DemoBuilders::labValue(QStringLiteral("demo-hb"), QStringLiteral("الخضاب"),
                               QStringLiteral("Haemoglobin"), QStringLiteral("g/dL"), QStringLiteral("14.1"),
                               13.5, 17.5),
        DemoBuilders::labValue(QStringLiteral("demo-wbc"), QStringLiteral("الكريات البيض"),
                               QStringLiteral("WBC"), QStringLiteral("10³/µL"), QStringLiteral("7.2"), 4.0,
                               11.0),
        DemoBuilders::labValue(QStringLiteral("demo-plt"), QStringLiteral("الصفيحات"),
                               QStringLiteral("Platelets"), QStringLiteral("10³/µL"), QStringLiteral("265"),
                               150, 400),
    };
    const QString laserTech = make.text("فنية الليزر", "Laser technician");
    const QString calm = make.text("جلسة دون اختلاطات.", "Session without complications.");
    const QString nextMonth = make.text("الجلسة التالية بعد شهر.", "Next session in a month.");
    const UsedItem numbing =
        demoUsed(make.text("كريم مخدر", "Numbing cream"), QStringLiteral("5"), QStringLiteral("g"));
    const UsedItem cooling = demoUsed(make.text("جل مبرد", "Cooling gel"), QStringLiteral("1"));
    // The two chronic sheets show a slow improvement over 92 days, HbA1c from 7.9 to 7.4 and LDL
    // from 131 to 118. The blood count is given its own time, 20 minutes before seeding, because
    // the usual five hours after a start this recent would lie ahead of the clock. The laser
    // results are signed with the user name of the demo's staff role.
    out.results = {
        make.labResult(lab1, DemoBuilders::chronicSheet("7.9", "156", "131", "0.9", "4.5")),
        make.labResult(lab2, DemoBuilders::chronicSheet("7.4", "142", "118", "0.9", "4.6")),
        make.labResult(count, blood, make.now().addSecs(-20 * 60)),
        make.textResult(laser1, calm + u'\n' + make.text("احمرار خفيف.", "Mild redness.") + u'\n' + nextMonth,
                        {numbing, cooling}, QStringLiteral("laser"), laserTech),
        make.textResult(laser2, calm + u'\n' + nextMonth,
                        {numbing, cooling,
                         demoUsed(make.text("كريم ما بعد الليزر", "After-laser cream"), QStringLiteral("1"))},
                        QStringLiteral("laser"), laserTech),
    };
    return out;
}

// Takes the records by value, so they live in this coroutine until the transaction is awaited and
// the lambda's reference to them stays valid. The database is held by reference, so the caller
// must keep it open until then, as Demo::_seed does with its shared pointer.
QCoro::Task<> DemoSeed::write(ClinicDb& db, DemoRecords records) {
    // One transaction for everything: a failure partway leaves no patients behind, so the patient
    // count in Demo::_seed is still zero and the next entry seeds again.
    QCoro::Task<> writing = db.transaction([&records](ClinicTx& tx) -> QCoro::Task<> {
        for (const MedPatient& p : records.patients) {
            QCoro::Task<> patient = tx.upsert(QStringLiteral("MedPatient"), p.toRow().toMap());
            co_await patient;
            for (const MedPatientIdent& d : p.Idents) {
                // Identity documents go to a table of their own, after the patient they refer to.
                // The values are bound in the order of the column list, so both must change
                // together.
                QCoro::Task<> ident =
                    tx.exec(QStringLiteral("INSERT INTO MedPatientIdent (Id, PatientId, Country, IdType, "
                                           "Number) VALUES (?, ?, ?, ?, ?)"),
                            {d.Id, d.PatientId, d.Country, d.IdType, d.Number});
                co_await ident;
            }
        }
        for (const MedVisit& v : records.visits) {
            QCoro::Task<> visit = tx.upsert(QStringLiteral("MedVisit"), v.toRow().toMap());
            co_await visit;
        }
        // Bookings and department tickets share the MedAppt table. The references are not const
        // because packing changes the record.
        for (QList<MedAppt>* list : {&records.appts, &records.tickets}) {
            for (MedAppt& a : *list) {
                // Packed again because fields were set after the builders packed: the kind and
                // arrival of the waiting booking, the bills of done tickets, the queue number and
                // the result marks.
                a.pack();
                QCoro::Task<> appt = tx.upsert(QStringLiteral("MedAppt"), a.toRow().toMap());
                co_await appt;
            }
        }
        // Last, since each result holds the id of a ticket and of a patient written above.
        for (const MedResult& r : records.results) {
            QCoro::Task<> result = tx.upsert(QStringLiteral("MedResult"), r.toRow().toMap());
            co_await result;
        }
    });
    co_await writing;
}
