// Which visit screen opens a patient's visit: quick visits against the visit id given and what it
// reads as.
#include <gtest/gtest.h>

#include <optional>

#include "ui/pages/visit/open_visit.h"

TEST(OpenVisit, QuickVisitsGetNewMissingAndDraftVisitsAndEveryoneElseTheFullEditor) {
    using open_visit::VisitScreen;
    struct Case {
        const char* name;
        bool withId;
        std::optional<int> storedStatus;
        VisitScreen inQuickVisits;
    };
    const Case cases[] = {
        {"no id: a new visit", false, std::nullopt, VisitScreen::quick},
        {"an id that no longer exists", true, std::nullopt, VisitScreen::quick},
        {"a draft", true, 0, VisitScreen::quick},
        {"a closed visit", true, 1, VisitScreen::full},
        {"a cancelled visit", true, 2, VisitScreen::full},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(open_visit::screenFor(true, c.withId, c.storedStatus), c.inQuickVisits) << c.name;
        // Full mode, personal access, department staff or no right to treat: no quick visits.
        EXPECT_EQ(open_visit::screenFor(false, c.withId, c.storedStatus), VisitScreen::full) << c.name;
    }
}
