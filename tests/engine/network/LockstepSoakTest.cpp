// Whole matches of 2, 3 and 4 devices in one process over a lossy loopback
// hub (a tenth of the unreliable messages lost, one in twenty twice, up to 3
// frames late): every device must execute the same actions in the same turns
// with the same checksums, without a sync error or an end, and every chat
// line must reach every other device once, in order; in the 4-device match
// one player leaves halfway and the others play on, and in 3-device matches
// one leaves at a turn drawn from the seed, input up to its leave.
// KELD_LOCKSTEP_SOAK_TURNS sets the length (1,000 turns by default).
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/LockstepTurnDriver.h"

namespace keld {
namespace {

int soakTurns() {
    const char* setting = std::getenv("KELD_LOCKSTEP_SOAK_TURNS");
    const int turns = setting ? std::atoi(setting) : 0;
    return turns >= 400 ? turns : 1000;
}

TEST(LockstepSoak, DevicesOverALossyHubAgreeOnEveryTurn) {
    const int turns = soakTurns();
    struct Case {
        int devices;
        bool oneLeaves;
        uint64_t seed;
    };
    for (const Case c : {Case{2, false, 71}, Case{3, false, 72}, Case{4, true, 73}}) {
        SCOPED_TRACE(c.devices);
        const test::LockstepSoakResult r = test::runLockstepSoak(c.devices, turns, c.seed, c.oneLeaves ? turns / 2 : -1);
        EXPECT_TRUE(r.agreed) << r.failure;
        EXPECT_GE(r.turns, turns);
        EXPECT_FALSE(r.syncError);
        EXPECT_FALSE(r.matchEnded);
        EXPECT_TRUE(r.chatsDelivered) << r.failure;
        // Every device's input took part: an action every 6 to 9 turns each.
        EXPECT_GT(r.actions, c.devices * turns / 12);
        EXPECT_GE(r.chats, c.devices * 5);
    }
}

// The leave is a turn action: every device runs the leaver's actions up to
// its leave turn and none after, so those that stay (two or three) agree for
// 200 turns past it whatever the turn.
TEST(LockstepSoak, APlayerWhoLeavesAtAnyTurnLeavesTheOthersInStep) {
    for (uint64_t seed = 81; seed <= 86; ++seed) {
        const int devices = 3 + int(seed % 2);
        SCOPED_TRACE(seed);
        const int leaveAt = 20 + static_cast<int>((seed * 2654435761u) % 150);
        const test::LockstepSoakResult r = test::runLockstepSoak(devices, leaveAt + 215, seed, leaveAt);
        EXPECT_TRUE(r.agreed) << r.failure;
        EXPECT_GE(r.leaveTurn, leaveAt);
        EXPECT_GE(r.turns, r.leaveTurn + 200);
        EXPECT_FALSE(r.syncError);
        EXPECT_FALSE(r.matchEnded);
    }
}

}  // namespace
}  // namespace keld
