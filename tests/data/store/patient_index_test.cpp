#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/rules/med_id_rules.h"
#include "data/store/patient_index.h"
#include "support/utf8.h"

namespace {

// Patients enough for the index to build in shares on several threads, with names drawn from a few fragments
// (so that many share their first dozen code units), namesakes, and code units from both sides of the
// surrogates.
QList<MedPatient> largeClinic(int n, unsigned seed) {
    std::mt19937 rng(seed);
    const QStringList fragments{u8("محمد"),  u8("أحمد"),    "Ahmad",       "ahmad",    "Sara",
                                u8("𝐀lpha"), u8("\uE000x"), u8("\uFFFDy"), "Al-Hasan", " "};
    QList<MedPatient> out;
    for (int i = 0; i < n; ++i) {
        MedPatient p;
        p.Id = QString("p%1").arg(i);
        for (int k = 0; k < 1 + int(rng() % 4); ++k) p.Name += fragments[int(rng() % fragments.size())];
        p.NameEn = fragments[int(rng() % fragments.size())];
        p.Phone = QString("09%1").arg(rng() % 100000, 5, 10, QChar('0'));
        p.FileNo = rng() % 3000;
        if (rng() % 3) {
            MedPatientIdent d;
            d.Id = p.Id + "-n";
            d.PatientId = p.Id;
            d.Number = QString::number(rng() % 5000);
            p.Idents << d;
        }
        out << p;
    }
    return out;
}

QList<PatientIndex::Entry> entriesOf(const QList<MedPatient>& patients) {
    QList<PatientIndex::Entry> out;
    for (qsizetype i = 0; i < patients.size(); ++i) out << PatientIndex::Entry::of(patients[i], i + 1);
    return out;
}

// The patients in code point order of the name, then row number (their place in the list).
QList<qsizetype> nameOrder(const QList<MedPatient>& patients) {
    QList<qsizetype> order;
    for (qsizetype i = 0; i < patients.size(); ++i) order << i;
    std::stable_sort(order.begin(), order.end(), [&patients](qsizetype a, qsizetype b) {
        return patients[a].Name.toUcs4() < patients[b].Name.toUcs4();
    });
    return order;
}

// The answer of the index worked out the long way: every patient tried, in name order.
QStringList plainFilter(const QList<MedPatient>& patients, const QList<qsizetype>& order, const QString& text,
                        int max) {
    const QString id = MedIdRules::normalize(text);
    const QString f = PatientIndex::_fold(text);
    const QString fd = PatientIndex::_fold(id);
    QStringList out;
    for (const qsizetype i : order) {
        const MedPatient& p = patients[i];
        bool hit = PatientIndex::_fold(p.Name).contains(f) || PatientIndex::_fold(p.NameEn).contains(f) ||
                   PatientIndex::_fold(p.Phone).contains(fd) || QString::number(p.FileNo) == id;
        for (const MedPatientIdent& d : p.Idents) hit = hit || d.Number == id;
        if (!hit) continue;
        out << p.Id;
        if (out.size() >= max) break;
    }
    return out;
}

QStringList idsOf(const QList<MedPatient>& patients) {
    QStringList out;
    for (const MedPatient& p : patients) out << p.Id;
    return out;
}

// A clinic large enough to be built on several threads answers as a patient-by-patient search does, whether
// it was built at once or grew by a large update.
TEST(PatientIndexLarge, ALargeClinicAnswersAsAPlainSearch) {
    const QList<MedPatient> patients = largeClinic(40000, 20261217u);
    const PatientIndex whole(entriesOf(patients));
    ASSERT_EQ(whole.size(), patients.size());
    PatientIndex grown(entriesOf(patients.mid(0, 100)));
    QStringList ids;
    for (const MedPatient& p : patients.mid(100)) ids << p.Id;
    QList<PatientIndex::Entry> rest = entriesOf(patients);
    rest.remove(0, 100);
    grown.update(ids, std::move(rest));
    ASSERT_EQ(grown.size(), patients.size());
    const QList<qsizetype> order = nameOrder(patients);

    for (const QString& text : QStringList{"a", "ahmad", u8("محمد"), u8("أحمد أ"), "x", "y", u8("𝐀"), "09",
                                           "0912", "7", "1234", "-", " ", "zz"}) {
        for (const int max : {200, 40000}) {
            const QStringList expected = plainFilter(patients, order, text, max);
            EXPECT_EQ(idsOf(whole.filter(text, max)), expected) << text.toStdString() << " max " << max;
            EXPECT_EQ(idsOf(grown.filter(text, max)), expected) << "grown, " << text.toStdString();
        }
    }
}

}  // namespace
