#include "data/store/patient_index.h"

#include <bit>

#include "core/rules/med_id_rules.h"

namespace {

void setBit(std::vector<quint32>& bits, qsizetype position) {
    bits[size_t(position) >> 5] |= quint32(1) << (position & 31);
}

void markUnits(QHash<char16_t, std::vector<quint32>>& bits, const QString& text, qsizetype position,
               size_t words) {
    for (const QChar ch : text) {
        auto at = bits.find(ch.unicode());
        if (at == bits.end()) at = bits.insert(ch.unicode(), std::vector<quint32>(words, 0));
        setBit(*at, position);
    }
}

}  // namespace

PatientIndex::PatientIndex(QList<MedPatient> patients) : _findAll(std::move(patients)) {
    _findText.reserve(_findAll.size());
    for (const MedPatient& p : _findAll)
        _findText.append({QString::number(p.FileNo), _fold(p.Name), _fold(p.NameEn), _fold(p.Phone)});
    _indexList();
}

QString PatientIndex::_fold(const QString& text) {
    qsizetype first = 0;
    while (first < text.size() && !(text[first] >= u'A' && text[first] <= u'Z')) ++first;
    if (first == text.size()) return text;
    QString out = text;
    QChar* at = out.data();
    for (qsizetype i = first; i < out.size(); ++i)
        if (at[i] >= u'A' && at[i] <= u'Z') at[i] = QChar(at[i].unicode() + (u'a' - u'A'));
    return out;
}

void PatientIndex::_indexList() {
    words_ = (size_t(_findAll.size()) + 31) / 32;
    for (qsizetype p = 0; p < _findAll.size(); ++p) {
        const Texts& t = _findText[p];
        markUnits(_nameBits, t.name, p, words_);
        markUnits(_nameBits, t.nameEn, p, words_);
        markUnits(_phoneBits, t.phone, p, words_);
        _byFileNo[t.fileNo].append(p);
        for (const MedPatientIdent& d : _findAll[p].Idents) {
            QList<qsizetype>& holders = _byIdent[d.Number];
            // A patient with two documents of one number is listed once.
            if (holders.isEmpty() || holders.last() != p) holders.append(p);
        }
    }
}

PatientIndex::Bits PatientIndex::_having(const QHash<char16_t, Bits>& bits, const QString& text) const {
    if (text.isEmpty()) return Bits(words_, ~quint32(0));
    Bits out;
    QList<char16_t> seen;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (seen.contains(c)) continue;
        seen.append(c);
        const auto found = bits.constFind(c);
        if (found == bits.cend()) return Bits(words_, 0);
        if (out.empty()) {
            out = *found;
            continue;
        }
        for (size_t w = 0; w < words_; ++w) out[w] &= (*found)[w];
    }
    return out;
}

bool PatientIndex::_matches(qsizetype position, const QString& f, const QString& fd, const QString& id,
                            bool nameCandidate, bool phoneCandidate) const {
    const Texts& t = _findText[position];
    if (nameCandidate && (t.name.contains(f) || t.nameEn.contains(f))) return true;
    if (phoneCandidate && t.phone.contains(fd)) return true;
    if (t.fileNo == id) return true;
    for (const MedPatientIdent& d : _findAll[position].Idents)
        if (d.Number == id) return true;
    return false;
}

void PatientIndex::mark(Bits& bits, const QList<qsizetype>& positions) {
    for (const qsizetype p : positions) setBit(bits, p);
}

bool PatientIndex::has(const Bits& bits, qsizetype position) {
    return (bits[size_t(position) >> 5] >> (position & 31)) & 1;
}

QList<MedPatient> PatientIndex::filter(const QString& text, int max) const {
    QList<MedPatient> out;
    if (max <= 0 || _findAll.isEmpty()) return out;
    const QString id = MedIdRules::normalize(text);
    const QString f = _fold(text);
    const QString fd = _fold(id);

    const Bits names = _having(_nameBits, f);
    const Bits phones = _having(_phoneBits, fd);
    Bits candidates(words_);
    for (size_t w = 0; w < words_; ++w) candidates[w] = names[w] | phones[w];
    mark(candidates, _byFileNo.value(id));
    mark(candidates, _byIdent.value(id));

    const qsizetype n = _findAll.size();
    for (size_t w = 0; w < words_; ++w) {
        for (quint32 word = candidates[w]; word != 0; word &= word - 1) {
            const qsizetype p = qsizetype(w * 32) + std::countr_zero(word);
            if (p >= n) break;
            // A position outside a test's bit set cannot pass that test: it is not tried.
            if (!_matches(p, f, fd, id, has(names, p), has(phones, p))) continue;
            out.append(_findAll[p].copy());
            if (out.size() >= max) return out;
        }
    }
    return out;
}
