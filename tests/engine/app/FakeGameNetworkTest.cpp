// The fake game network with the matched half of the lockstep: match events
// through update(), scripted peers, two fakes over a socket pair, refused
// malformed records and the sync error.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/object/Reference.h"
#include "support/FakeGameNetwork.h"
#include "support/ServiceDoubles.h"

namespace keld {
namespace {

using test::FakeGameNetwork;
using test::FakePeerScript;

// Hands received records to the fake's lockstep, as the application does,
// and keeps every event's type (with the reason of an end).
struct FakeNetForwarder : ReferenceObject {
    FakeGameNetwork* net = nullptr;
    std::vector<std::string> seen;
    void onEvent(Event* e) {
        auto* data = static_cast<DataEvent*>(e);
        if (e->type == IGameNetwork::GAME_NETWORK_DATA_RECEIVED) {
            net->receiveActions(*data);
            return;
        }
        std::string line = std::to_string(e->type);
        if (e->type == IGameNetwork::GAME_NETWORK_MATCH_ENDED) line += " " + std::to_string(data->getInt("reason"));
        if (e->type == IGameNetwork::GAME_NETWORK_PLAYER_LEFT) line += " " + data->getString("name");
        seen.push_back(line);
    }
    void listen(FakeGameNetwork* network) {
        net = network;
        network->addEventListenerForAll(SpecificFunctor(this, &FakeNetForwarder::onEvent));
    }
};

// Adds each executed action's id times its player to the checksum, so a
// missing or reordered action shows in the checksums.
struct FakeNetSummingController : ILockstepController {
    ILockstep* turns = nullptr;
    std::vector<std::string> executed;
    void executeAction(const LockstepAction& a) override {
        executed.push_back(std::to_string(a.turn) + ":" + std::to_string(a.playerNumber) + ":" +
                           std::to_string(a.actionId));
        turns->addSyncChecksum(a.actionId * a.playerNumber);
    }
};

// The turn loop's use of the lockstep, one turn a frame: drain when not
// ready, close the turn by the match rules, send, execute or tick, trim.
struct FakeNetTurnDriver {
    FakeGameNetwork* net;
    FakeNetForwarder forwarder;
    FakeNetSummingController controller;
    uint32_t frame = 0;
    int turnsRun = 0;

