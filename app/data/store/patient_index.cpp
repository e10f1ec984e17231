#include "data/store/patient_index.h"

#include <QSet>
#include <algorithm>
#include <bit>
#include <thread>

#include "core/rules/med_id_rules.h"

namespace {

using Bits = std::vector<quint32>;

void setBit(Bits& bits, int slot, bool on) {
    const quint32 mask = quint32(1) << (slot & 31);
    if (on)
        bits[size_t(slot) >> 5] |= mask;
    else
        bits[size_t(slot) >> 5] &= ~mask;
}

bool has(const Bits& bits, int slot) {
    return (bits[size_t(slot) >> 5] >> (slot & 31)) & 1;
}

void markUnits(QHash<char16_t, Bits>& bits, const QString& text, int slot, size_t words, bool on) {
    for (const QChar ch : text) {
        auto at = bits.find(ch.unicode());
        if (at == bits.end()) {
            if (!on) continue;
            at = bits.insert(ch.unicode(), Bits(words, 0));
        }
        setBit(*at, slot, on);
    }
}

// The table orders names by their UTF-8 bytes, which is code point order; UTF-16 code units differ
// from it only where a surrogate meets a unit from U+E000 up.
int codePointOrder(char16_t u) {
    if (u >= 0xD800 && u < 0xE000) return u + 0x2000;
    if (u >= 0xE000) return u - 0x800;
    return u;
}

int compareUnits(const QChar* pa, qsizetype na, const QChar* pb, qsizetype nb) {
    const qsizetype n = std::min(na, nb);
    for (qsizetype i = 0; i < n; ++i) {
        if (pa[i] == pb[i]) continue;
        return codePointOrder(pa[i].unicode()) < codePointOrder(pb[i].unicode()) ? -1 : 1;
    }
    return na < nb ? -1 : na > nb ? 1 : 0;
}

int compareNames(const QString& a, const QString& b) {
    return compareUnits(a.constData(), a.size(), b.constData(), b.size());
}

// A slot's place in the name order as the sort sees it: the first twelve code units of its name in
// the table's order, packed so that comparing two keys compares those units (a missing unit counting
// lowest), then the rest of the name and the row number, all carried in the key so that a tie on the
// first units reads no entry.
constexpr qsizetype namePrefixUnits = 12;

struct NameKey {
    quint64 prefix[3] = {0, 0, 0};
    const QChar* name = nullptr;
    long long rowNo = 0;
    int size = 0;
    int slot = 0;
};

NameKey nameKeyOf(const QString& name, long long rowNo, int slot) {
    NameKey out;
    out.name = name.constData();
    out.size = int(name.size());
    out.rowNo = rowNo;
    out.slot = slot;
    const qsizetype n = std::min(name.size(), namePrefixUnits);
    for (qsizetype i = 0; i < n; ++i)
        out.prefix[i / 4] |= quint64(codePointOrder(name[i].unicode())) << (48 - 16 * (i % 4));
    return out;
}

bool nameKeyBefore(const NameKey& a, const NameKey& b) {
    for (int k = 0; k < 3; ++k)
        if (a.prefix[k] != b.prefix[k]) return a.prefix[k] < b.prefix[k];
    // Equal keys mean equal units up to the shorter name or the twelfth unit, whichever comes first.
    const qsizetype from = std::min<qsizetype>({namePrefixUnits, a.size, b.size});
    const int byName = compareUnits(a.name + from, a.size - from, b.name + from, b.size - from);
    return byName != 0 ? byName < 0 : a.rowNo < b.rowNo;
}

// A large clinic's index is built by this many threads at once; a small one by the caller alone.
constexpr size_t indexBuildShares = 4;
constexpr size_t indexSharesFrom = 16384;
// Candidates fewer than one in this many patients are tried one by one and then put in name order;
// more are met soon enough by walking the name order.
constexpr size_t indexTryEachBelow = 16;
// Lists of runs whose slots are intersected, the shortest first: two already leave few slots that
// do not hold the text.
constexpr size_t indexRunsIntersected = 2;

// Runs work(share) for every share, the first on the calling thread, and waits for them all.
template <class Work>
void indexInShares(size_t shares, Work work) {
    std::vector<std::thread> others;
    others.reserve(shares - 1);
    for (size_t p = 1; p < shares; ++p) others.emplace_back(work, p);
    work(size_t(0));
    for (std::thread& t : others) t.join();
}

}  // namespace

PatientIndex::Columns::Columns(QStringList names) : names_(std::move(names)) {
    order_.resize(size_t(names_.size()));
    for (size_t i = 0; i < order_.size(); ++i) order_[i] = qsizetype(i);
    std::sort(order_.begin(), order_.end(),
              [this](qsizetype a, qsizetype b) { return names_[a] < names_[b]; });
}

