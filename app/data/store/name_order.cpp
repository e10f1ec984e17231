/*
 * Orders slots on two levels: sequence_ orders the run numbers, and a run orders its own members.
 * The way back from slot to run and place is stored too, so when members move, renumber must
 * follow from the first place that changed, or earlier and erase would read stale places. insertAt
 * hands a run that reaches 512 members to split, which turns to relabel when no label fits. Run
 * numbers stay fixed while sequence_ shifts, so runOf_ stays right for the runs that are pushed
 * along.
 */
#include "data/store/name_order.h"

#include <algorithm>

namespace {

// A run is filled to this many slots when the order is laid out, and parted once it holds twice as many.
constexpr size_t nameOrderRunFill = 256;
// Room left between the labels of neighbouring runs when they are laid out.
constexpr std::uint64_t nameOrderLabelGap = std::uint64_t(1) << 32;

}  // namespace

void NameOrder::assign(const std::vector<int>& ordered) {
    runs_.clear();
    sequence_.clear();
    spareRuns_.clear();
    size_ = ordered.size();
    // Starting at -1 leaves both lookups empty when no slots are given.
    int most = -1;
    for (const int slot : ordered) most = std::max(most, slot);
    runOf_.assign(size_t(most + 1), -1);
    placeOf_.assign(size_t(most + 1), 0);
    for (size_t from = 0; from < ordered.size(); from += nameOrderRunFill) {
        const int run = int(runs_.size());
        Run r;
        r.members.assign(ordered.begin() + std::ptrdiff_t(from),
                         ordered.begin() + std::ptrdiff_t(std::min(ordered.size(), from + nameOrderRunFill)));
        r.label = std::uint64_t(run + 1) * nameOrderLabelGap;
        runs_.push_back(std::move(r));
        sequence_.push_back(run);
        renumber(run, 0);
    }
}

// Both slots must be held, as a run of -1 would index outside runs_. Comparing labels spares a
// search for the runs' positions in sequence_.
bool NameOrder::earlier(int a, int b) const {
    const int ra = runOf_[size_t(a)];
    const int rb = runOf_[size_t(b)];
    if (ra == rb) return placeOf_[size_t(a)] < placeOf_[size_t(b)];
    return runs_[size_t(ra)].label < runs_[size_t(rb)].label;
}

void NameOrder::insertAt(size_t place, size_t at, int slot) {
    if (size_t(slot) >= runOf_.size()) {
        // Room for twice as many slots, so that slots added one by one seldom widen the lookups.
        const size_t room = std::max(size_t(slot) + 1, runOf_.size() * 2);
        runOf_.resize(room, -1);
        placeOf_.resize(room, 0);
    }
    if (sequence_.empty()) {
        int run = 0;
        if (!spareRuns_.empty()) {
            run = spareRuns_.back();
            spareRuns_.pop_back();
        } else {
            run = int(runs_.size());
            runs_.emplace_back();
        }
        // A spare run still carries its old label; its members are already empty, since erase
        // retires a run only then.
        runs_[size_t(run)].label = nameOrderLabelGap;
        sequence_.push_back(run);
    }
    const int run = sequence_[place];
    std::vector<int>& members = runs_[size_t(run)].members;
    members.insert(members.begin() + std::ptrdiff_t(at), slot);
    renumber(run, at);
    ++size_;
    if (members.size() >= 2 * nameOrderRunFill) split(place);
}

void NameOrder::split(size_t place) {
    int fresh = 0;
    if (!spareRuns_.empty()) {
        fresh = spareRuns_.back();
        spareRuns_.pop_back();
    } else {
        fresh = int(runs_.size());
        runs_.emplace_back();
    }
    // runs_ may have grown: the run is reached by its number from here on.
    const int run = sequence_[place];
    std::vector<int>& from = runs_[size_t(run)].members;
    const size_t half = from.size() / 2;
    runs_[size_t(fresh)].members.assign(from.begin() + std::ptrdiff_t(half), from.end());
    from.resize(half);
    sequence_.insert(sequence_.begin() + std::ptrdiff_t(place + 1), fresh);
    const std::uint64_t low = runs_[size_t(run)].label;
    // The new run is already in sequence_, so its follower sits at place + 2. Between labels 2^32
    // and 2^33 the new one is 2^32 + 2^31; after the last run it is one full gap on.
    const bool last = place + 2 == sequence_.size();
    const std::uint64_t high = last ? low + 2 * nameOrderLabelGap : runs_[size_t(sequence_[place + 2])].label;
    if (high - low < 2)
        relabel();
    else
        runs_[size_t(fresh)].label = low + (high - low) / 2;
    // The first half keeps its run and places, so only the moved slots are renumbered.
    renumber(fresh, 0);
}

void NameOrder::relabel() {
    for (size_t i = 0; i < sequence_.size(); ++i)
        runs_[size_t(sequence_[i])].label = std::uint64_t(i + 1) * nameOrderLabelGap;
}

void NameOrder::erase(int slot) {
    if (!holds(slot)) return;
    const int run = runOf_[size_t(slot)];
    std::vector<int>& members = runs_[size_t(run)].members;
    const size_t at = size_t(placeOf_[size_t(slot)]);
    members.erase(members.begin() + std::ptrdiff_t(at));
    runOf_[size_t(slot)] = -1;
    --size_;
    if (!members.empty()) {
        renumber(run, at);
        return;
    }
    // An emptied run must leave sequence_, because insert reads the last member of the runs it
    // probes.
    sequence_.erase(std::find(sequence_.begin(), sequence_.end(), run));
    spareRuns_.push_back(run);
}

void NameOrder::renumber(int run, size_t from) {
    const std::vector<int>& members = runs_[size_t(run)].members;
    for (size_t i = from; i < members.size(); ++i) {
        runOf_[size_t(members[i])] = run;
        placeOf_[size_t(members[i])] = int(i);
    }
}