    explicit FakeNetTurnDriver(FakeGameNetwork* network) : net(network) {
        forwarder.listen(net);
        controller.turns = net;
        net->setLockstepApplication(&controller);
    }
    // useClock: scripted peers read the engine's frame counter.
    bool step(bool useClock = true) {
        if (useClock) countFrame();
        ++frame;
        bool ready = net->isTurnReady();
        if (!ready) {
            net->update();
            ready = net->isTurnReady();
        }
        if (!ready) net->update();
        if (net->isInMatch()) {
            const int current = net->currentTurn();
            const bool hold = (current >= 1 && net->confirmedTurn() < 0) ||
                              (current >= 1 && current - net->turnDelay() > net->pendingTurn() && frame % 3 == 0);
            if (!hold) net->advanceTurn();
            net->sendActions(ILockstep::LOCKSTEP_ACTIONS, true);
        } else if (net->pendingTurn() == net->currentTurn() || frame % 3 == 0) {
            net->advanceTurn();
        }
        if (ready) {
            net->addSyncChecksum(1);
            EXPECT_TRUE(net->doActions());
            ++turnsRun;
        } else {
            net->tick();
        }
        net->trimConfirmedTurns();
        return ready;
    }
    void run(int frames, bool useClock = true) {
        for (int i = 0; i < frames; ++i) step(useClock);
    }
};

class FakeGameNetworkTest : public ::testing::Test {
protected:
    void SetUp() override { resetFrameClock(); }
    void TearDown() override {
        IGameNetwork::resetInstance();
        resetFrameClock();
    }
    // A local player 1 with one scripted peer, 2 "Bo", in a begun match.
    FakeGameNetwork* scriptedMatch(FakePeerScript script, int localNumber = 1) {
        auto* net = FakeGameNetwork::install(new FakeGameNetwork(localNumber));
        net->addScriptedPeer(localNumber == 1 ? 2 : 1, "Bo", std::move(script));
        net->queueMatchBegin(1234);
        net->update();
        return net;
    }
};

TEST_F(FakeGameNetworkTest, MatchEventsArriveThroughUpdate) {
    ILockstep* fallback = &lockstep();
    test::RecordingLockstepController controller;
    fallback->setLockstepApplication(&controller);
    auto* net = FakeGameNetwork::install(new FakeGameNetwork(1));
    EXPECT_EQ(&lockstep(), static_cast<ILockstep*>(net));
    EXPECT_EQ(net->lockstepApplication(), &controller) << "the application's controller stays bound";
    fallback->setLockstepApplication(nullptr);
    net->addScriptedPeer(2, "Bo", FakePeerScript::silent());
    net->addScriptedPeer(3, "Cy", FakePeerScript::silent());
    FakeNetForwarder events;
    events.listen(net);
    net->queueMatchBegin(1234);
    EXPECT_FALSE(net->isInMatch()) << "nothing before update";
    seedRandom(5);
    randomInt(0, 9);
    net->update();
    EXPECT_TRUE(net->isInMatch());
    EXPECT_EQ(getRandomSeed(), 1234);
    EXPECT_EQ(syncRandomDrawCount(), 0);
    EXPECT_EQ(net->peerLastTurn(2), -1) << "a peer for each remote player";
    EXPECT_EQ(net->peerLastTurn(3), -1);
    net->queuePlayerLeft(3);
    net->update();
    EXPECT_EQ(net->remotePlayers().size(), 1u);
    EXPECT_EQ(net->peerLastTurn(3), -2) << "gone from the lockstep";
    net->queueMatchEnd(50);
    net->update();
    EXPECT_FALSE(net->isInMatch());
    net->endMatch(7);
    EXPECT_EQ(events.seen, (std::vector<std::string>{"288", "289", "293 Cy", "291 50", "301"}));
    EXPECT_EQ(net->endMatchReasons(), std::vector<int>{7});
    EXPECT_EQ(net->updateCalls(), 3);
    IGameNetwork::resetInstance();
    EXPECT_EQ(&lockstep(), fallback) << "the lockstep is the default again, never a deleted fake";
    EXPECT_FALSE(lockstep().isLogging());
}

TEST_F(FakeGameNetworkTest, ScriptedPeersHoldOrReleaseTheTurns) {
    struct Row {
        const char* name;
        FakePeerScript script;
        int frames;
        int minPending;
        int maxPending;
        int peerLastTurn;  // −2: not checked
        bool lagging;
    };
    const Row rows[] = {
        {"on time", FakePeerScript::onTime(), 50, 48, 49, 48, false},
        {"silent", FakePeerScript::silent(), 50, 0, 0, -1, false},
        {"stalls after 5", FakePeerScript::stallAfter(5), 50, 6, 6, 5, false},
        {"resumes at frame 40", FakePeerScript::stallAfter(5, 40), 80, 44, 47, -2, false},
        {"six ahead", FakePeerScript::ahead(6), 20, 18, 20, -2, true},
        {"turn 0 at frame 5, 3 at frame 9", FakePeerScript::deliverTurnsAt({{0, 5}, {3, 9}}), 20, 4, 4, 3, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        resetFrameClock();
        FakeGameNetwork* net = scriptedMatch(row.script);
        FakeNetTurnDriver driver(net);
        driver.run(row.frames);
        EXPECT_GE(net->pendingTurn(), row.minPending);
        EXPECT_LE(net->pendingTurn(), row.maxPending);
        if (row.peerLastTurn != -2) EXPECT_EQ(net->peerLastTurn(2), row.peerLastTurn);
        net->update();  // the peers' latest report, as the next frame would read it
        EXPECT_EQ(net->isLaggingBehind(), row.lagging);
        EXPECT_LE(net->currentTurn() - net->pendingTurn(), net->maxTurnsAhead() + 1);
        EXPECT_FALSE(net->hasSyncError());
        EXPECT_TRUE(net->endMatchReasons().empty());
        IGameNetwork::resetInstance();
    }
}

TEST_F(FakeGameNetworkTest, ScheduledTurnsBecomeReadyAtTheirFrame) {
    FakeGameNetwork* net = scriptedMatch(FakePeerScript::deliverTurnsAt({{0, 5}, {3, 9}}));
    FakeNetTurnDriver driver(net);
    std::vector<int> readyFrames;
    for (int f = 1; f <= 12; ++f) {
        if (driver.step()) readyFrames.push_back(f);
    }
    // Turn 0 at frame 5; turns 1..3 once delivered at frame 9, one a frame.
    EXPECT_EQ(readyFrames, (std::vector<int>{5, 9, 10, 11}));
}

TEST_F(FakeGameNetworkTest, APeersActionsRunInPlayerOrderWithTheLocalOnes) {
    // The local player is 2; the peer, 1, acts in turn 3 as the local player does.
    FakeGameNetwork* net = scriptedMatch(FakePeerScript::onTime().withAction(3, 40).withAction(3, 41), 2);
    FakeNetTurnDriver driver(net);
    while (net->currentTurn() < 3) driver.step();
    ASSERT_NE(net->queueAction(50, 0), nullptr);
    driver.run(10);
    EXPECT_EQ(driver.controller.executed, (std::vector<std::string>{"3:1:40", "3:1:41", "3:2:50"}));
}

TEST_F(FakeGameNetworkTest, AWrongChecksumIsASyncErrorFromTurnTenAndEndsTheMatch) {
    struct Row {
        int wrongFrom;
        int errorTurn;
        bool syncError;
        int reason;
    };
    const Row rows[] = {{12, 12, true, FakeGameNetwork::REASON_DESYNC},
                        {10, 10, true, FakeGameNetwork::REASON_DESYNC},
                        {9, 9, false, FakeGameNetwork::REASON_DESYNC_EARLY},
                        {5, 5, false, FakeGameNetwork::REASON_DESYNC_EARLY}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.wrongFrom);
        resetFrameClock();
        FakeGameNetwork* net = scriptedMatch(FakePeerScript::onTime().withWrongChecksumFrom(row.wrongFrom));
        FakeNetTurnDriver driver(net);
        while (net->isInMatch() && driver.frame < 100) driver.step();
        EXPECT_EQ(net->syncErrorTurn(), row.errorTurn);
        EXPECT_EQ(net->hasSyncError(), row.syncError);
        EXPECT_EQ(net->endMatchReasons(), std::vector<int>{row.reason});
        // Ended once every device was ten turns past the bad one.
        EXPECT_GT(net->confirmedTurn(), row.errorTurn + FakeGameNetwork::kSyncConfirmMargin);
        EXPECT_LT(net->confirmedTurn(), row.errorTurn + FakeGameNetwork::kSyncConfirmMargin + 4);
        IGameNetwork::resetInstance();
    }
}

// Two fakes over a socket pair, each with its own driver; the second one can
// add one extra checksum value at a turn.
struct FakeNetPair {
    FakeGameNetwork a{1};
    FakeGameNetwork b{2};
    std::unique_ptr<FakeNetTurnDriver> da;
    std::unique_ptr<FakeNetTurnDriver> db;