QVariantMap PatientIndex::Columns::mapOf(const QVariantList& values) const {
    QVariantMap out;
    for (const qsizetype i : order_) out.insert(out.cend(), names_[i], values.value(i));
    return out;
}

PatientIndex::Entry PatientIndex::Entry::of(MedPatient patient, long long rowNo) {
    Entry e;
    e.id = patient.Id;
    e.rowNo = rowNo;
    e.storedName = patient.Name;
    e.fileNo = QString::number(patient.FileNo);
    e.name = _fold(patient.Name);
    e.nameEn = _fold(patient.NameEn);
    e.phone = _fold(patient.Phone);
    for (const MedPatientIdent& d : patient.Idents) e.identNumbers.append(d.Number);
    e.record = std::make_shared<const MedPatient>(std::move(patient));
    return e;
}

PatientIndex::Entry PatientIndex::Entry::of(StoredRows stored, long long rowNo, long long fileNo,
                                            const QString& id, const QString& name, const QString& nameEn,
                                            const QString& phone, QStringList identNumbers) {
    Entry e;
    e.id = id;
    e.rowNo = rowNo;
    e.storedName = name;
    e.fileNo = QString::number(fileNo);
    e.name = _fold(name);
    e.nameEn = _fold(nameEn);
    e.phone = _fold(phone);
    e.identNumbers = std::move(identNumbers);
    e.stored = std::move(stored);
    return e;
}

const MedPatient& PatientIndex::Entry::patient() const {
    if (!record) {
        MedPatient p = MedPatient::fromRow(stored->columns->mapOf(stored->row));
        for (const QVariantList& r : stored->identRows)
            p.Idents.append(MedPatientIdent::fromRow(stored->identColumns->mapOf(r)));
        record = std::make_shared<const MedPatient>(std::move(p));
    }
    return *record;
}

PatientIndex::PatientIndex(QList<Entry> entries) {
    const size_t n = size_t(entries.size());
    grow((n + 31) / 32);
    _findAll.reserve(n);
    std::vector<int> ordered;
    ordered.reserve(n);
    slotOf_.reserve(qsizetype(n));
    _byFileNo.reserve(qsizetype(n));
    for (Entry& e : entries) {
        ordered.push_back(int(_findAll.size()));
        _findAll.push_back(std::move(e));
    }
    _byIdent.reserve(qsizetype(n));
    // The three lookups, the bit sets and the name order each write members of their own: each lookup
    // is filled on a thread of its own beside the other two, as filling them one after the other
    // took longer than marking and sorting together.
    std::vector<std::thread> listing;
    for (void (PatientIndex::*lister)(int) :
         {&PatientIndex::listId, &PatientIndex::listFileNo, &PatientIndex::listIdents})
        listing.emplace_back([this, lister] {
            for (size_t slot = 0; slot < _findAll.size(); ++slot) (this->*lister)(int(slot));
        });
    markAll();
    sortByName(ordered);
    order_.assign(ordered);
    for (std::thread& t : listing) t.join();
}

void PatientIndex::markAll() {
    // Each share marks the slots of its own words in bit sets of its own; they are then laid into
    // the index's sets side by side.
    struct Share {
        QHash<char16_t, Bits> names;
        QHash<char16_t, Bits> phones;
        GramLists nameGrams;
        GramLists phoneGrams;
        size_t firstWord = 0;
        size_t words = 0;
    };
    const size_t n = _findAll.size();
    const size_t shares = n >= indexSharesFrom ? indexBuildShares : 1;
    const size_t wordsPerShare = (words_ + shares - 1) / shares;
    std::vector<Share> marked(shares);
    indexInShares(shares, [&](size_t p) {
        Share& share = marked[p];
        share.firstWord = std::min(words_, p * wordsPerShare);
        share.words = std::min(words_, share.firstWord + wordsPerShare) - share.firstWord;
        const size_t from = share.firstWord * 32;
        const size_t to = std::min(n, (share.firstWord + share.words) * 32);
        for (size_t slot = from; slot < to; ++slot) {
            const Entry& e = _findAll[slot];
            const int at = int(slot - from);
            markUnits(share.names, e.name, at, share.words, true);
            markUnits(share.names, e.nameEn, at, share.words, true);
            markUnits(share.phones, e.phone, at, share.words, true);
            share.nameGrams.add(e.name, int(slot));
            share.nameGrams.add(e.nameEn, int(slot));
            share.phoneGrams.add(e.phone, int(slot));
        }
    });
    const auto layIn = [this](QHash<char16_t, Bits>& into, const QHash<char16_t, Bits>& from,
                              size_t firstWord) {
        for (auto it = from.cbegin(); it != from.cend(); ++it) {
            auto at = into.find(it.key());
            if (at == into.end()) at = into.insert(it.key(), Bits(words_, 0));
            std::copy(it->cbegin(), it->cend(), at->begin() + qsizetype(firstWord));
        }
    };
    std::vector<GramLists> nameShares;
    std::vector<GramLists> phoneShares;
    for (Share& share : marked) {
        layIn(_nameBits, share.names, share.firstWord);
        layIn(_phoneBits, share.phones, share.firstWord);
        nameShares.push_back(std::move(share.nameGrams));
        phoneShares.push_back(std::move(share.phoneGrams));
    }
    std::thread joining([this, &phoneShares] { phoneGrams_.join(phoneShares); });
    nameGrams_.join(nameShares);
    joining.join();
}

