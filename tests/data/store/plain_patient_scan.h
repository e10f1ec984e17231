#pragma once
// The patient search worked out the long way, the reference for the index's answers: every patient
// tried in name order (code point order of the name, then row number), and typed texts drawn at
// random from the patients' own texts.
#include <QList>
#include <QStringList>
#include <algorithm>
#include <random>

#include "core/rules/med_id_rules.h"
#include "data/records/med_patient.h"
#include "data/store/patient_index.h"

namespace plain_patient_scan {

struct Row {
    MedPatient patient;
    long long rowNo = 0;
};

inline QList<Row> inNameOrder(QList<Row> rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        const QList<uint> x = a.patient.Name.toUcs4();
        const QList<uint> y = b.patient.Name.toUcs4();
        return x != y ? x < y : a.rowNo < b.rowNo;
    });
    return rows;
}

// The ids of at most max of the rows (taken in the order given) that match the text.
inline QStringList ids(const QList<Row>& ordered, const QString& text, int max) {
    const QString id = MedIdRules::normalize(text);
    const QString f = PatientIndex::_fold(text);
    const QString fd = PatientIndex::_fold(id);
    QStringList out;
    for (const Row& r : ordered) {
        if (out.size() >= max) break;
        const MedPatient& p = r.patient;
        bool hit = PatientIndex::_fold(p.Name).contains(f) || PatientIndex::_fold(p.NameEn).contains(f) ||
                   PatientIndex::_fold(p.Phone).contains(fd) || QString::number(p.FileNo) == id;
        for (const MedPatientIdent& d : p.Idents) hit = hit || d.Number == id;
        if (hit) out << p.Id;
    }
    return out;
}

inline QStringList idsOf(const QList<MedPatient>& patients) {
    QStringList out;
    for (const MedPatient& p : patients) out << p.Id;
    return out;
}

// A text as someone types it: a piece of a patient's name, English name, phone, file number or
// identity number, sometimes in other letter case, with Arabic-Indic digits, dashes or spaces, or
// a few characters from anywhere; trimmed and never empty, as the search hands texts on.
inline QString randomText(const QList<Row>& rows, std::mt19937& rng) {
    static const QString strays = QStringLiteral("aAmMhH09 -./\u0645\u062d\u0627\u0661\u06f2xZ");
    if (rows.isEmpty() || rng() % 8 == 0) {
        QString out;
        for (int n = 0; n < 1 + int(rng() % 4); ++n) out += strays[int(rng() % strays.size())];
        return out.trimmed().isEmpty() ? QStringLiteral("-") : out.trimmed();
    }
    const MedPatient& p = rows[int(rng() % rows.size())].patient;
    QString source;
    switch (rng() % 5) {
        case 0:
            source = p.Name;
            break;
        case 1:
            source = p.NameEn;
            break;
        case 2:
            source = p.Phone;
            break;
        case 3:
            source = QString::number(p.FileNo);
            break;
        default:
            source = p.Idents.isEmpty() ? p.Name : p.Idents[int(rng() % p.Idents.size())].Number;
    }
    if (source.isEmpty()) return QStringLiteral("a");
    const qsizetype from = qsizetype(rng() % source.size());
    QString out = source.mid(from, 1 + qsizetype(rng() % (source.size() - from)));
    switch (rng() % 6) {
        case 0:
            out = out.toUpper();
            break;
        case 1:
            // Arabic-Indic digits are typed for Latin ones.
            for (QChar& c : out)
                if (c.isDigit() && c.unicode() < 0x80) c = QChar(char16_t(0x0660 + (c.unicode() - u'0')));
            break;
        case 2:
            out.insert(qsizetype(rng() % (out.size() + 1)), u'-');
            break;
        default:
            break;
    }
    return out.trimmed().isEmpty() ? QStringLiteral("0") : out.trimmed();
}

}  // namespace plain_patient_scan