    FakeNetPair() {
        int fds[2];
        EXPECT_TRUE(FakeGameNetwork::openSocketPair(fds));
        a.addSocketPeer(2, "Bo", fds[0]);
        b.addSocketPeer(1, "Al", fds[1]);
        da = std::make_unique<FakeNetTurnDriver>(&a);
        db = std::make_unique<FakeNetTurnDriver>(&b);
        for (FakeGameNetwork* n : {&a, &b}) n->queueMatchBegin(1234);
        a.update();
        b.update();
    }
    void run(int turns, int extraChecksumTurn = -1) {
        for (int guard = 0; guard < turns * 4 && (a.pendingTurn() < turns || b.pendingTurn() < turns); ++guard) {
            for (FakeNetTurnDriver* d : {da.get(), db.get()}) {
                // Each side queues an action every seventh turn.
                if (d->net->currentTurn() % 7 == 0 && d->net->isInMatch()) d->net->queueAction(d->net->currentTurn() % 100, 0);
                if (d == db.get() && b.pendingTurn() == extraChecksumTurn) b.addSyncChecksum(1);
                d->step(false);
            }
        }
    }
};

TEST_F(FakeGameNetworkTest, TwoFakesOverASocketPairStayInStep) {
    FakeNetPair pair;
    pair.run(200);
    ASSERT_GE(pair.a.turnChecksums().size(), 200u);
    ASSERT_GE(pair.b.turnChecksums().size(), 200u);
    const std::vector<int32_t> a(pair.a.turnChecksums().begin(), pair.a.turnChecksums().begin() + 200);
    const std::vector<int32_t> b(pair.b.turnChecksums().begin(), pair.b.turnChecksums().begin() + 200);
    EXPECT_EQ(a, b);
    ASSERT_GT(pair.da->controller.executed.size(), 40u) << "both players' actions ran";
    ASSERT_GT(pair.db->controller.executed.size(), 40u);
    EXPECT_EQ(std::vector<std::string>(pair.da->controller.executed.begin(), pair.da->controller.executed.begin() + 40),
              std::vector<std::string>(pair.db->controller.executed.begin(), pair.db->controller.executed.begin() + 40));
    EXPECT_FALSE(pair.a.hasSyncError());
    EXPECT_FALSE(pair.b.hasSyncError());
    EXPECT_EQ(pair.a.refusedRecords() + pair.b.refusedRecords(), 0);
    EXPECT_GT(pair.a.sentMessages(), 0);
}

TEST_F(FakeGameNetworkTest, OneExtraChecksumOnOneSideIsASyncErrorOnBoth) {
    FakeNetPair pair;
    pair.a.setEndMatchOnSyncError(false);
    pair.b.setEndMatchOnSyncError(false);
    pair.run(100, 50);
    EXPECT_EQ(pair.a.syncErrorTurn(), 50);
    EXPECT_EQ(pair.b.syncErrorTurn(), 50);
    EXPECT_TRUE(pair.a.hasSyncError());
    EXPECT_TRUE(pair.a.isInMatch()) << "kept running when asked";
    ASSERT_GE(pair.a.turnChecksums().size(), 100u);
    ASSERT_GE(pair.b.turnChecksums().size(), 100u);
    for (size_t t = 0; t < 100; ++t) {
        EXPECT_EQ(pair.a.turnChecksums()[t] == pair.b.turnChecksums()[t], t < 50) << t;
    }
}

TEST_F(FakeGameNetworkTest, MalformedRecordsAreRefusedAndNeverReadPast) {
    int fds[2];
    ASSERT_TRUE(FakeGameNetwork::openSocketPair(fds));
    auto* net = FakeGameNetwork::install(new FakeGameNetwork(1));
    net->addSocketPeer(2, "Bo", fds[0]);
    net->addScriptedPeer(3, "Cy", FakePeerScript::silent());
    FakeNetForwarder forwarder;
    forwarder.listen(net);
    net->queueMatchBegin(1);
    net->update();
    for (int i = 0; i < 6; ++i) net->advanceTurn();

    LockstepAction action;
    action.turn = 2;
    action.playerNumber = 2;
    action.actionId = 9;
    std::vector<uint8_t> valid;
    FakeGameNetwork::writeRecord(valid, 2, 1, 3, 3, 0, {action});
    auto withCount = [&](int32_t count) {
        std::vector<uint8_t> m = valid;
        std::memcpy(m.data() + 8, &count, 4);
        return m;
    };
    // Player 3's turns, but over player 2's socket.
    std::vector<uint8_t> fromAnother;
    FakeGameNetwork::writeRecord(fromAnother, 3, 1, 3, 3, 0, {});
    const std::vector<std::vector<uint8_t>> refused = {
        {0x8b, 0x1a},                                              // shorter than a kind
        {0xd2, 0x04, 0, 0, 1, 2, 3, 4},                            // an unknown kind
        withCount(5),                                              // more actions than bytes
        withCount(-1),                                             // a negative count
        std::vector<uint8_t>(valid.begin(), valid.begin() + 20),   // a cut header
        std::vector<uint8_t>(FakeGameNetwork::kMessageLimit + 8, 0),  // too long to read
    };
    for (const auto& m : refused) ASSERT_EQ(send(fds[1], m.data(), m.size(), 0), static_cast<ssize_t>(m.size()));
    // Well formed, but another player's block: skipped without a count.
    ASSERT_GT(send(fds[1], fromAnother.data(), fromAnother.size(), 0), 0);
    net->update();
    EXPECT_EQ(net->refusedRecords(), static_cast<int>(refused.size()));
    EXPECT_EQ(net->peerLastTurn(2), -1) << "nothing taken";
    EXPECT_EQ(net->peerLastTurn(3), -1) << "a player's turns come only from that player";

    DataEvent empty(IGameNetwork::GAME_NETWORK_DATA_RECEIVED);
    empty.setInt("dataSize", 100);  // no data pointer
    net->receiveActions(empty);
    EXPECT_EQ(net->refusedRecords(), static_cast<int>(refused.size()) + 1);

    ASSERT_GT(send(fds[1], valid.data(), valid.size(), 0), 0);
    net->update();
    EXPECT_EQ(net->peerLastTurn(2), 3) << "a good record after bad ones is read";
    EXPECT_EQ(net->peerConfirmedTurn(2), 3);
    EXPECT_EQ(net->peerExecutedTurn(2), 1);

    close(fds[1]);
    net->update();  // the socket closed: the player leaves
    net->update();
    EXPECT_EQ(forwarder.seen.back(), "293 Bo");
    EXPECT_EQ(net->remotePlayers().size(), 1u);
}

TEST_F(FakeGameNetworkTest, OutsideAMatchNothingIsSentAndEveryTurnRuns) {
    auto* net = FakeGameNetwork::install(new FakeGameNetwork(1));
    net->addScriptedPeer(2, "Bo", FakePeerScript::silent());
    FakeNetTurnDriver driver(net);
    driver.run(10);
    EXPECT_EQ(driver.turnsRun, 10);
    EXPECT_EQ(net->currentTurn(), 10);
    EXPECT_EQ(net->sentMessages(), 0);
    EXPECT_EQ(net->updateCalls(), 0);
}

}  // namespace
}  // namespace keld