void PatientIndex::sortByName(std::vector<int>& ordered) const {
    // Sorting small keys side by side, rather than reaching into every entry at each comparison,
    // keeps a large clinic's sort in the processor's cache.
    std::vector<NameKey> keys;
    keys.reserve(ordered.size());
    for (const int slot : ordered) {
        const Entry& e = _findAll[size_t(slot)];
        keys.push_back(nameKeyOf(e.storedName, e.rowNo, slot));
    }
    // A large clinic is sorted in shares at once, and the shares merged.
    const size_t shares = keys.size() >= indexSharesFrom ? indexBuildShares : 1;
    std::vector<size_t> bounds;
    for (size_t p = 0; p <= shares; ++p) bounds.push_back(keys.size() * p / shares);
    indexInShares(shares, [&](size_t p) {
        std::sort(keys.begin() + bounds[p], keys.begin() + bounds[p + 1], nameKeyBefore);
    });
    for (size_t width = 1; width < shares; width *= 2)
        for (size_t p = 0; p + width < shares; p += 2 * width)
            std::inplace_merge(keys.begin() + bounds[p], keys.begin() + bounds[p + width],
                               keys.begin() + bounds[std::min(shares, p + 2 * width)], nameKeyBefore);
    for (size_t i = 0; i < keys.size(); ++i) ordered[i] = keys[i].slot;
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

bool PatientIndex::before(int a, int b) const {
    const Entry& x = _findAll[size_t(a)];
    const Entry& y = _findAll[size_t(b)];
    const int byName = compareNames(x.storedName, y.storedName);
    return byName != 0 ? byName < 0 : x.rowNo < y.rowNo;
}

void PatientIndex::grow(size_t words) {
    if (words <= words_) return;
    words_ = words;
    for (Bits& b : _nameBits) b.resize(words_, 0);
    for (Bits& b : _phoneBits) b.resize(words_, 0);
}

int PatientIndex::place(Entry entry) {
    int slot = 0;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
        _findAll[size_t(slot)] = std::move(entry);
    } else {
        slot = int(_findAll.size());
        // Room for twice as many, so that adding patients one by one seldom widens every bit set.
        if (size_t(slot) >= words_ * 32) grow(std::max<size_t>(1, words_ * 2));
        _findAll.push_back(std::move(entry));
    }
    const Entry& e = _findAll[size_t(slot)];
    markUnits(_nameBits, e.name, slot, words_, true);
    markUnits(_nameBits, e.nameEn, slot, words_, true);
    markUnits(_phoneBits, e.phone, slot, words_, true);
    nameGrams_.add(e.name, slot);
    nameGrams_.add(e.nameEn, slot);
    phoneGrams_.add(e.phone, slot);
    list(slot);
    return slot;
}

void PatientIndex::list(int slot) {
    listId(slot);
    listFileNo(slot);
    listIdents(slot);
}

void PatientIndex::listId(int slot) {
    slotOf_.insert(_findAll[size_t(slot)].id, slot);
}

void PatientIndex::listFileNo(int slot) {
    _byFileNo[_findAll[size_t(slot)].fileNo].append(slot);
}

void PatientIndex::listIdents(int slot) {
    for (const QString& number : _findAll[size_t(slot)].identNumbers) {
        QList<int>& holders = _byIdent[number];
        // A patient with two documents of one number is listed once.
        if (holders.isEmpty() || holders.last() != slot) holders.append(slot);
    }
}

void PatientIndex::drop(int slot) {
    const Entry& e = _findAll[size_t(slot)];
    order_.erase(slot);
    markUnits(_nameBits, e.name, slot, words_, false);
    markUnits(_nameBits, e.nameEn, slot, words_, false);
    markUnits(_phoneBits, e.phone, slot, words_, false);
    // A list cleaned now keeps the slots that are in the name order and hold the run.
    const auto live = [this](int s) { return order_.holds(s); };
    const auto holdsName = [this, live](int s, QStringView run) {
        return live(s) &&
               (_findAll[size_t(s)].name.contains(run) || _findAll[size_t(s)].nameEn.contains(run));
    };
    const auto holdsPhone = [this, live](int s, QStringView run) {
        return live(s) && _findAll[size_t(s)].phone.contains(run);
    };
    nameGrams_.forget(e.name, holdsName);
    nameGrams_.forget(e.nameEn, holdsName);
    phoneGrams_.forget(e.phone, holdsPhone);
    const auto unlist = [slot](QHash<QString, QList<int>>& map, const QString& key) {
        const auto at = map.find(key);
        if (at == map.end()) return;
        at->removeAll(slot);
        if (at->isEmpty()) map.erase(at);
    };
    unlist(_byFileNo, e.fileNo);
    for (const QString& number : e.identNumbers) unlist(_byIdent, number);
    slotOf_.remove(e.id);
    // The record stays until the slot is taken again; nothing reaches it meanwhile.
    free_.push_back(slot);
}

