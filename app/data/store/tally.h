#pragma once
// Counts items by a key, keeping the first item met for each key: the "most used" lists of the
// store (frequent diagnoses and drugs, recent drugs, a department's consumables and phrases).
#include <QHash>
#include <QList>
#include <QString>
#include <algorithm>
#include <numeric>

template <class T>
class Tally {
  public:
    void add(const QString& key, const T& item) {
        auto found = at_.constFind(key);
        if (found == at_.constEnd()) {
            found = at_.insert(key, items_.size());
            items_.append(item);
            counts_.append(0);
        }
        ++counts_[*found];
    }
    // The kept items of the n most counted keys counted at least minCount times, most first; equal
    // counts keep the order first met.
    QList<T> top(qsizetype n, int minCount = 1) const {
        QList<qsizetype> order;
        for (qsizetype i = 0; i < items_.size(); ++i)
            if (counts_[i] >= minCount) order.append(i);
        std::stable_sort(order.begin(), order.end(),
                         [this](qsizetype a, qsizetype b) { return counts_[a] > counts_[b]; });
        QList<T> out;
        for (qsizetype i = 0; i < order.size() && i < n; ++i) out.append(items_[order[i]]);
        return out;
    }

  private:
    QList<T> items_;
    QList<int> counts_;
    QHash<QString, qsizetype> at_;
};
