/*
 * Checks how a raw list of printer names is reduced to the one shown. Names differing only in case
 * count as one and the first spelling stays, in the original order. Blank names are dropped, but
 * spaces around a name are kept and make it distinct: " Desk " and "Desk" both remain.
 */
#include <gtest/gtest.h>

#include "print/spool/win_spool.h"

namespace {

struct ListCase {
    const char* name;
    QStringList system;
    QStringList listed;
};

class WinSpoolList : public testing::TestWithParam<ListCase> {};

TEST_P(WinSpoolList, ListsEachPrinterOnceUnderTheNameTheSystemGivesFirst) {
    EXPECT_EQ(WinSpool::listOnce(GetParam().system), GetParam().listed);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WinSpoolList,
    testing::Values(ListCase{"none", {}, {}},
                    ListCase{"kept_in_order", {"POS-80", "Laser", "Bar"}, {"POS-80", "Laser", "Bar"}},
                    ListCase{"case_twins_once", {"POS-80", "pos-80", "Laser", "POS-80"}, {"POS-80", "Laser"}},
                    ListCase{"lower_first_wins", {"laser", "LASER"}, {"laser"}},
                    ListCase{"blank_left_out", {"", "  ", "\t", "Desk"}, {"Desk"}},
                    ListCase{"not_trimmed", {" Desk ", "Desk"}, {" Desk ", "Desk"}}),
    [](const testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

}  // namespace
