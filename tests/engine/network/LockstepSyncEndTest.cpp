// When a sync error ends the match: only once this device too has closed the
// margin's turns past the mismatch. A peer that runs ahead of us must not
// bring the end forward by the turn we still hold open.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/LockstepProbe.h"
#include "engine/core/os/FrameClock.h"

namespace keld {
namespace {
namespace sync_end {

TEST(LockstepSyncEnd, APeerAheadWaitsForOurOwnClosedTurnsPastTheMargin) {
    struct Case {
        int errorTurn;
        int peerLead;  // turns the peer reports past our open one
    };
    for (const Case c : {Case{12, 1}, Case{12, 6}, Case{20, 3}}) {
        SCOPED_TRACE(::testing::Message() << "error at " << c.errorTurn << ", peer " << c.peerLead << " ahead");
        resetFrameClock();
        test::LockstepProbeNetwork net(1, {2});
        Lockstep lock(&net);
        test::LockstepProbeController controller(&lock);
        lock.setLockstepApplication(&controller);
        net.inMatch = true;
        lock.resetLockstep();

        const auto peerSays = [&](int executed, int32_t checksum) {
            const int ahead = lock.currentTurn() + c.peerLead;
            const std::vector<uint8_t> m = test::lockstepActionsRecord(2, executed, ahead, ahead, checksum);
            lock.receiveRecords(m.data(), static_cast<int32_t>(m.size()), 2);
        };
        // Turns in step up to the one after the mismatch.
        while (lock.pendingTurn() <= c.errorTurn) {
            lock.advanceTurn();
            peerSays(-1, 0);
            lock.addSyncChecksum(lock.pendingTurn() * 7 + 3);
            ASSERT_TRUE(lock.doActions());
        }
        peerSays(c.errorTurn, lock.checksumHistory().back() + 1);
        ASSERT_EQ(lock.syncErrorTurn(), c.errorTurn);

        // The last turn we closed when the end came.
        int endedAtClosed = -1;
        for (int step = 0; step < 40 && endedAtClosed < 0; ++step) {
            lock.advanceTurn();
            peerSays(-1, 0);
            if (!net.ends.empty()) endedAtClosed = lock.currentTurn() - 1;
            lock.addSyncChecksum(lock.pendingTurn() * 7 + 3);
            lock.doActions();
        }
        EXPECT_EQ(endedAtClosed, c.errorTurn + lock.syncConfirmMargin + 1);
        EXPECT_EQ(net.ends, (std::vector<int>{Lockstep::REASON_DESYNC}));
        lock.setLockstepApplication(nullptr);
        resetFrameClock();
    }
}

}  // namespace sync_end
}  // namespace
}  // namespace keld
