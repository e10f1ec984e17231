#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "data/store/name_order.h"

namespace {

// The slotCount as the order walks them.
std::vector<int> walked(const NameOrder& order) {
    std::vector<int> out;
    order.forEach([&out](int slot) {
        out.push_back(slot);
        return true;
    });
    return out;
}

// The order agrees with the list it should hold: the walk, the size, what it holds and which of two
// slotCount comes first.
void expectHolds(const NameOrder& order, const std::vector<int>& expected, int slotCount, std::mt19937& rng) {
    ASSERT_EQ(walked(order), expected);
    ASSERT_EQ(order.size(), expected.size());
    std::vector<int> placeOf(size_t(slotCount), -1);
    for (size_t i = 0; i < expected.size(); ++i) placeOf[size_t(expected[i])] = int(i);
    for (int s = 0; s < slotCount; ++s) ASSERT_EQ(order.holds(s), placeOf[size_t(s)] >= 0) << "slot " << s;
    if (expected.size() < 2) return;
    for (int i = 0; i < 2000; ++i) {
        const int a = expected[rng() % expected.size()];
        const int b = expected[rng() % expected.size()];
        ASSERT_EQ(order.earlier(a, b), placeOf[size_t(a)] < placeOf[size_t(b)]) << a << " and " << b;
    }
}

// Slots ordered by a key of their own, inserted and erased in random rounds (runs filling, parting
// and emptying, slotCount coming back after they left), stay in the order a sorted list of them has.
TEST(NameOrder, InsertionsAndErasuresKeepTheOrderOfASortedList) {
    constexpr int slotCount = 6000;
    std::mt19937 rng(20261218u);
    std::vector<int> keyOf(slotCount);
    for (int& k : keyOf) k = int(rng() % 900);  // many ties, broken by the slot
    const auto before = [&keyOf](int a, int b) {
        return keyOf[size_t(a)] != keyOf[size_t(b)] ? keyOf[size_t(a)] < keyOf[size_t(b)] : a < b;
    };
    std::vector<int> expected;
    for (int s = 0; s < 2000; ++s) expected.push_back(s);
    std::sort(expected.begin(), expected.end(), before);
    NameOrder order;
    order.assign(expected);
    expectHolds(order, expected, slotCount, rng);

    for (int round = 0; round < 30 && !testing::Test::HasFailure(); ++round) {
        // Early rounds mostly insert, late ones mostly erase, down to an empty order and up again.
        const bool growing = round < 12 || round > 24;
        for (int n = 0; n < 400; ++n) {
            const int slot = int(rng() % slotCount);
            const auto at = std::find(expected.begin(), expected.end(), slot);
            const bool insert = at == expected.end() && (growing || rng() % 4 == 0);
            if (insert) {
                order.insert(slot, before);
                expected.insert(std::upper_bound(expected.begin(), expected.end(), slot, before), slot);
            } else if (at != expected.end() && (!growing || rng() % 3 == 0)) {
                order.erase(slot);
                expected.erase(at);
            }
        }
        if (round == 24) {
            for (const int slot : std::vector<int>(expected)) order.erase(slot);
            expected.clear();
        }
        expectHolds(order, expected, slotCount, rng);
    }
}

// Slots put again and again at one place, so that the runs there part until no label is left between
// two of them, and slotCount added beyond any seen so far, keep their order.
TEST(NameOrder, ManySlotsAtOnePlaceKeepTheirOrder) {
    std::mt19937 rng(5u);
    std::vector<int> expected;
    for (int s = 0; s < 1000; ++s) expected.push_back(s);
    NameOrder order;
    order.assign(expected);
    // Each new slot goes right after slot 499 and before every slot put there earlier.
    const auto before = [](int a, int b) {
        const auto rank = [](int s) { return s < 500 ? s : s < 1000 ? s + 100000 : 500 + (40000 - s); };
        return rank(a) < rank(b);
    };
    for (int s = 1000; s < 40000; ++s) {
        order.insert(s, before);
        expected.insert(expected.begin() + 500, s);
    }
    expectHolds(order, expected, 40000, rng);
    NameOrder empty;
    empty.assign({});
    empty.insert(7, before);
    expectHolds(empty, {7}, 8, rng);
}

}  // namespace
