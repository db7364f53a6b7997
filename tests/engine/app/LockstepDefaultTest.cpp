// The lockstep's default, the game without a match: turns open and execute
// on this device, actions run in player order at the end of the turn they
// were queued in, the lead is limited, the checksum wraps, nothing is sent.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/app/GameNetwork.h"
#include "engine/app/LockstepTurns.h"
#include "engine/core/object/Event.h"
#include "support/ServiceDoubles.h"

namespace keld {
namespace {

// The default with the match flag and the local player set by the test.
class LockstepDefaultProbe : public ILockstep {
public:
    bool match = false;
    int player = 1;
    using ILockstep::oldestHeldTurn;

protected:
    bool lockstepInMatch() override { return match; }
    int lockstepLocalPlayer() override { return player; }
};

// One frame of the turn loop without a match: queue, close the turn, execute, trim.
void lockstepDefaultFrame(ILockstep& turns, uint32_t frame) {
    if (turns.pendingTurn() == turns.currentTurn() || frame % 3 == 0) turns.advanceTurn();
    ASSERT_TRUE(turns.isTurnReady());
    turns.addSyncChecksum(static_cast<int32_t>(frame));
    ASSERT_TRUE(turns.doActions());
    turns.trimConfirmedTurns();
}

TEST(LockstepDefault, StartsAtTurnZeroWithTheLeadLimits) {
    LockstepDefaultProbe turns;
    EXPECT_EQ(turns.currentTurn(), 0);
    EXPECT_EQ(turns.pendingTurn(), 0);
    EXPECT_EQ(turns.confirmedTurn(), -1);
    EXPECT_EQ(turns.maxTurnsAhead(), 10);
    EXPECT_EQ(turns.baseTurnDelay(), 3);
    EXPECT_EQ(turns.extraTurnDelay(), 0.0f);
    EXPECT_EQ(turns.turnDelay(), 3);
    turns.setExtraTurnDelay(4.99f);
    EXPECT_EQ(turns.turnDelay(), 7) << "truncated";
    EXPECT_TRUE(turns.isTurnReady());
    EXPECT_FALSE(turns.isLaggingBehind());
    EXPECT_FALSE(turns.hasSyncError());
    EXPECT_EQ(turns.syncErrorTurn(), -1);
    EXPECT_FALSE(turns.doActions()) << "no controller bound";
    EXPECT_EQ(turns.pendingTurn(), 0);
}

TEST(LockstepDefault, TenFramesRunTenTurnsAndActionsRunAtTheEndOfTheirTurn) {
    LockstepDefaultProbe turns;
    test::RecordingLockstepController controller;
    turns.setLockstepApplication(&controller);
    for (uint32_t frame = 1; frame <= 10; ++frame) {
        const int before = turns.currentTurn();
        if (frame == 4) {
            // Queued during the turn's update: the open turn is the one executing now.
            ASSERT_NE(turns.queueAction(9, 0, 1.5f), nullptr);
        }
        lockstepDefaultFrame(turns, frame);
        EXPECT_EQ(turns.currentTurn(), before + 1);
        EXPECT_EQ(turns.pendingTurn(), turns.currentTurn());
        if (frame == 4) EXPECT_EQ(controller.calls, std::vector<std::string>{"action 9 player 1 turn 3"});
    }
    EXPECT_EQ(turns.currentTurn(), 10);
    ASSERT_EQ(controller.actions.size(), 1u);
    EXPECT_EQ(controller.actions[0].intParam, 1);
    EXPECT_EQ(controller.actions[0].params[0], 1.5f);
    EXPECT_EQ(turns.oldestHeldTurn(), 10) << "executed turns are freed";
    EXPECT_EQ(turns.checksum(), 55);
    EXPECT_EQ(turns.checksumHistory().size(), 10u);
    EXPECT_EQ(turns.checksumHistory().back(), 55);
    EXPECT_EQ(turns.checksumHistory().front(), 1);
}

TEST(LockstepDefault, ActionsRunInPlayerOrderThenQueueOrder) {
    LockstepDefaultProbe turns;
    test::RecordingLockstepController controller;
    turns.setLockstepApplication(&controller);
    const int queued[][2] = {{2, 1}, {1, 2}, {3, 3}, {2, 4}, {1, 5}};  // {player, action}
    for (const auto& q : queued) {
        turns.player = q[0];
        ASSERT_NE(turns.queueAction(q[1], 0), nullptr);
    }
    ASSERT_TRUE(turns.doActions());
    EXPECT_EQ(controller.calls, (std::vector<std::string>{"action 2 player 1 turn 0", "action 5 player 1 turn 0",
                                                          "action 1 player 2 turn 0", "action 4 player 2 turn 0",
                                                          "action 3 player 3 turn 0"}));
}

TEST(LockstepDefault, TheLeadIsLimitedUnlessForced) {
    LockstepDefaultProbe turns;
    for (int i = 0; i < 10; ++i) turns.advanceTurn();
    ASSERT_EQ(turns.currentTurn() - turns.pendingTurn(), 10);
    EXPECT_EQ(turns.queueAction(1, 0), nullptr);
    LockstepAction* forced = turns.queueAction(1, ILockstep::QUEUE_FORCE);
    ASSERT_NE(forced, nullptr);
    EXPECT_EQ(forced->turn, 10);
    turns.advanceTurn();
    EXPECT_EQ(turns.currentTurn(), 11) << "one more turn opens at a lead of 10";
    turns.advanceTurn();
    EXPECT_EQ(turns.currentTurn(), 11) << "then no more";
}

TEST(LockstepDefault, HeldTurnsSurviveTheRingGrowingAndExecuteInTurnOrder) {
    LockstepDefaultProbe turns;
    test::RecordingLockstepController controller;
    turns.setLockstepApplication(&controller);
    // Ten trimmed turns move the ring's start; forty more without trimming
    // keep every entry held and make it grow twice.
    for (int t = 0; t < 50; ++t) {
        ASSERT_NE(turns.queueAction(100 + t, 0), nullptr);
        turns.advanceTurn();
        ASSERT_TRUE(turns.doActions());
        if (t < 10) turns.trimConfirmedTurns();
    }
    EXPECT_EQ(turns.oldestHeldTurn(), 10);
    ASSERT_EQ(controller.actions.size(), 50u);
    for (int t = 0; t < 50; ++t) {
        EXPECT_EQ(controller.actions[t].turn, t);
        EXPECT_EQ(controller.actions[t].actionId, 100 + t);
    }
    EXPECT_EQ(turns.checksumHistory().size(), static_cast<size_t>(ILockstep::kChecksumHistory));
    turns.trimConfirmedTurns();
    EXPECT_EQ(turns.oldestHeldTurn(), 50);
    EXPECT_TRUE(turns.isTurnReady());
}

TEST(LockstepDefault, ChecksumWrapsAndResetStartsAfreshKeepingTheController) {
    auto* network = new test::RecordingGameNetwork;
    network->inMatch = true;
    IGameNetwork::setInstance(network);
    ILockstep turns;  // the default's own answers, through the current network
    test::RecordingLockstepController controller;
    turns.setLockstepApplication(&controller);
    turns.addSyncChecksum(INT32_MAX);
    turns.addSyncChecksum(1);
    EXPECT_EQ(turns.checksum(), INT32_MIN);
    turns.log("line");
    turns.advanceTurn();
    turns.advanceTurn();
    ASSERT_TRUE(turns.doActions());
    EXPECT_EQ(turns.checksumHistory(), std::vector<int32_t>{INT32_MIN});
    turns.setExtraTurnDelay(2.5f);

    turns.resetLockstep();
    EXPECT_EQ(turns.currentTurn(), 0);
    EXPECT_EQ(turns.pendingTurn(), 0);
    EXPECT_EQ(turns.checksum(), 0);
    EXPECT_TRUE(turns.checksumHistory().empty());
    EXPECT_TRUE(turns.logLines().empty());
    EXPECT_EQ(turns.extraTurnDelay(), 0.0f);
    EXPECT_EQ(turns.lockstepApplication(), &controller);
    turns.setLockstepApplication(nullptr);
    EXPECT_EQ(turns.lockstepApplication(), nullptr);
    IGameNetwork::resetInstance();
}

TEST(LockstepDefault, InAMatchWithoutPeersATurnIsReadyOnceClosedAndNothingIsSent) {
    auto* network = new test::RecordingGameNetwork;
    network->inMatch = true;
    network->localNumber = 2;
    IGameNetwork::setInstance(network);
    ILockstep turns;
    test::RecordingLockstepController controller;
    turns.setLockstepApplication(&controller);
    EXPECT_FALSE(turns.isTurnReady()) << "the open turn is not closed";
    EXPECT_EQ(turns.queueAction(3, 0)->playerNumber, 2);
    turns.advanceTurn();
    EXPECT_TRUE(turns.isTurnReady());
    turns.sendActions(ILockstep::LOCKSTEP_ACTIONS, true);
    DataEvent received(IGameNetwork::GAME_NETWORK_DATA_RECEIVED);
    turns.receiveActions(received);
    ASSERT_TRUE(turns.doActions());
    EXPECT_EQ(controller.calls, std::vector<std::string>{"action 3 player 2 turn 0"});
    EXPECT_FALSE(turns.isTurnReady());
    EXPECT_FALSE(turns.doActions());
    EXPECT_FALSE(turns.isLaggingBehind());
    EXPECT_EQ(network->count("endMatch"), 0);
    network->endMatch(46);  // the double ends its match
    EXPECT_FALSE(network->inMatch);
    EXPECT_EQ(network->count("endMatch"), 1);
    IGameNetwork::resetInstance();
}

TEST(LockstepDefault, TraceLinesAreKeptOnlyInAMatch) {
    LockstepDefaultProbe turns;
    setLockstep(&turns);
    lockstepLog(">> start turn %d", 1);
    EXPECT_FALSE(turns.isLogging());
    turns.match = true;
    EXPECT_TRUE(turns.isLogging());
    lockstepLog(">> start turn %d", 2);
    test::RecordingLockstepController controller;
    turns.setLockstepApplication(&controller);  // resets: no lines
    turns.queueAction(4, 0, 0.5f);
    turns.advanceTurn();
    ASSERT_TRUE(turns.doActions());
    EXPECT_EQ(turns.logLines(),
              (std::vector<std::string>{
                  ">> doing actions: pending turn = 0, oldest turn = 0, queuedActions size = 2, num queued actions = 1",
                  ">> action 4 by player 1 -- params = 0.500000, 0.000000, 0.000000, 0.000000, 0.000000"}));
    setLockstep(nullptr);
}

}  // namespace
}  // namespace keld
