// Whole matches of 2, 3 and 4 devices in one process over a lossy loopback
// hub (a tenth of the unreliable messages lost, one in twenty twice, up to 3
// frames late): every device must execute the same actions in the same turns
// with the same checksums, without a sync error or an end, and every chat
// line must reach every other device once, in order; in the 4-device match
// one player leaves halfway and the others play on, and in 3-device matches
// one leaves at a turn drawn from the seed, input up to its leave; and one or
// two whose links drop at a turn drawn from the seed.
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

// A player whose link drops at any turn, without a leave, its link to one
// device failed a few frames before and what it sent still on the way (so
// the devices that stay hold different amounts of it): they agree on its
// last turn, which is no earlier than a turn it ran, and stay in step for
// 200 turns past it. In four-device matches a second one may drop 0 to 3
// frames after the first, while the first is being agreed.
TEST(LockstepSoak, PlayersWhoseLinksDropAtAnyTurnLeaveTheOthersInStep) {
    struct Case {
        int devices;
        int drops;
    };
    const Case shapes[] = {{3, 1}, {4, 1}, {4, 2}};
    for (uint64_t seed = 91; seed <= 102; ++seed) {
        const Case c = shapes[seed % 3];
        SCOPED_TRACE(seed);
        const int dropAt = 20 + static_cast<int>((seed * 2654435761u) % 150);
        const test::LockstepSoakResult r = test::runLockstepSoak(c.devices, dropAt + 215, seed, dropAt, 0, c.drops);
        EXPECT_TRUE(r.agreed) << r.failure;
        ASSERT_EQ(r.lastTurns.size(), size_t(c.drops));
        for (int k = 0; k < c.drops; ++k) {
            EXPECT_GE(r.lastTurns[size_t(k)], r.dropTurns[size_t(k)] - 1)
                << "every device that stays agreed, on a turn the dropper ran or later";
            EXPECT_GE(r.turns, r.lastTurns[size_t(k)] + 200);
        }
        EXPECT_FALSE(r.syncError);
        EXPECT_FALSE(r.matchEnded);
    }
}

}  // namespace
}  // namespace keld
