// The statistics cards built from the reply's figures: a figure past any count shows as none.
#include <gtest/gtest.h>

#include <memory>

#include "nuv_ui/cards/stat_tile.h"
#include "ui/pages/stats/stats_native.h"

namespace {

// Runs one practice section through stats_native::view with different avgWaitMin values and reads
// the text back from the FitValue inside stWait. 17.6 is rounded to 18 and 0 counts as a real
// figure. 1e300, -1e300 and 9.3e18, which lies just above the largest 64-bit integer (about
// 9.22e18), show a dash, as does "12" sent as text.
TEST(StatsNative, AnAverageWaitPastAnyCountOfMinutesShowsNoWait) {
    const QList<std::pair<OJson, QString>> cases{
        {OJson(17.6), "18"},  {OJson(0), "0"},      {OJson(1e300), "—"},
        {OJson(-1e300), "—"}, {OJson(9.3e18), "—"}, {OJson("12"), "—"},
    };
    for (const auto& [wait, shown] : cases) {
        SCOPED_TRACE(wait.dump());
        OJson data =
            OJson::parse(R"({"practice": {"visits": 12, "appts": 20, "apptDone": 14, "apptNoShow": 4}})");
        data["practice"]["avgWaitMin"] = wait;
        const std::unique_ptr<QWidget> view(stats_native::view(Js(data), 1000, QDate(2024, 3, 15)));
        auto* tile = view->findChild<QWidget*>(QStringLiteral("stWait"));
        ASSERT_NE(tile, nullptr);
        auto* value = tile->findChild<FitValue*>();
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->value(), shown);
    }
}

}  // namespace
