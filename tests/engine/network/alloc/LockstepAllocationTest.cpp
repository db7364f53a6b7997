// A steady lockstep turn of two devices (queue, close, write the actions
// record, read the other's, execute, trim) must not touch the heap once the
// turn ring and the message buffers have grown; nor of the two that stay
// after a third went, each message with the gone record.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "engine/core/alloc/AllocationCounter.h"
#include "engine/core/os/FrameClock.h"
#include "tests/support/LockstepProbe.h"

namespace keld {
namespace {

struct LockstepAllocationSide {
    LockstepAllocationSide(int local, std::initializer_list<int> others)
        : net(local, others), lock(&net), controller(&lock) {
        lock.setLockstepApplication(&controller);
        controller.executed.reserve(4096);
        wire.reserve(4096);
    }
    ~LockstepAllocationSide() { lock.setLockstepApplication(nullptr); }
    // Queues, closes the open turn and writes the record into `wire`.
    void send() {
        lock.queueAction(5, 0, 1.0f, 2.0f);
        lock.advanceTurn();
        lock.sendActions(ILockstep::LOCKSTEP_ACTIONS, true);
        wire.assign(net.messageBytes(), net.messageBytes() + net.messageLength());
        net.clearMessage();
    }
    void takeFrom(const LockstepAllocationSide& other) {
        lock.receiveRecords(other.wire.data(), static_cast<int32_t>(other.wire.size()), other.net.local());
        lock.addSyncChecksum(lock.pendingTurn());
        lock.doActions();
        lock.trimConfirmedTurns();
        controller.executed.clear();
    }
    test::LockstepProbeNetwork net;
    Lockstep lock;
    test::LockstepProbeController controller;
    std::vector<uint8_t> wire;
};

TEST(LockstepAllocation, ASteadyTurnAllocatesNothing) {
    resetFrameClock();
    LockstepAllocationSide a(1, {2}), b(2, {1});
    for (int i = 0; i < 4; ++i) {
        a.send();
        b.send();
    }
    const auto turn = [&] {
        a.send();
        b.send();
        a.takeFrom(b);
        b.takeFrom(a);
    };
    for (int i = 0; i < 40; ++i) turn();
    EXPECT_EQ(countAllocations([&] {
                  for (int i = 0; i < 100; ++i) turn();
              }),
              0);
    EXPECT_GT(a.lock.pendingTurn(), 140);
    EXPECT_EQ(a.lock.checksumHistory(), b.lock.checksumHistory());
    // Four held actions of the sender travel with every record.
    EXPECT_EQ(a.wire.size(), 4u + 28u + 5u * 32u);
    resetFrameClock();
}

TEST(LockstepAllocation, ASteadyTurnAfterAPlayerWentAllocatesNothing) {
    resetFrameClock();
    LockstepAllocationSide a(1, {2, 3}), b(2, {1, 3});
    for (int i = 0; i < 4; ++i) {
        a.send();
        b.send();
    }
    a.net.announceLeft(3);
    b.net.announceLeft(3);
    const auto turn = [&] {
        a.send();
        b.send();
        a.takeFrom(b);
        b.takeFrom(a);
    };
    for (int i = 0; i < 40; ++i) turn();
    ASSERT_NE(a.lock.gonePlayer(3), nullptr);
    ASSERT_TRUE(a.lock.gonePlayer(3)->agreed);
    EXPECT_EQ(countAllocations([&] {
                  for (int i = 0; i < 100; ++i) turn();
              }),
              0);
    EXPECT_GT(a.lock.pendingTurn(), 140);
    EXPECT_EQ(a.lock.checksumHistory(), b.lock.checksumHistory());
    EXPECT_EQ(a.wire.size(), 20u + 4u + 28u + 5u * 32u) << "the gone record, then the actions";
    resetFrameClock();
}

}  // namespace
}  // namespace keld
