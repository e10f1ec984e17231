/*
 * Keeps, for each run of three UTF-16 units, the slots whose texts hold it, so that a search can
 * start from the shortest lists. add appends at once, but forget mostly just counts a removal as
 * stale and cleans a list later. A list can therefore name slots that no longer hold the run, and
 * whoever uses the result of rarest must check the texts themselves. join merges lists that were
 * built separately.
 */
#include "data/store/gram_lists.h"

#include <algorithm>

// Packs three 16-bit units into 48 bits, so different runs never share a key. Three units must be
// readable from `at`.
quint64 GramLists::keyOf(const QChar* at) {
    return (quint64(at[0].unicode()) << 32) | (quint64(at[1].unicode()) << 16) | quint64(at[2].unicode());
}

void GramLists::add(const QString& text, int slot) {
    const QChar* units = text.constData();
    for (qsizetype i = 0; i + width <= text.size(); ++i) {
        std::vector<int>& held = lists_[keyOf(units + i)].held;
        // Looking at the last entry is enough within one text, whose runs are added back to back.
        // A slot added again later can stand twice until forget sorts the list.
        if (held.empty() || held.back() != slot) held.push_back(slot);
    }
}

// `holds` must already answer for the state after the removal, or the slot stays listed.
void GramLists::forget(const QString& text, const std::function<bool(int, QStringView)>& holds) {
    const QChar* units = text.constData();
    for (qsizetype i = 0; i + width <= text.size(); ++i) {
        const auto at = lists_.find(keyOf(units + i));
        if (at == lists_.end()) continue;
        // A run held twice counts twice: the list is only cleaned a little sooner.
        if (++at->stale * 2 <= qsizetype(at->held.size())) continue;
        // Reached once the stale count passes half the list: with 4 slots held, the third removal
        // cleans it (3 * 2 > 4).
        const QStringView run(units + i, width);
        std::vector<int>& held = at->held;
        std::sort(held.begin(), held.end());
        held.erase(std::unique(held.begin(), held.end()), held.end());
        std::erase_if(held, [&](int slot) { return !holds(slot, run); });
        at->stale = 0;
        if (held.empty()) lists_.erase(at);
    }
}

// None means that some run is in no list, so no text can match. An empty result means the text is
// too short to have a run and narrows nothing. The pointers lead into lists_ and hold only until
// it changes.
std::optional<std::vector<const std::vector<int>*>> GramLists::rarest(const QString& text,
                                                                      size_t most) const {
    std::vector<const std::vector<int>*> out;
    const QChar* units = text.constData();
    for (qsizetype i = 0; i + width <= text.size(); ++i) {
        const auto at = lists_.constFind(keyOf(units + i));
        if (at == lists_.cend()) return std::nullopt;
        out.push_back(&at->held);
    }
    // A run that the text holds twice is one list.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    std::sort(out.begin(), out.end(),
              [](const std::vector<int>* a, const std::vector<int>* b) { return a->size() < b->size(); });
    if (out.size() > most) out.resize(most);
    return out;
}

// The shares must number their slots alike, as the slots are copied unchanged behind those already
// held.
void GramLists::join(const std::vector<GramLists>& shares) {
    // Sized once per run before anything is copied: a list grown copy by copy would hold up to
    // twice the room it needs.
    QHash<quint64, size_t> sizes;
    for (const GramLists& share : shares)
        for (auto it = share.lists_.cbegin(); it != share.lists_.cend(); ++it)
            sizes[it.key()] += it->held.size();
    lists_.reserve(sizes.size());
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it) {
        RunSlots& list = lists_[it.key()];
        list.held.reserve(list.held.size() + *it);
    }
    for (const GramLists& share : shares)
        for (auto it = share.lists_.cbegin(); it != share.lists_.cend(); ++it) {
            RunSlots& list = lists_[it.key()];
            list.held.insert(list.held.end(), it->held.cbegin(), it->held.cend());
            // Stale entries are copied along with the rest, so their count must follow for forget
            // to clean in time.
            list.stale += it->stale;
        }
}
