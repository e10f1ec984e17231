#include <gtest/gtest.h>

#include <QMap>
#include <algorithm>
#include <random>

#include "data/store/patient_index.h"
#include "data/store/plain_patient_scan.h"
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
QList<plain_patient_scan::Row> nameOrder(const QList<MedPatient>& patients) {
    QList<plain_patient_scan::Row> rows;
    for (qsizetype i = 0; i < patients.size(); ++i) rows << plain_patient_scan::Row{patients[i], i + 1};
    return plain_patient_scan::inNameOrder(rows);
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
    const QList<plain_patient_scan::Row> order = nameOrder(patients);

    for (const QString& text : QStringList{"a", "ahmad", u8("محمد"), u8("أحمد أ"), "x", "y", u8("𝐀"), "09",
                                           "0912", "7", "1234", "-", " ", "zz"}) {
        for (const int max : {200, 40000}) {
            const QStringList expected = plain_patient_scan::ids(order, text, max);
            EXPECT_EQ(plain_patient_scan::idsOf(whole.filter(text, max)), expected)
                << text.toStdString() << " max " << max;
            EXPECT_EQ(plain_patient_scan::idsOf(grown.filter(text, max)), expected)
                << "grown, " << text.toStdString();
        }
    }
    std::mt19937 rng(7u);
    for (int i = 0; i < 2000 && !HasFailure(); ++i) {
        const QString text = plain_patient_scan::randomText(order, rng);
        const int max = rng() % 4 ? 200 : 5;
        const QStringList expected = plain_patient_scan::ids(order, text, max);
        EXPECT_EQ(plain_patient_scan::idsOf(whole.filter(text, max)), expected) << text.toStdString();
        EXPECT_EQ(plain_patient_scan::idsOf(grown.filter(text, max)), expected)
            << "grown, " << text.toStdString();
    }
}

// Rounds of changes put in place (patients gone, renamed, given other numbers, new ones, ids given
// twice) leave an index that answers typed texts as a patient-by-patient search of the clinic as it
// now is does, whether its answer is tried candidate by candidate or met along the name order.
TEST(PatientIndexLarge, ChangesPutInPlaceAnswerAsAPlainSearch) {
    std::mt19937 rng(20261218u);
    QList<MedPatient> start = largeClinic(6000, 99u);
    QMap<QString, plain_patient_scan::Row> now;
    for (qsizetype i = 0; i < start.size(); ++i) now.insert(start[i].Id, {start[i], i + 1});
    PatientIndex index(entriesOf(start));
    long long nextRow = start.size() + 1;
    int nextId = 0;
    const QList<MedPatient> shapes = largeClinic(400, 5u);

    for (int round = 0; round < 25 && !HasFailure(); ++round) {
        QStringList ids;
        QList<PatientIndex::Entry> entries;
        const QStringList present = now.keys();
        for (int n = 0; n < 1 + int(rng() % 300); ++n) {
            const unsigned what = rng() % 4;
            const QString id = present[int(rng() % present.size())];
            if (what == 0) {
                ids << id;
                now.remove(id);
                entries.removeIf([&id](const PatientIndex::Entry& e) { return e.id == id; });
                continue;
            }
            MedPatient p = shapes[int(rng() % shapes.size())];
            p.Id = what == 3 ? QString("new-%1").arg(nextId++) : id;
            for (MedPatientIdent& d : p.Idents) d.PatientId = p.Id;
            // An edited row keeps its row number; a new one comes after every other.
            const long long rowNo = now.contains(p.Id) ? now[p.Id].rowNo : nextRow++;
            now.insert(p.Id, {p, rowNo});
            entries << PatientIndex::Entry::of(p, rowNo);
        }
        index.update(ids, std::move(entries));
        const QList<plain_patient_scan::Row> order = plain_patient_scan::inNameOrder(now.values());
        ASSERT_EQ(index.size(), order.size()) << "round " << round;
        QStringList texts{u8("محمد"), "Sara", "x", "09", "0912", "7", "-", "zz"};
        for (int i = 0; i < 120; ++i) texts << plain_patient_scan::randomText(order, rng);
        for (const QString& text : texts)
            for (const int max : {200, 3}) {
                EXPECT_EQ(plain_patient_scan::idsOf(index.filter(text, max)),
                          plain_patient_scan::ids(order, text, max))
                    << "round " << round << ", text \"" << text.toStdString() << "\", max " << max;
            }
    }
}

}  // namespace
