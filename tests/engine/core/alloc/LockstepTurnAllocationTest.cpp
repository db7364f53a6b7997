// A steady turn of the lockstep without a match (queue, close, execute,
// trim, the trace lines it would not keep) must not touch the heap.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "engine/app/GameNetwork.h"
#include "engine/app/LockstepTurns.h"

namespace {

struct LockstepAllocCounter : keld::ILockstepController {
    long executed = 0;
    void executeAction(const keld::LockstepAction&) override { ++executed; }
};

TEST(LockstepTurnAllocation, ASteadyTurnWithoutAMatchDoesNotAllocate) {
    ASSERT_EQ(countAllocations(allocateOnce), 100);  // the counter works
    keld::IGameNetwork::resetInstance();
    keld::ILockstep turns;
    LockstepAllocCounter controller;
    turns.setLockstepApplication(&controller);
    keld::setLockstep(&turns);
    auto turn = [&] {
        keld::lockstepLog(">> start turn %d (srands = %d, checksum = %d)", turns.pendingTurn(), 3, turns.checksum());
        turns.queueAction(5, 0, 1.0f, 2.0f);
        if (turns.pendingTurn() == turns.currentTurn()) turns.advanceTurn();
        if (turns.isTurnReady()) {
            keld::addSyncChecksum(7);
            turns.doActions();
        }
        turns.trimConfirmedTurns();
    };
    // Every held turn's action list has had its action once.
    for (int i = 0; i < 64; ++i) turn();
    EXPECT_EQ(countAllocations(turn), 0);
    EXPECT_EQ(controller.executed, 64 + 101);
    keld::setLockstep(nullptr);
}

}  // namespace
