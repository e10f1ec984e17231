// Numbers in the sign-in services' stored records that lie past the range of their fields (a record
// written by hand or damaged): each reads as the field's default, never as the value of a cast past
// the range.
#include <gtest/gtest.h>

#include <functional>

#include "session/onboard_state.h"
#include "session/saved_cred.h"

namespace {

struct StoredNumberCase {
    const char* reader;
    std::function<long long()> read;
    long long expected;
};

OJson storedJson(const char* text) {
    return OJson::parse(text);
}

const StoredNumberCase kStoredNumberCases[] = {
    {"credential pending 1e300",
     [] { return SavedCred::fromJson(storedJson(R"({"UserName": "omar", "Pending": 1e300})")).pending; }, 0},
    {"credential last use -1e300",
     [] { return SavedCred::fromJson(storedJson(R"({"UserName": "omar", "LastUsed": -1e300})")).lastUsed; },
     0},
    {"credential last use 2^64 - 1",
     [] {
         return SavedCred::fromJson(storedJson(R"({"UserName": "omar", "LastUsed": 18446744073709551615})"))
             .lastUsed;
     },
     0},
    {"credential pending 12.9",
     [] { return SavedCred::fromJson(storedJson(R"({"Pending": 12.9})")).pending; }, 12},
    {"registration id 1e300",
     [] { return OnboardState::fromJs(Js(storedJson(R"({"RegId": 1e300})"))).regId; }, 0},
    {"registration kind 2^32 + 1",
     [] { return (long long)OnboardState::fromJs(Js(storedJson(R"({"Kind": 4294967297})"))).kind; }, 0},
    {"registration state -1e300",
     [] { return (long long)OnboardState::fromJs(Js(storedJson(R"({"State": -1e300})"))).state; }, 0},
    {"registration state 2",
     [] { return (long long)OnboardState::fromJs(Js(storedJson(R"({"State": 2.0})"))).state; }, 2},
};

TEST(StoredNumbers, NumbersPastTheFieldsRangeReadAsTheDefault) {
    for (const StoredNumberCase& c : kStoredNumberCases) {
        SCOPED_TRACE(c.reader);
        EXPECT_EQ(c.read(), c.expected);
    }
}

}  // namespace
