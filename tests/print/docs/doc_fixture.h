/*
 * Gives the tests of printed documents the same surroundings on every run, so that their HTML can
 * be compared character by character. SetUp fixes the clock, signs a doctor in and selects Arabic;
 * a test may then change the letterhead or language, build a document from the sample patient and
 * visit, and hand it to expectGolden. Clock, session and language are shared by the whole program,
 * so TearDown resets them. A derived fixture with its own SetUp must call this one first, since it
 * overwrites the clinic and the language.
 */
#pragma once
// A signed-in clinic, a fixed clock and sample records for the tests of the printed documents, and the
// golden files they are compared with (NUV_UPDATE_GOLDENS=1 writes them afresh).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "data/local/app_session.h"
#include "data/records/med_patient.h"
#include "data/records/med_visit.h"
#include "support/async.h"

namespace print_docs_test {

using OJson = nlohmann::ordered_json;

// None leaves the letterhead empty. The other three fill in the clinic's head; Top35 adds a top
// distance of 35 mm, and OwnHead adds a head for dr.sami beside the clinic's.
enum class Head { None, Plain, Top35, OwnHead };

// The day of the sample visit, a little over an hour after it began; the sample patient is 8 years
// old at this time.
inline QDateTime fixedNow() {
    return QDateTime(QDate(2024, 5, 6), QTime(10, 30, 15));
}

// The clinic "Al Noor" with the signed-in doctor dr.sami and a colleague, under the chosen letterhead.
inline MedEssentials clinicEssentials(Head head) {
    MedEssentials med;
    med.ok = true;
    med.clinic.name = QStringLiteral("عيادة النور");
    med.doctor.isDoctor = true;
    med.doctor.fullName = QStringLiteral("د. سامي الخطيب");
    med.doctor.specialty = QStringLiteral("طب الأطفال");
    med.doctor.licenseNo = QStringLiteral("L-2231");
    med.doctor.syndicate = QStringLiteral("نقابة دمشق");
    // Holds the colleague only; the signed-in doctor's details are in med.doctor.
    med.doctors = {MedDoctorItem(QStringLiteral("dr.rana"), QStringLiteral("د. رنا حداد"),
                                 QStringLiteral("جلدية"), QStringLiteral("L-77"))};
    med.depts = {MedDeptItem{QStringLiteral("lab1"), QStringLiteral("المختبر"), QString(), 1}};
    // Returns before any head is filled in, so the letterhead keeps its defaults.
    if (head == Head::None) return med;
    med.letterhead.clinic =
        MedHead{QStringLiteral("عيادة النور التخصصية"), QStringLiteral("دمشق - المزة\nهاتف 011 555"),
                QStringLiteral("Al Noor Clinic"), QStringLiteral("Damascus - Mazzeh\nTel 011 555")};
    if (head == Head::Top35) med.letterhead.topMm = 35;
    if (head == Head::OwnHead)
        med.letterhead.doctors = {
            {QStringLiteral("dr.sami"),
             MedHead{QStringLiteral("د. سامي الخطيب"), QStringLiteral("اختصاصي طب الأطفال"),
                     QStringLiteral("Dr. Sami Al-Khatib"), QStringLiteral("Paediatrician")}}};
    return med;
}

inline MedPatient samplePatient() {
    MedPatient p;
    p.Id = QStringLiteral("p1");
    p.FileNo = 1042;
    p.Name = QStringLiteral("ليلى حسن");
    p.NameEn = QStringLiteral("Layla Hassan");
    p.Gender = 2;
    p.BirthDate = QDateTime(QDate(2016, 2, 10), QTime(0, 0));
    p.Phone = QStringLiteral("0944 123 456");
    p.City = QStringLiteral("دمشق");
    p.Safety = {MedSafetyItem{1, QStringLiteral("البنسلين"), QString()},
                MedSafetyItem{1, QStringLiteral("الفول"), QString()},
                MedSafetyItem{2, QStringLiteral("ربو"), QString()}};
    MedPatientIdent ident;
    ident.Number = QStringLiteral("01020304050");
    p.Idents = {ident};
    return p;
}

inline MedVisit sampleVisit() {
    MedVisit v;
    v.Id = QStringLiteral("v1");
    v.PatientId = QStringLiteral("p1");
    v.DoctorUser = QStringLiteral("dr.sami");
    // Shorter than the doctor's full name in the clinic's data, so a document shows which of the
    // two it used.
    v.DoctorName = QStringLiteral("سامي");
    v.VisitDate = QDateTime(QDate(2024, 5, 6), QTime(9, 15));
    v.Complaint = QStringLiteral("حرارة وسعال منذ يومين");
    // The line break lets a document show how it handles text of several lines.
    v.Exam = QStringLiteral("احمرار البلعوم\nأصوات تنفسية طبيعية");
    v.Plan = QStringLiteral("سوائل وراحة");
    v.BpSys = 100;
    v.BpDia = 65;
    v.Pulse = 96;
    v.TempC = 38.0;
    v.WeightKg = 24.5;
    v.HeightCm = 125;
    v.Dx = {MedDx{QStringLiteral("J02.9"), QStringLiteral("التهاب البلعوم الحاد"), false},
            MedDx{QStringLiteral("R05"), QStringLiteral("سعال"), true}};
    // The second line has a single space where the first has "3× daily", and an empty last field,
    // so documents meet both blank and missing values.
    v.Rx = MedRx(QStringLiteral("rx1"), QStringLiteral("راجع عند اللزوم"), QStringLiteral("K7Q2M9"),
                 {MedRxLine{QStringLiteral("Amoxicillin"), QStringLiteral("susp."),
                            QStringLiteral("250 mg/5 ml"), QStringLiteral("5 ml"), QStringLiteral("3× daily"),
                            QStringLiteral("7 days"), QStringLiteral("بعد الطعام")},
                  MedRxLine{QStringLiteral("Paracetamol"), QStringLiteral("syrup"),
                            QStringLiteral("120 mg/5 ml"), QStringLiteral("7.5 ml"), QStringLiteral(" "),
                            QStringLiteral("when febrile"), QString()}});
    v.FollowUp = QDateTime(QDate(2024, 5, 13), QTime(0, 0));
    return v;
}

class DocTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Clock::setSource(fixedNow);
        // The user name equals the sample visit's DoctorUser, which makes that visit the signed-in
        // doctor's own.
        AppSession::setSnapshot(Js(OJson{{"user", {{"userName", "dr.sami"}, {"name", "Dr. Sami"}}}}));
        AppSession::setScope(QStringLiteral("alnoor:dr.sami"));
        useClinic(Head::None);
        useLang("ar");
    }
    void TearDown() override {
        // An empty source takes the fixed time away again, so later tests do not run under it.
        Clock::setSource({});
        AppSession::clear();
        testing_support::run(L::setLang(QStringLiteral("ar")));
    }
    // Replaces all the clinic's data, so anything a test changed in it before, such as a
    // signature, is lost.
    static void useClinic(Head head) { AppSession::setMed(clinicEssentials(head)); }
    static void useLang(const char* lang) { testing_support::run(L::setLang(QString::fromLatin1(lang))); }

    // With the variable unset this would be a path below the working directory, so expectGolden
    // checks the variable before it calls this.
    static QString goldenDir() {
        return QDir(qEnvironmentVariable("NUV_SOURCE_DIR"))
            .filePath(QStringLiteral("tests/print/docs/golden"));
    }
    // Compares the text with the golden file of that name, or writes it when NUV_UPDATE_GOLDENS is set.
    static void expectGolden(const QString& name, const QString& html) {
        // A failed assertion leaves only this function; the calling test goes on.
        ASSERT_FALSE(qEnvironmentVariable("NUV_SOURCE_DIR").isEmpty()) << "NUV_SOURCE_DIR is not set";
        QFile file(QDir(goldenDir()).filePath(name + QStringLiteral(".html")));
        // Being set is enough, whatever the value, so 0 writes the files too. Nothing is compared
        // in that case.
        if (qEnvironmentVariableIsSet("NUV_UPDATE_GOLDENS")) {
            QDir().mkpath(goldenDir());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(html.toUtf8());
            return;
        }
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no golden " << file.fileName().toStdString()
                                                    << " (run with NUV_UPDATE_GOLDENS=1 to write it)";
        // Read without text translation, so a different line ending counts as a difference.
        const QString golden = QString::fromUtf8(file.readAll());
        if (golden == html) return;
        // Ends at the first character that differs, or at the shorter length when one text is the
        // beginning of the other.
        qsizetype at = 0;
        while (at < golden.size() && at < html.size() && golden[at] == html[at]) ++at;
        // Shows 160 characters starting 60 before the difference, or from the start when it comes
        // earlier: for 200 the excerpt begins at 140, for 20 at 0.
        ADD_FAILURE() << name.toStdString() << " differs from its golden at character " << at
                      << ":\n  golden: " << golden.mid(std::max<qsizetype>(0, at - 60), 160).toStdString()
                      << "\n  now:    " << html.mid(std::max<qsizetype>(0, at - 60), 160).toStdString();
    }
};

}  // namespace print_docs_test