namespace keld {
namespace {

// The local actions of a turn go out with every record until the peer
// reports it confirmed; then the turn is freed.
TEST_F(FakeGameNetworkTest, LocalActionsRepeatUntilThePeerConfirmsTheirTurn) {
    auto* net = FakeGameNetwork::install(new FakeGameNetwork(1));
    net->addScriptedPeer(2, "Bo", FakePeerScript::silent());
    test::RecordingLockstepController controller;
    net->queueMatchBegin(1);
    net->update();
    net->setLockstepApplication(&controller);
    net->advanceTurn();
    ASSERT_NE(net->queueAction(7, 0), nullptr);  // turn 1
    for (int i = 0; i < 5; ++i) net->advanceTurn();
    auto deliver = [&](int confirmed) {
        std::vector<uint8_t> record;
        FakeGameNetwork::writeRecord(record, 2, 4, 5, confirmed, 0, {});
        DataEvent received(IGameNetwork::GAME_NETWORK_DATA_RECEIVED);
        received.setPointer("data", record.data());
        received.setInt("dataSize", static_cast<int32_t>(record.size()));
        received.setInt("playerNumber", 2);
        net->receiveActions(received);
    };
    auto sentActions = [&] {
        net->sendActions(ILockstep::LOCKSTEP_ACTIONS, true);
        int32_t count = 0;
        std::memcpy(&count, net->lastSentMessage().data() + 8, 4);
        return count;
    };
    deliver(0);
    for (int t = 0; t < 5; ++t) ASSERT_TRUE(net->doActions());
    net->trimConfirmedTurns();
    EXPECT_EQ(sentActions(), 1) << "the peer has not confirmed turn 1";
    deliver(1);
    net->trimConfirmedTurns();
    EXPECT_EQ(sentActions(), 0);
    EXPECT_EQ(controller.calls, std::vector<std::string>{"action 7 player 1 turn 1"});
}

TEST_F(FakeGameNetworkTest, FollowingTheFrameEventsUpdatesAndTicksUntilDeleted) {
    // The bus as it was before the fake (the default game network listens too).
    const bool listenedBefore = GlobalEvents::hasEventListener(GlobalEvents::UPDATE_END);
    auto* net = FakeGameNetwork::install(new FakeGameNetwork(1));
    GlobalEvents::dispatchEvent(GlobalEvents::UPDATE);
    net->followFrameEvents(true);
    net->followFrameEvents(true);  // once is enough
    GlobalEvents::dispatchEvent(GlobalEvents::UPDATE);
    GlobalEvents::dispatchEvent(GlobalEvents::UPDATE_END);
    EXPECT_EQ(net->updateCalls(), 1);
    EXPECT_EQ(net->tickCalls(), 1);
    net->followFrameEvents(false);
    GlobalEvents::dispatchEvent(GlobalEvents::UPDATE);
    EXPECT_EQ(net->updateCalls(), 1);
    net->followFrameEvents(true);
    IGameNetwork::resetInstance();
    EXPECT_EQ(GlobalEvents::hasEventListener(GlobalEvents::UPDATE_END), listenedBefore) << "the deleted fake left the bus";
}

}  // namespace
}  // namespace keld
