// Named counters per owner number.
#include <gtest/gtest.h>

#include "framework/teams/TeamCounters.h"

namespace keld {
namespace {

TEST(TeamCounters, CountPerOwnerAndNameUntilCleared) {
    clearTeamCounters();
    EXPECT_EQ(getTeamCounter(5, "kills"), 0.0f);
    EXPECT_EQ(teamCounterOwnerCount(), 0);  // reading creates nothing
    for (int i = 0; i < 3; ++i) addTeamCounter(1, "kills", 1.0f);
    addTeamCounter(1, "killsX", 0.5f);
    addTeamCounter(2, "kills", -2.0f);
    EXPECT_EQ(getTeamCounter(1, "kills"), 3.0f);
    EXPECT_EQ(getTeamCounter(1, "killsX"), 0.5f);
    EXPECT_EQ(getTeamCounter(2, "kills"), -2.0f);
    EXPECT_EQ(getTeamCounter(1, "kill"), 0.0f);
    clearTeamCounters();
    EXPECT_EQ(getTeamCounter(1, "kills"), 0.0f);
    EXPECT_EQ(teamCounterOwnerCount(), 0);
}

}  // namespace
}  // namespace keld