void PatientIndex::update(const QStringList& ids, QList<Entry> entries) {
    QSet<QString> gone(ids.cbegin(), ids.cend());
    // An id given twice among the entries keeps its last state.
    QHash<QString, qsizetype> last;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        gone.insert(entries[i].id);
        last.insert(entries[i].id, i);
    }
    for (const QString& id : std::as_const(gone)) {
        const auto at = slotOf_.constFind(id);
        if (at != slotOf_.cend()) drop(*at);
    }

    std::vector<int> added;
    added.reserve(size_t(last.size()));
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (last.value(entries[i].id) == i) added.push_back(place(std::move(entries[i])));
    // In name order, so that the places found for the new slots reach no further than needed.
    sortByName(added);
    const auto byName = [this](int a, int b) { return before(a, b); };
    for (const int slot : added) order_.insert(slot, byName);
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

PatientIndex::Bits PatientIndex::_candidates(const QHash<char16_t, Bits>& bits, const GramLists& grams,
                                             const QString& text) const {
    Bits out = _having(bits, text);
    const auto lists = grams.rarest(text, indexRunsIntersected);
    if (!lists) return Bits(words_, 0);
    Bits held(words_);
    for (const std::vector<int>* listed : *lists) {
        std::fill(held.begin(), held.end(), 0);
        for (const int slot : *listed) setBit(held, slot, true);
        for (size_t w = 0; w < words_; ++w) out[w] &= held[w];
    }
    return out;
}

bool PatientIndex::_matches(int slot, const QString& f, const QString& fd, const QString& id,
                            bool nameCandidate, bool phoneCandidate) const {
    const Entry& e = _findAll[size_t(slot)];
    if (nameCandidate && (e.name.contains(f) || e.nameEn.contains(f))) return true;
    if (phoneCandidate && e.phone.contains(fd)) return true;
    if (e.fileNo == id) return true;
    return e.identNumbers.contains(id);
}

QList<MedPatient> PatientIndex::filter(const QString& text, int max) const {
    QList<MedPatient> out;
    if (max <= 0 || order_.size() == 0) return out;
    const QString id = MedIdRules::normalize(text);
    const QString f = _fold(text);
    const QString fd = _fold(id);

    const Bits names = _candidates(_nameBits, nameGrams_, f);
    const Bits phones = _candidates(_phoneBits, phoneGrams_, fd);
    Bits candidates(words_);
    size_t count = 0;
    for (size_t w = 0; w < words_; ++w) {
        candidates[w] = names[w] | phones[w];
        count += size_t(std::popcount(candidates[w]));
    }
    for (const QHash<QString, QList<int>>* exact : {&_byFileNo, &_byIdent})
        for (const int slot : exact->value(id)) {
            setBit(candidates, slot, true);
            ++count;
        }
    if (count == 0) return out;

    // A slot outside a test's bit set cannot pass that test: it is not tried.
    const auto tried = [&](int slot) {
        return _matches(slot, f, fd, id, has(names, slot), has(phones, slot));
    };
    std::vector<int> found;
    if (count * indexTryEachBelow < order_.size()) {
        for (size_t w = 0; w < words_; ++w)
            for (quint32 left = candidates[w]; left != 0; left &= left - 1) {
                const size_t slot = w * 32 + size_t(std::countr_zero(left));
                // Bits stand also for free slots and for room beyond the last slot.
                if (!order_.holds(int(slot))) continue;
                if (tried(int(slot))) found.push_back(int(slot));
            }
        const auto byRank = [this](int a, int b) { return order_.earlier(a, b); };
        const size_t kept = std::min(found.size(), size_t(max));
        std::partial_sort(found.begin(), found.begin() + qsizetype(kept), found.end(), byRank);
        found.resize(kept);
    } else {
        order_.forEach([&](int slot) {
            if (!has(candidates, slot) || !tried(slot)) return true;
            found.push_back(slot);
            return found.size() < size_t(max);
        });
    }
    out.reserve(qsizetype(found.size()));
    for (const int slot : found) out.append(_findAll[size_t(slot)].patient().copy());
    return out;
}
