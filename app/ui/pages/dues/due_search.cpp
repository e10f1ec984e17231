#include "ui/pages/dues/due_search.h"

#include "core/text/num_text.h"

DueSearch::DueSearch(QList<MedDebtor> rows) : rows_(std::move(rows)) {
    keys_.reserve(rows_.size());
    for (const MedDebtor& d : rows_)
        keys_.append({d.name.toLower(), QString::number(d.fileNo), NumTextLite::digits(d.phone)});
}

QList<MedDebtor> DueSearch::matching(const QString& query) const {
    const QString q = query.trimmed().toLower();
    if (q.isEmpty()) return rows_;
    const QString digits = NumTextLite::digits(q);
    QList<MedDebtor> out;
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        const Key& k = keys_[i];
        // The file number matches only as a whole, the phone by any part of its digits.
        const bool hit =
            k.name.contains(q) || (!digits.isEmpty() && (k.fileNo == digits || k.phone.contains(digits)));
        if (hit) out.append(rows_[i].copy());
    }
    return out;
}
