// Quick mode is held in memory for an owner's name, and the short texts it picks are process-wide,
// while every test signs in under the same few names in a data folder of its own: a mode one test
// switched on would reach the next test as if that test's account had chosen it. Every test of the
// suite therefore starts and ends with the mode forgotten and the full texts back. The session and
// store fixtures cannot do it in their SetUp and TearDown: their suites link the layers below the
// screens, where quick mode does not exist.
#include <gtest/gtest.h>

#include "core/l10n/l10n.h"
#include "ui/quick/quick_mode.h"

namespace {

class QuickModeIsolation : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { forget(); }
    void OnTestEnd(const testing::TestInfo&) override { forget(); }
    static void forget() {
        QuickMode::_reset();
        L::setQuick(false);
    }
};

// Listeners are kept by the one test registry, which takes ownership.
const bool quickModeIsolationAdded = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new QuickModeIsolation);
    return true;
}();

}  // namespace
