/*
 * Keeps a comparison key for each row at the same index, so matching() scans keys alone and
 * answers places, which copies() turns into rows.
 */
#include "ui/pages/dues/due_search.h"

#include <numeric>

#include "core/text/num_text.h"

DueSearch::DueSearch(QList<MedDebtor> rows) : rows_(std::move(rows)) {
    keys_.reserve(rows_.size());
    for (const MedDebtor& d : rows_)
        keys_.append({d.name.toLower(), QString::number(d.fileNo), NumTextLite::digits(d.phone)});
}

QList<qsizetype> DueSearch::matching(const QString& query) const {
    const QString q = query.trimmed().toLower();
    QList<qsizetype> out;
    if (q.isEmpty()) {
        out.resize(rows_.size());
        std::iota(out.begin(), out.end(), qsizetype(0));
        return out;
    }
    // Without the emptiness test below, a query of letters alone would find each row, since any
    // phone contains the empty text.
    const QString digits = NumTextLite::digits(q);
    for (qsizetype i = 0; i < keys_.size(); ++i) {
        const Key& k = keys_[i];
        // The file number matches only as a whole, the phone by any part of its digits.
        const bool hit =
            k.name.contains(q) || (!digits.isEmpty() && (k.fileNo == digits || k.phone.contains(digits)));
        if (hit) out.append(i);
    }
    return out;
}

QList<MedDebtor> DueSearch::copies(const QList<qsizetype>& at) const {
    QList<MedDebtor> out;
    out.reserve(at.size());
    // The places must come from matching() on this same object, as they index its rows directly.
    for (const qsizetype i : at) out.append(rows_[i].copy());
    return out;
}
