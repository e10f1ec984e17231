/*
 * Checks how a CUPS queue's state is turned into the kind of trouble that would keep a job from
 * printing. Each table row fills a State by hand, so no scheduler is needed, and an empty kind
 * means that nothing is reported.
 */
#include <gtest/gtest.h>

#include "print/spool/spool_status.h"

namespace {

// printerState holds the IPP values: 3 idle, 4 processing, 5 stopped.
struct StatusCase {
    const char* name;
    bool known;
    int printerState;
    bool accepting;
    QStringList reasons;
    const char* kind;
};

class SpoolStatus : public testing::TestWithParam<StatusCase> {};

TEST_P(SpoolStatus, NamesWhatStandsInTheWayOfAJob) {
    const StatusCase& c = GetParam();
    platform::CupsQueue::State state;
    state.known = c.known;
    state.printerState = c.printerState;
    state.acceptingJobs = c.accepting;
    state.reasons = c.reasons;
    // QString treats null and empty as equal, so either passes where no trouble is expected.
    EXPECT_EQ(spool_status::kindOf(state), QString::fromLatin1(c.kind));
}

// Several rows fix which kind wins. Paper comes before offline: a paused queue with
// media-empty-error gives "paper". Offline comes before error: a stopped queue with an open door
// gives "offline". Reasons ending in -warning do not count, while media-jam-report does. A state
// that is not known gives no kind, even when it reads as stopped and paused.
INSTANTIATE_TEST_SUITE_P(
    Table, SpoolStatus,
    testing::Values(
        StatusCase{"idle", true, 3, true, {}, ""}, StatusCase{"printing", true, 4, true, {}, ""},
        StatusCase{"unreadable", false, 5, false, {"paused"}, ""},
        StatusCase{"outOfPaper", true, 3, true, {"media-empty-error"}, "paper"},
        StatusCase{"paperNeeded", true, 4, true, {"media-needed"}, "paper"},
        StatusCase{"jammed", true, 3, true, {"media-jam-report"}, "paper"},
        StatusCase{"paperLowIsOnlyAWarning", true, 3, true, {"media-empty-warning", "media-low-warning"}, ""},
        StatusCase{"pausedAndOutOfPaper", true, 5, true, {"paused", "media-empty-error"}, "paper"},
        StatusCase{"paused", true, 5, true, {"paused"}, "offline"},
        StatusCase{"stoppedWithoutReason", true, 5, true, {}, "offline"},
        StatusCase{"refusingJobs", true, 3, false, {}, "offline"},
        StatusCase{"offline", true, 3, true, {"offline-report"}, "offline"},
        StatusCase{"shuttingDown", true, 4, true, {"shutdown"}, "offline"},
        StatusCase{"pausedWithOpenDoor", true, 5, true, {"door-open-error"}, "offline"},
        StatusCase{"doorOpen", true, 3, true, {"door-open-report"}, "error"},
        StatusCase{"coverOpen", true, 3, true, {"cover-open"}, "error"},
        StatusCase{"anyError", true, 4, true, {"toner-empty-error"}, "error"},
        StatusCase{"warningsOnly", true, 3, true, {"cups-insecure-filter-warning", "toner-low-warning"}, ""},
        StatusCase{"connecting", true, 4, true, {"connecting-to-device"}, ""}),
    [](const testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

}  // namespace
