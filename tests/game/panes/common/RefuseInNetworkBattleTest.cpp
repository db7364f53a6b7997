// The profile's guard: refused with the alert inside a network battle, let
// through silently outside one.
#include <gtest/gtest.h>

#include "game/panes/common/RefuseInNetworkBattle.h"
#include "support/GameDoubles.h"
#include "support/ServiceDoubles.h"

namespace keld::testing {
namespace {

TEST(RefuseInNetworkBattleTest, RefusesWithTheAlertOnlyInANetworkBattle) {
    test::TestGameState state;
    setGameState(&state);
    test::RecordingTopLayer shown;
    test::TopLayerScope scope(&shown);

    EXPECT_FALSE(refuseInNetworkBattle());
    EXPECT_TRUE(shown.calls.empty());

    state.networkBattle = true;
    EXPECT_TRUE(refuseInNetworkBattle());
    ASSERT_EQ(shown.calls.size(), 1u);
    EXPECT_EQ(shown.calls[0], "alert This can't be changed during an online battle!");
    setGameState(nullptr);
}

TEST(RefuseInNetworkBattleTest, TheDefaultStateIsNoNetworkBattle) {
    setGameState(nullptr);
    test::RecordingTopLayer shown;
    test::TopLayerScope scope(&shown);
    EXPECT_FALSE(refuseInNetworkBattle());
    EXPECT_TRUE(shown.calls.empty());
}

}  // namespace
}  // namespace keld::testing
