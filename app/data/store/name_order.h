#pragma once
// NameOrder: the slots of an index in an order of the caller's, kept in short runs of slots, each run
// with a label that grows along the order. A slot knows its run and its place in it, so two slots are
// put in order without counting what comes before them, and a slot comes in or goes out by moving the
// slots of its run alone.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app_export.h"

class NUV_APP_EXPORT NameOrder {
  public:
    // The slots, already in order; any order held before is dropped.
    void assign(const std::vector<int>& ordered);

    size_t size() const { return size_; }
    bool holds(int slot) const { return size_t(slot) < runOf_.size() && runOf_[size_t(slot)] >= 0; }
    // Whether the held slot a comes before the held slot b.
    bool earlier(int a, int b) const;

    // Puts a slot not held after every held slot that before(slot, held) does not put after it.
    template <class Before>
    void insert(int slot, Before before);
    void erase(int slot);

    // Calls visit(slot) for the slots in order until it returns false.
    template <class Visit>
    void forEach(Visit visit) const;

  private:
    struct Run {
        std::vector<int> members;
        std::uint64_t label = 0;
    };

    void insertAt(size_t place, size_t at, int slot);
    // Parts a full run in two halves, the second a new run right after it.
    void split(size_t place);
    // Labels every run anew, evenly spaced, once no label is left between two neighbours.
    void relabel();
    void renumber(int run, size_t from);

    // Runs by number (a run emptied waits in spareRuns_); the numbers in sequence_ order hold the slots
    // in order.
    std::vector<Run> runs_;
    std::vector<int> sequence_;
    std::vector<int> spareRuns_;
    // By slot: its run's number (-1 when not held) and its place in the run.
    std::vector<int> runOf_;
    std::vector<int> placeOf_;
    size_t size_ = 0;
};

template <class Before>
void NameOrder::insert(int slot, Before before) {
    // The first run whose last slot comes after the new one takes it; none, and the last run does.
    size_t lo = 0;
    size_t hi = sequence_.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (before(slot, runs_[size_t(sequence_[mid])].members.back()))
            hi = mid;
        else
            lo = mid + 1;
    }
    if (sequence_.empty()) {
        insertAt(0, 0, slot);
        return;
    }
    const size_t place = std::min(lo, sequence_.size() - 1);
    const std::vector<int>& members = runs_[size_t(sequence_[place])].members;
    size_t first = 0;
    size_t last = members.size();
    while (first < last) {
        const size_t mid = (first + last) / 2;
        if (before(slot, members[mid]))
            last = mid;
        else
            first = mid + 1;
    }
    insertAt(place, first, slot);
}

template <class Visit>
void NameOrder::forEach(Visit visit) const {
    for (const int run : sequence_)
        for (const int slot : runs_[size_t(run)].members)
            if (!visit(slot)) return;
}
