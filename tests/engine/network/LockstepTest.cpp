// The matched lockstep on a real message buffer: the bytes of its records,
// the order turns execute in, what it refuses from a peer, the checksum
// comparison and the match's end, reliable records and their
// acknowledgements, peers that leave, and the trace with its report.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/LockstepProbe.h"
#include "engine/app/Device.h"
#include "engine/app/Networking.h"
#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"

namespace keld {
namespace {

using test::LockstepProbeController;
using test::LockstepProbeNetwork;
using Bytes = std::vector<uint8_t>;

int32_t wireInt(const Bytes& b, size_t at) {
    if (at + 4 > b.size()) {
        ADD_FAILURE() << "no int at " << at << " in " << b.size() << " bytes";
        return INT32_MIN;
    }
    return lockstepwire::readInt(b.data() + at);
}

std::vector<int32_t> wireInts(const Bytes& b, size_t from, size_t count) {
    std::vector<int32_t> out;
    for (size_t i = 0; i < count; ++i) out.push_back(wireInt(b, from + 4 * i));
    return out;
}

// One device (player `local`) in a match with the given others.
struct LockstepRig {
    explicit LockstepRig(int local = 1, std::initializer_list<int> others = {2})
        : net(local, others), lock(&net), controller(&lock) {
        resetFrameClock();
        lock.setLockstepApplication(&controller);
    }
    ~LockstepRig() {
        lock.setLockstepApplication(nullptr);
        resetFrameClock();
    }
    void openTo(int turn) {
        while (lock.currentTurn() < turn) lock.advanceTurn();
    }
    void receive(const Bytes& m, int sender) { lock.receiveRecords(m.data(), static_cast<int32_t>(m.size()), sender); }
    // Turns in step with every peer: each opens a turn, every peer confirms
    // all closed ones, and the pending turn runs after adding its checksum.
    void runTurns(int n) {
        for (int i = 0; i < n; ++i) {
            lock.advanceTurn();
            const int closed = lock.currentTurn() - 1;
            for (const LockstepPeer& p : std::vector<LockstepPeer>(lock.peers())) {
                receive(test::lockstepActionsRecord(p.playerNumber, -1, closed, closed, 0), p.playerNumber);
            }
            lock.addSyncChecksum(lock.pendingTurn() * 7 + 3);
            lock.doActions();
        }
    }
    // The frame of the next re-send tick.
    void toResendTick() {
        do {
            countFrame();
        } while (frameCounter() % static_cast<uint32_t>(frameRate()) != 0);
    }
    LockstepProbeNetwork net;
    Lockstep lock;
    LockstepProbeController controller;
};

TEST(LockstepRecords, AnActionIsItsThirtyTwoBytesInMemoryAndOnTheWire) {
    LockstepRig rig(2, {1});
    rig.openTo(7);
    const LockstepAction* action = rig.lock.queueActionWithTarget(300, 0, 2, 1.5f, 0.0f, 0.0f, 0.0f, -2.0f);
    ASSERT_NE(action, nullptr);
    Bytes expected = {0x07, 0, 0, 0, 0x02, 0, 0x2C, 0x01, 0x02, 0, 0, 0, 0, 0, 0xC0, 0x3F};
    expected.resize(expected.size() + 12, 0);
    for (uint8_t b : {0x00, 0x00, 0x00, 0xC0}) expected.push_back(b);
    EXPECT_EQ(Bytes(reinterpret_cast<const uint8_t*>(action), reinterpret_cast<const uint8_t*>(action) + 32), expected);
    rig.lock.advanceTurn();
    rig.lock.sendActions(ILockstep::LOCKSTEP_ACTIONS, true);
    const Bytes sent = rig.net.message();
    ASSERT_EQ(sent.size(), 4u + 28u + 32u);
    EXPECT_EQ(Bytes(sent.end() - 32, sent.end()), expected);
}

TEST(LockstepRecords, TheActionsRecordIsTheBareKindUntilATurnClosesThenCarriesTheHead) {
    LockstepRig rig;
    rig.lock.sendActions(ILockstep::LOCKSTEP_ACTIONS, true);
    EXPECT_EQ(rig.net.take(), (Bytes{0x8B, 0x1A, 0x00, 0x00}));
    // Local actions at turns 5 and 7; peer 2 complete through 6; five turns run.
    rig.openTo(5);
    ASSERT_NE(rig.lock.queueAction(41, 0, 1.0f), nullptr);
    rig.openTo(7);
    ASSERT_NE(rig.lock.queueAction(42, 0, 2.0f), nullptr);
    rig.openTo(8);
    rig.receive(test::lockstepActionsRecord(2, 3, 6, 5, 0), 2);
    for (int t = 0; t < 5; ++t) {
        rig.lock.addSyncChecksum(100 + t);
        ASSERT_TRUE(rig.lock.doActions());
    }
    rig.lock.sendActions(ILockstep::LOCKSTEP_ACTIONS, true);
    const Bytes sent = rig.net.take();
    ASSERT_EQ(sent.size(), 4u + 28u + 64u);
    EXPECT_EQ(wireInts(sent, 0, 8),
              (std::vector<int32_t>{6795, 1, 2, 4, 7, 6, 4, rig.lock.checksumHistory().back()}));
    EXPECT_EQ(wireInt(sent, 32), 5);
    EXPECT_EQ(wireInt(sent, 64), 7);
}

TEST(LockstepRecords, AReliableChatAndAnAcknowledgementAsWritten) {
    LockstepRig rig;
    rig.controller.chat("hello");
    const Bytes chat = rig.net.take();
    ASSERT_EQ(chat.size(), 20u + 5u);
    EXPECT_EQ(wireInts(chat, 0, 5), (std::vector<int32_t>{6798, 1, 2, 1, 5}));
    EXPECT_EQ(std::string(chat.begin() + 20, chat.end()), "hello");
    // Re-sent once a second with the same sequence and the same body.
    rig.toResendTick();
    rig.lock.resendPendingMessage();
    EXPECT_EQ(rig.net.take(), chat);
    EXPECT_EQ(rig.controller.sequencesWritten, (std::vector<int32_t>{2, 2}));
    EXPECT_EQ(rig.lock.recordSequence(), 0);

    // A reliable record received twice: acknowledged twice, delivered once.
    Bytes in;
    test::lockstepReliable(in, 6798, 2, 7, "hi");
    rig.receive(in, 2);
    rig.receive(in, 2);
    const Bytes acks = rig.net.take();
    EXPECT_EQ(wireInts(acks, 0, 8), (std::vector<int32_t>{6797, 1, 7, 2, 6797, 1, 7, 2}));
    EXPECT_EQ(acks.size(), 32u);
    EXPECT_EQ(rig.controller.received, (std::vector<LockstepProbeController::Received>{{2, 6798, "hi"}}));
}

TEST(LockstepRecords, ASecondReliableRecordWaitsUntilEveryPeerAckedTheFirst) {
    LockstepRig rig(1, {2, 3});
    rig.controller.chat("first");
    rig.controller.chat("second");
    EXPECT_EQ(rig.net.take().size(), 20u + 5u) << "only the first goes out";
    EXPECT_EQ(rig.lock.pendingRecords().size(), 2u);
    Bytes ack;
    test::lockstepAck(ack, 2, 2, 1);
    rig.receive(ack, 2);
    rig.toResendTick();
    rig.lock.resendPendingMessage();
    Bytes again = rig.net.take();
    EXPECT_EQ(wireInt(again, 8), 2) << "player 3 has not acknowledged the first";
    EXPECT_EQ(again.size(), 20u + 5u);
    ack.clear();
    test::lockstepAck(ack, 3, 2, 1);
    rig.receive(ack, 3);
    countFrame();
    rig.lock.resendPendingMessage();
    EXPECT_TRUE(rig.net.message().empty()) << "nothing before the tick";
    rig.toResendTick();
    rig.lock.resendPendingMessage();
    again = rig.net.take();
    ASSERT_EQ(again.size(), 20u + 6u);
    EXPECT_EQ(wireInt(again, 8), 3);
    EXPECT_EQ(std::string(again.begin() + 20, again.end()), "second");
    EXPECT_EQ(rig.controller.sequencesWritten, (std::vector<int32_t>{2, 2, 3}));
}

TEST(LockstepRecords, ARecordAskedForAfterTheActionsRecordGoesFirstInTheNextMessage) {
    LockstepRig rig;
    rig.openTo(2);
    rig.lock.sendActions(ILockstep::LOCKSTEP_ACTIONS, true);
    const size_t actionsOnly = rig.net.message().size();
    Bytes in;
    test::lockstepReliable(in, 6798, 2, 5, "x");
    rig.receive(in, 2);
    rig.controller.chat("later");
    EXPECT_EQ(rig.net.message().size(), actionsOnly) << "the actions record stays last";
    rig.net.take();
    rig.lock.sendActions(ILockstep::LOCKSTEP_ACTIONS, true);
    const Bytes next = rig.net.take();
    EXPECT_EQ(wireInts(next, 0, 4), (std::vector<int32_t>{6797, 1, 5, 2}));
    EXPECT_EQ(wireInts(next, 16, 3), (std::vector<int32_t>{6798, 1, 2}));
    EXPECT_EQ(wireInt(next, 16 + 25), 6795);
}

TEST(LockstepTurns, ReadinessLeadLimitAndExecutionOrder) {
    {
        SCOPED_TRACE("no peers: ready once a turn closed");
        LockstepRig rig(1, {});
        EXPECT_FALSE(rig.lock.isTurnReady());
        rig.lock.advanceTurn();
        EXPECT_TRUE(rig.lock.isTurnReady());
        EXPECT_TRUE(rig.lock.doActions());
        EXPECT_FALSE(rig.lock.isTurnReady());
    }
    {
        SCOPED_TRACE("lead of 10");
        LockstepRig rig;
        rig.openTo(10);
        EXPECT_EQ(rig.lock.queueAction(1, 0), nullptr);
        EXPECT_NE(rig.lock.queueAction(1, ILockstep::QUEUE_FORCE), nullptr);
        rig.lock.advanceTurn();
        EXPECT_EQ(rig.lock.currentTurn(), 11);
        rig.lock.advanceTurn();
        EXPECT_EQ(rig.lock.currentTurn(), 11);
    }
    {
        SCOPED_TRACE("player 1's actions first, each player's in queue order");
        LockstepRig rig(2, {1});
        rig.openTo(3);
        rig.lock.queueAction(10, 0);
        rig.lock.queueAction(11, 0);
        rig.openTo(4);
        rig.receive(test::lockstepActionsRecord(1, -1, 3, 3, 0,
                                                {test::lockstepAction(3, 1, 20), test::lockstepAction(3, 1, 21)}),
                    1);
        for (int t = 0; t < 4; ++t) ASSERT_TRUE(rig.lock.doActions());
        std::vector<int> ids;
        for (const LockstepAction& a : rig.controller.executed) ids.push_back(a.actionId);
        EXPECT_EQ(ids, (std::vector<int>{20, 21, 10, 11}));
        EXPECT_FALSE(rig.lock.doActions()) << "turn 4 is not confirmed";
    }
}

// With two or more other devices a turn runs only once every one reported
// holding it (its confirmed turn): each device's hold of a player who goes
// is then at least every turn any of them ran. With one, once its actions
// are here.
TEST(LockstepTurns, AMatchOfThreeRunsATurnOnceEveryOtherDeviceConfirmedIt) {
    for (const bool three : {false, true}) {
        SCOPED_TRACE(three ? "three players" : "two players");
        LockstepRig rig(1, {2});
        if (three) {
            rig.net.addRemote(3);
            rig.lock.resetLockstep();
        }
        rig.openTo(7);
        for (const LockstepPeer& p : std::vector<LockstepPeer>(rig.lock.peers())) {
            rig.receive(test::lockstepActionsRecord(p.playerNumber, -1, 5, 2, 0), p.playerNumber);
        }
        int ran = 0;
        while (rig.lock.doActions()) ++ran;
        EXPECT_EQ(ran, three ? 3 : 6);
        EXPECT_EQ(rig.lock.sharedTurn(), three ? 2 : INT32_MAX);
    }
}

TEST(LockstepTurns, WhatIsTakenFromAPeerAndWhatIsNot) {
    LockstepRig rig(1, {2, 3});
    rig.lock.lockstepLogEnabled = true;
    rig.openTo(4);
    // Player 3's block sent by player 2: ignored whole.
    rig.receive(test::lockstepActionsRecord(3, 1, 3, 3, 0, {test::lockstepAction(2, 3, 9)}), 2);
    EXPECT_EQ(rig.lock.peer(3)->lastTurn, -1);
    EXPECT_EQ(rig.lock.droppedCount(LockstepDrop::BlockNotFromSender), 1);
    // An action repeated in the next record: stored once, the second time "got".
    rig.receive(test::lockstepActionsRecord(2, -1, 2, 2, 0, {test::lockstepAction(2, 2, 8)}), 2);
    rig.receive(test::lockstepActionsRecord(2, -1, 3, 2, 0, {test::lockstepAction(2, 2, 8)}), 2);
    rig.receive(test::lockstepActionsRecord(3, -1, 3, 3, 0), 3);
    for (int t = 0; t < 3; ++t) ASSERT_TRUE(rig.lock.doActions());
    ASSERT_EQ(rig.controller.executed.size(), 1u);
    EXPECT_EQ(rig.controller.executed[0].actionId, 8);
    bool got = false;
    for (size_t i = 0; i < rig.lock.logLineCount(); ++i) {
        got = got || rig.lock.logLine(i).rfind(">> got action 8 from player 2 for turn 2", 0) == 0;
    }
    EXPECT_TRUE(got);
    // An action of another player inside player 2's block is not stored.
    rig.receive(test::lockstepActionsRecord(2, -1, 4, 3, 0, {test::lockstepAction(3, 3, 7)}), 2);
    EXPECT_EQ(rig.lock.droppedCount(LockstepDrop::ActionOfAnotherPlayer), 1);
    EXPECT_TRUE(rig.lock.doActions());
    EXPECT_EQ(rig.controller.executed.size(), 1u);
}

TEST(LockstepTurns, ChecksumsAreComparedOnlyForTurnsInTheHistory) {
    struct Case {
        const char* name;
        int turnsBack;  // the compared turn is pendingTurn - turnsBack
        bool compared;
    };
    for (const Case c : {Case{"31 turns old", 31, false}, Case{"30 turns old", 30, true},
                         Case{"the newest", 1, true}, Case{"not yet executed", 0, false}}) {
        SCOPED_TRACE(c.name);
        LockstepRig rig;
        rig.runTurns(40);
        const int turn = rig.lock.pendingTurn() - c.turnsBack;
        rig.receive(test::lockstepActionsRecord(2, turn, rig.lock.currentTurn() + 1, 0, 12345), 2);
        EXPECT_EQ(rig.lock.syncErrorTurn(), c.compared ? turn : -1);
    }
}

// A device behind its peer gets checksums of turns it has not run yet: each is
// kept and compared once the turn has run here, so both sides see a split.
TEST(LockstepTurns, AChecksumAheadOfThisDeviceIsComparedOnceItsTurnHasRun) {
    LockstepRig rig;
    rig.runTurns(20);
    const int ahead = rig.lock.pendingTurn() + 2;
    rig.receive(test::lockstepActionsRecord(2, ahead, rig.lock.currentTurn() + 1, 0, 12345), 2);
    // A later one while the first waits does not take its place.
    rig.receive(test::lockstepActionsRecord(2, ahead + 1, rig.lock.currentTurn() + 1, 0, 999), 2);
    EXPECT_EQ(rig.lock.syncErrorTurn(), -1);
    rig.runTurns(2);
    rig.lock.trimConfirmedTurns();
    EXPECT_EQ(rig.lock.syncErrorTurn(), -1) << "its turn has not run yet";
    rig.runTurns(1);
    rig.lock.trimConfirmedTurns();
    EXPECT_EQ(rig.lock.syncErrorTurn(), ahead);
}

TEST(LockstepTurns, AMismatchEndsTheMatchOnceEveryPeerIsTenTurnsPast) {
    struct Case {
        int turn;
        int reason;
        int events;
    };
    for (const Case c : {Case{5, Lockstep::REASON_DESYNC_EARLY, 0}, Case{9, Lockstep::REASON_DESYNC_EARLY, 0},
                         Case{10, Lockstep::REASON_DESYNC, 1}, Case{12, Lockstep::REASON_DESYNC, 1}}) {
        SCOPED_TRACE(c.turn);
        LockstepRig rig(1, {2, 3});
        int events = 0;
        struct Counter : ReferenceObject {
            int* count;
            void on(Event*) { ++*count; }
        } counter;
        counter.count = &events;
        rig.lock.lockstepEvents.addEventListener(Lockstep::REASON_DESYNC, SpecificFunctor(&counter, &Counter::on));
        rig.runTurns(c.turn + 1);
        const int32_t wrong = rig.lock.checksumHistory().back() + 1;
        rig.receive(test::lockstepActionsRecord(2, c.turn, rig.lock.currentTurn(), 0, wrong), 2);
        ASSERT_EQ(rig.lock.syncErrorTurn(), c.turn);
        EXPECT_FALSE(rig.lock.hasSyncError() && c.turn < 10);
        rig.runTurns(9);
        EXPECT_TRUE(rig.net.ends.empty()) << "peers are not yet 10 turns past";
        rig.runTurns(20);
        EXPECT_EQ(rig.net.ends, (std::vector<int>{c.reason}));
        EXPECT_EQ(events, c.events);
    }
}

// The match after one that a sync error ended starts clean: its own sync error
// ends it too.
TEST(LockstepTurns, ASecondMatchAfterASyncErrorEndsOnItsOwnSyncError) {
    LockstepRig rig(1, {2});
    for (int match = 0; match < 2; ++match) {
        SCOPED_TRACE(match);
        rig.net.inMatch = true;
        rig.net.ends.clear();
        rig.lock.resetLockstep();
        rig.runTurns(13);
        const int32_t wrong = rig.lock.checksumHistory().back() + 1;
        rig.receive(test::lockstepActionsRecord(2, 12, rig.lock.currentTurn(), 0, wrong), 2);
        ASSERT_EQ(rig.lock.syncErrorTurn(), 12);
        rig.runTurns(30);
        EXPECT_EQ(rig.net.ends, (std::vector<int>{Lockstep::REASON_DESYNC}));
    }
}

TEST(LockstepPeers, APlayerWhoLeavesNoLongerHoldsTheOthers) {
    LockstepRig rig(1, {2, 3});
    rig.controller.chat("hello");
    Bytes ack;
    test::lockstepAck(ack, 2, 2, 1);
    rig.receive(ack, 2);
    rig.openTo(6);
    rig.receive(test::lockstepActionsRecord(2, 2, 5, 4, 0), 2);
    EXPECT_EQ(rig.lock.confirmedTurn(), -1) << "player 3 is silent";
    rig.net.announceLeft(3);
    EXPECT_EQ(rig.lock.peer(3), nullptr);
    EXPECT_EQ(rig.lock.confirmedTurn(), 5);
    EXPECT_TRUE(rig.lock.pendingRecords().empty()) << "acknowledged by everyone still there";
    rig.lock.trimConfirmedTurns();
    // A reset leaves out the players the network reports gone.
    rig.lock.resetLockstep();
    ASSERT_EQ(rig.lock.peers().size(), 1u);
    EXPECT_EQ(rig.lock.peers()[0].playerNumber, 2);
}

// A leave action is the last of its player's actions: later ones are not
// taken, and the player no longer holds later turns. Reported gone by the
// network before its leave turn ran, it is a gone player whose last turn is
// its leave turn: the turns run through it, and on once it has run here.
TEST(LockstepPeers, ALeaveActionIsTheLastOfItsPlayersActions) {
    LockstepRig rig(1, {2, 3});
    rig.openTo(9);
    LockstepAction leave;
    leave.turn = 4;
    leave.playerNumber = 2;
    leave.actionId = Lockstep::LOCKSTEP_LEAVE;
    LockstepAction before = leave;
    before.turn = 3;
    before.actionId = 7;
    LockstepAction after = leave;
    after.turn = 6;
    after.actionId = 8;
    Bytes m = test::lockstepActionsRecord(2, -1, 7, 7, 0, {before, leave, after});
    rig.receive(m, 2);
    ASSERT_NE(rig.lock.peer(2), nullptr);
    EXPECT_EQ(rig.lock.peer(2)->leaveTurn, 4);
    rig.receive(test::lockstepActionsRecord(3, -1, 8, 8, 0), 3);
    EXPECT_EQ(rig.lock.confirmedTurn(), 8) << "player 2 holds no turn after its leave";
    rig.net.announceLeft(2);
    EXPECT_EQ(rig.lock.peer(2), nullptr);
    const LockstepGone* gone = rig.lock.gonePlayer(2);
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(gone->lastTurn, 4);
    for (int turn = 0; turn <= 8; ++turn) {
        ASSERT_TRUE(rig.lock.doActions()) << turn;
        EXPECT_EQ(rig.lock.gonePlayer(2)->agreed, turn >= 4) << turn;
    }
    std::vector<int> ran;
    for (const LockstepAction& a : rig.controller.executed) {
        if (a.playerNumber == 2) ran.push_back(a.actionId);
    }
    EXPECT_EQ(ran, (std::vector<int>{7, Lockstep::LOCKSTEP_LEAVE}));
}

// Player 3 of three goes while devices 1 and 2 hold different amounts of
// its actions (at turns 2, 5 and 7): both run them through the lower hold,
// and the controller gets its leave in the turn after. The other device's
// value comes with its gone record; a value below a turn already run here
// counts as that turn.
TEST(LockstepGone, ThePlayerWhoWentRunsThroughTheLowestHold) {
    struct Case {
        const char* name;
        int hold;       // this device's hold of player 3
        bool announced; // the network reported it gone
        int listed;     // device 2's value
        int ranBefore;  // turns run here before
        int lastTurn;
    };
    const Case cases[] = {
        {"gone by the network, the other device holds less", 7, true, 5, 0, 5},
        {"gone by the network, this device holds less", 5, true, 7, 0, 5},
        {"gone because the other device listed it", 7, false, 5, 0, 5},
        {"the same hold", 7, true, 7, 0, 7},
        {"a value below a turn run here", 7, true, 1, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LockstepRig rig(1, {2, 3});
        rig.openTo(10);
        std::vector<LockstepAction> actions;
        for (int t : {2, 5, 7}) {
            if (t <= c.hold) actions.push_back(test::lockstepAction(t, 3, 30 + t));
        }
        rig.receive(test::lockstepActionsRecord(3, -1, c.hold, c.hold, 0, actions), 3);
        rig.receive(test::lockstepActionsRecord(2, -1, 9, 9, 0), 2);
        for (int t = 0; t < c.ranBefore; ++t) ASSERT_TRUE(rig.lock.doActions());
        if (c.announced) rig.net.announceLeft(3);
        Bytes listed;
        test::lockstepGone(listed, 2, {{3, c.listed}});
        rig.receive(listed, 2);
        EXPECT_EQ(rig.lock.peer(3), nullptr);
        const LockstepGone* gone = rig.lock.gonePlayer(3);
        ASSERT_NE(gone, nullptr);
        EXPECT_TRUE(gone->agreed);
        EXPECT_EQ(gone->lastTurn, c.lastTurn);
        while (rig.lock.pendingTurn() <= 9) ASSERT_TRUE(rig.lock.doActions()) << rig.lock.pendingTurn();
        std::vector<std::pair<int, int>> ran, expected;
        for (const LockstepAction& a : rig.controller.executed) {
            if (a.playerNumber == 3) ran.emplace_back(a.turn, a.actionId);
        }
        for (int t : {2, 5, 7}) {
            if (t <= c.lastTurn) expected.emplace_back(t, 30 + t);
        }
        expected.emplace_back(c.lastTurn + 1, Lockstep::LOCKSTEP_LEAVE);
        EXPECT_EQ(ran, expected);
    }
}

// Until every device still here listed the gone player in one record, no
// turn runs past its last confirmed turn or this device's hold of it; then
// the rest run without it.
TEST(LockstepGone, TurnsPastTheGoneWaitForOneRecordOfEachDeviceThatStays) {
    LockstepRig rig(1, {2, 3, 4, 5});
    rig.openTo(10);
    rig.receive(test::lockstepActionsRecord(3, -1, 8, 6, 0, {test::lockstepAction(8, 3, 38)}), 3);
    rig.receive(test::lockstepActionsRecord(4, -1, 9, 9, 0, {test::lockstepAction(9, 4, 49)}), 4);
    rig.receive(test::lockstepActionsRecord(2, -1, 9, 9, 0), 2);
    rig.receive(test::lockstepActionsRecord(5, -1, 9, 9, 0), 5);
    rig.net.announceLeft(3);
    rig.net.announceLeft(4);
    int ran = 0;
    while (rig.lock.doActions()) ++ran;
    EXPECT_EQ(ran, 7) << "turns 0 to 6, player 3's last confirmed turn";
    Bytes each;
    test::lockstepGone(each, 2, {{3, 9}});
    test::lockstepGone(each, 2, {{4, 9}});
    rig.receive(each, 2);
    Bytes both5, both2;
    test::lockstepGone(both5, 5, {{4, 9}, {3, 9}});
    test::lockstepGone(both2, 2, {{3, 9}, {4, 9}});
    rig.receive(both5, 5);
    EXPECT_FALSE(rig.lock.gonePlayer(3)->agreed) << "device 2 named them in two records";
    EXPECT_FALSE(rig.lock.isTurnReady());
    rig.receive(both2, 2);
    // The lowest: this device's holds.
    EXPECT_EQ(rig.lock.gonePlayer(3)->lastTurn, 8);
    EXPECT_EQ(rig.lock.gonePlayer(4)->lastTurn, 9);
    while (rig.lock.doActions()) ++ran;
    EXPECT_EQ(ran, 10);
    std::vector<int> ids;
    for (const LockstepAction& a : rig.controller.executed) ids.push_back(a.actionId);
    EXPECT_EQ(ids, (std::vector<int>{38, Lockstep::LOCKSTEP_LEAVE, 49}))
        << "player 3's leave in turn 9, before player 4's action";
}

// A device that lists this one has taken it out and runs on without its
// actions: it is taken out here too, and nothing more of it counts.
TEST(LockstepGone, ADeviceThatListsThisOneIsTakenOut) {
    LockstepRig rig(1, {2, 3});
    rig.openTo(6);
    rig.receive(test::lockstepActionsRecord(2, -1, 3, 3, 0), 2);
    Bytes m;
    test::lockstepGone(m, 2, {{1, 2}});
    rig.receive(m, 2);
    EXPECT_EQ(rig.lock.peer(2), nullptr);
    ASSERT_NE(rig.lock.gonePlayer(2), nullptr);
    EXPECT_EQ(rig.lock.gonePlayer(2)->lastTurn, 3);
    rig.receive(test::lockstepActionsRecord(2, -1, 5, 5, 0, {test::lockstepAction(4, 2, 9)}), 2);
    EXPECT_EQ(rig.lock.gonePlayer(2)->lastTurn, 3);
}

// Once a player is gone every actions record goes after the gone record;
// one gone before it sent anything has its leave in turn 0.
TEST(LockstepGone, TheGoneRecordGoesRightBeforeEveryActionsRecord) {
    LockstepRig rig(1, {2, 3});
    rig.openTo(2);
    rig.net.announceLeft(3);
    const LockstepGone* gone = rig.lock.gonePlayer(3);
    ASSERT_NE(gone, nullptr);
    EXPECT_TRUE(gone->agreed);
    EXPECT_EQ(gone->lastTurn, -1);
    rig.lock.sendActions(ILockstep::LOCKSTEP_ACTIONS, true);
    const Bytes sent = rig.net.take();
    ASSERT_EQ(sent.size(), 20u + 4u + 28u);
    EXPECT_EQ(wireInts(sent, 0, 6), (std::vector<int32_t>{6799, 1, 1, 3, -1, 6795}));
    rig.receive(test::lockstepActionsRecord(2, -1, 1, 1, 0), 2);
    ASSERT_TRUE(rig.lock.doActions());
    ASSERT_EQ(rig.controller.executed.size(), 1u);
    EXPECT_EQ(rig.controller.executed[0].playerNumber, 3);
    EXPECT_EQ(rig.controller.executed[0].actionId, Lockstep::LOCKSTEP_LEAVE);
}

// This device's leave: queued in the open turn whatever the lead, nothing
// queued after it, confirmed once every peer reported the turn confirmed.
TEST(LockstepPeers, LeavingQueuesTheLeaveAndWaitsForEveryPeersConfirmation) {
    LockstepRig rig(1, {2, 3});
    rig.openTo(9);
    EXPECT_FALSE(rig.lock.leaveConfirmed());
    const int turn = rig.lock.leaveMatch();
    EXPECT_EQ(turn, 9);
    EXPECT_EQ(rig.lock.leaveMatch(), 9);
    EXPECT_EQ(rig.lock.queueAction(5, ILockstep::QUEUE_FORCE), nullptr);
    rig.openTo(10);
    rig.receive(test::lockstepActionsRecord(2, -1, 9, 9, 0), 2);
    EXPECT_FALSE(rig.lock.leaveConfirmed());
    rig.receive(test::lockstepActionsRecord(3, -1, 9, 8, 0), 3);
    EXPECT_FALSE(rig.lock.leaveConfirmed()) << "player 3 has not confirmed turn 9";
    rig.receive(test::lockstepActionsRecord(3, -1, 9, 9, 0), 3);
    EXPECT_TRUE(rig.lock.leaveConfirmed());
    // A new match starts without it.
    rig.lock.resetLockstep();
    EXPECT_EQ(rig.lock.leaveTurn(), -1);
    EXPECT_NE(rig.lock.queueAction(5, 0), nullptr);
}

TEST(LockstepPeers, ForgedMalformedAndChainedRecords) {
    LockstepRig rig(1, {2, 3});
    rig.controller.chat("mine");
    rig.net.take();
    struct Case {
        const char* name;
        Bytes message;
        LockstepDrop reason;
    };
    Bytes ackFor3, chatFor3, negative, pastEnd, cut, shortKind = {0x8B, 0x1A, 0x00};
    test::lockstepAck(ackFor3, 3, 2, 1);
    test::lockstepReliable(chatFor3, 6798, 3, 9, "forged");
    test::lockstepReliable(negative, 6798, 2, 9, "body", -1);
    test::lockstepReliable(pastEnd, 6798, 2, 9, "body", 5);
    cut = test::lockstepActionsRecord(2, -1, 3, 3, 0, {test::lockstepAction(1, 2, 1), test::lockstepAction(2, 2, 1)});
    cut.pop_back();
    // Gone records that refuse the actions record after them.
    const Bytes actions = test::lockstepActionsRecord(2, -1, 3, 3, 0);
    Bytes goneNegative, goneTooMany, goneCut, goneFor3;
    test::lockstepGone(goneNegative, 2, {}, -1);
    test::lockstepGone(goneTooMany, 2, {{3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}, {11, 1}});
    test::lockstepGone(goneCut, 2, {{3, 1}}, 2);
    test::lockstepGone(goneFor3, 3, {{3, 1}});
    for (Bytes* b : {&goneNegative, &goneTooMany}) b->insert(b->end(), actions.begin(), actions.end());
    const Case cases[] = {
        {"ack claiming player 3", ackFor3, LockstepDrop::ClaimsAnotherSender},
        {"chat claiming player 3", chatFor3, LockstepDrop::ClaimsAnotherSender},
        {"reliable length -1", negative, LockstepDrop::ReliableLengthOutOfRange},
        {"reliable length past the end", pastEnd, LockstepDrop::ReliableLengthOutOfRange},
        {"block cut by one byte", cut, LockstepDrop::BlockPastData},
        {"three bytes", shortKind, LockstepDrop::ShortRecord},
        {"gone count -1", goneNegative, LockstepDrop::GoneListOutOfRange},
        {"gone count 9", goneTooMany, LockstepDrop::GoneListOutOfRange},
        {"gone count past the end", goneCut, LockstepDrop::GoneListOutOfRange},
        {"gone record claiming player 3", goneFor3, LockstepDrop::ClaimsAnotherSender},
    };
    rig.openTo(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t before = rig.lock.droppedCount(c.reason);
        rig.receive(c.message, 2);
        EXPECT_EQ(rig.lock.droppedCount(c.reason), before + 1);
        EXPECT_TRUE(rig.controller.received.empty());
        EXPECT_TRUE(rig.net.message().empty()) << "nothing acknowledged";
        ASSERT_NE(rig.lock.peer(2), nullptr);
        EXPECT_EQ(rig.lock.peer(2)->lastTurn, -1);
        ASSERT_NE(rig.lock.peer(3), nullptr);
        EXPECT_EQ(rig.lock.peer(3)->lastAckedSequence, -1);
    }
    // 3,000 chained reliable records: each delivered and acknowledged, read in a loop.
    Bytes chain;
    for (int s = 1; s <= 3000; ++s) test::lockstepReliable(chain, 6798, 2, s, "c");
    rig.receive(chain, 2);
    EXPECT_EQ(rig.controller.received.size(), 3000u);
    EXPECT_EQ(rig.net.message().size(), 3000u * 16u);
    EXPECT_EQ(rig.lock.peer(2)->lastDeliveredSequence, 3000);
}

// The report's transport: what the lockstep asks of the networking service.
struct ReportRecorder : INetworking {
    std::string address = "http://keld.test/downloads/sync_error/sync_error.php";
    std::vector<std::pair<std::string, Parameters>> requests;
    NetworkingRequest* sendRequest(const std::string& url, const Parameters& params) override {
        requests.emplace_back(url, params);
        return nullptr;
    }
    std::string syncErrorReportUrl() const override { return address; }
};

TEST(LockstepReport, TheSyncErrorReportBySettingTurnAndAddress) {
    struct Case {
        const char* name;
        bool logging;
        int turn;
        bool address;
        bool sent;
    };
    Device device;
    device.setModel(7);
    device.osVersion = "12.1";
    device.appName = "Skarnveld";
    device.appVersion = "1.2";
    Device* const previousDevice = Device::instance();
    Device::setInstance(&device);
    const int32_t previousSeed = getRandomSeed();
    for (const Case c : {Case{"logging off", false, 300, true, false}, Case{"turn 299", true, 299, true, false},
                         Case{"turn 300", true, 300, true, true}, Case{"no address", true, 300, false, false}}) {
        SCOPED_TRACE(c.name);
        auto* recorder = new ReportRecorder();
        if (!c.address) recorder->address.clear();
        INetworking::setInstance(recorder);
        seedRandom(4321);
        {
            LockstepRig rig;
            rig.lock.lockstepLogEnabled = c.logging;
            rig.lock.lockstepMatchInfo = "arena 3";
            rig.runTurns(c.turn + 1);
            rig.lock.log("before the mismatch");
            EXPECT_EQ(rig.lock.logLineCount(), c.logging ? 1u : 0u);
            const int32_t wrong = rig.lock.checksumHistory().back() + 1;
            rig.receive(test::lockstepActionsRecord(2, c.turn, rig.lock.currentTurn(), 0, wrong), 2);
            rig.lock.log("after the mismatch");
            rig.runTurns(12);
            EXPECT_EQ(rig.net.ends, (std::vector<int>{Lockstep::REASON_DESYNC}));
            EXPECT_EQ(rig.lock.logLineCount(), 0u) << "emptied by the report";
        }
        ASSERT_EQ(recorder->requests.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            const auto& [url, params] = recorder->requests[0];
            EXPECT_EQ(url, recorder->address);
            EXPECT_EQ(params.at("game"), "Skarnveld");
            EXPECT_EQ(params.at("version"), "1.2");
            EXPECT_EQ(params.at("id"), "4321");
            const std::string& log = params.at("log");
            EXPECT_EQ(log.rfind("Device 7, OS version 12.1, Player 1 - Skarnveld v1.2\n\narena 3\n\nbefore the mismatch\n", 0),
                      0u)
                << log;
            EXPECT_EQ(log.find("after the mismatch"), std::string::npos);
        }
        INetworking::resetInstance();
    }
    seedRandom(previousSeed);
    Device::setInstance(previousDevice);
}

TEST(LockstepReport, LinesAreCutAndBoundedAndKeptOnlyInAMatch) {
    LockstepRig rig;
    rig.lock.lockstepLogEnabled = true;
    rig.lock.logf("%s", std::string(3000, 'x').c_str());
    ASSERT_EQ(rig.lock.logLineCount(), 1u);
    EXPECT_EQ(rig.lock.logLine(0).size(), 2047u);
    rig.lock.lockstepLogLimit = 3;
    for (int i = 0; i < 5; ++i) rig.lock.logf("line %d", i);
    ASSERT_EQ(rig.lock.logLineCount(), 3u);
    EXPECT_EQ(rig.lock.logLine(0), "line 2");
    EXPECT_EQ(rig.lock.logLine(2), "line 4");
    rig.net.inMatch = false;
    rig.lock.logf("outside");
    EXPECT_EQ(rig.lock.logLine(2), "line 4");
    rig.net.inMatch = true;
    rig.lock.lockstepLogLimit = 0;
    rig.lock.logf("limit 0");
    rig.lock.lockstepLogLimit = 1;
    rig.lock.resendPendingMessage();
    ASSERT_EQ(rig.lock.logLineCount(), 1u) << "the re-send tick trims to the limit";
    EXPECT_EQ(rig.lock.logLine(0), "line 4");
}

}  // namespace
}  // namespace keld
