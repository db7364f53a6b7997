// The lockstep turn loop of a headless GameApplication in the battle state,
// frames through runFrame: turns without a match, actions in their turn, the
// local turn's lead in a match, silent, stalling and resuming peers, catching
// up, windows opening mid-turn, the frame's closing events, focus loss and
// the global pause in a match; and the trace of a match's first frames.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "framework/app/GameApplication.h"
#include "support/FakeGameNetwork.h"
#include "support/ServiceDoubles.h"
#include "tests/framework/app/GameAppTestSupport.h"

namespace keld {
namespace {

using test::FakeGameNetwork;
using test::FakePeerScript;
using test::GameAppLayer;

// Global events 18 to 27 and deferred deletions, in order, as text.
struct TurnLoopEventLog : ReferenceObject {
    std::vector<std::string> lines;
    TurnLoopEventLog() {
        for (int id = GlobalEvents::FRAME; id <= GlobalEvents::DRAW_END; ++id) {
            GlobalEvents::addEventListener(id, SpecificFunctor(this, &TurnLoopEventLog::onEvent));
        }
    }
    ~TurnLoopEventLog() override {
        for (int id = GlobalEvents::FRAME; id <= GlobalEvents::DRAW_END; ++id) {
            GlobalEvents::removeEventListener(id, SpecificFunctor(this, &TurnLoopEventLog::onEvent));
        }
    }
    void onEvent(Event* e) { lines.push_back(std::to_string(e->type)); }
    int count(const std::string& what) const {
        int n = 0;
        for (const std::string& l : lines) n += l == what;
        return n;
    }
};

// An object whose deferred deletion writes into the log.
struct TurnLoopDoomed : Object {
    explicit TurnLoopDoomed(std::vector<std::string>& log) : log(log) {}
    ~TurnLoopDoomed() override { log.push_back("deleted"); }
    std::vector<std::string>& log;
};

class GameTurnLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::resetGameAppState();
        setFrameRate(30.0f);
        net = FakeGameNetwork::install(new FakeGameNetwork(1));
        app = new test::HeadlessGameApplication();
        lockstep().setLockstepApplication(&controller);
        battle.drawsThree = true;
    }
    void TearDown() override {
        test::resetGameAppState();
        setTopLayerInterface(nullptr);
    }
    void enterBattle() {
        ASSERT_TRUE(app->setState(GameApplication::BATTLE_STATE));
        app->set3DLayer(&battle);
    }
    // A two-player match with the peer as scripted, in the battle state.
    void startMatch(FakePeerScript script) {
        net->addScriptedPeer(2, "Bo", std::move(script));
        net->queueMatchBegin(1234);
        net->update();
        ASSERT_TRUE(net->isInMatch());
        ASSERT_EQ(app->getState(), GameApplication::BATTLE_STATE);
        app->set3DLayer(&battle);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) app->runFrame();
    }

    FakeGameNetwork* net = nullptr;
    GameApplication* app = nullptr;
    test::RecordingLockstepController controller;
    GameAppLayer battle{"battle"};
    test::RecordingTopLayer messages;
    test::TopLayerScope messageScope{&messages};
};

TEST_F(GameTurnLoopTest, WithoutAMatchEveryFrameRunsOneTurn) {
    enterBattle();
    for (int f = 1; f <= 10; ++f) {
        app->runFrame();
        EXPECT_EQ(battle.updates, f);
        EXPECT_EQ(lockstep().currentTurn(), f);
        EXPECT_EQ(lockstep().pendingTurn(), f);
        EXPECT_FALSE(lockstepWaiting);
    }
    EXPECT_EQ(frameCounter(), 10u);
    EXPECT_EQ(net->sentMessages(), 0);
    EXPECT_EQ(app->connectionBuffer, 10.0f);
    // Turns add nothing to the state time.
    EXPECT_EQ(app->stateTime(), 0.0);
}

TEST_F(GameTurnLoopTest, AnActionQueuedInATurnRunsAtTheEndOfThatTurn) {
    enterBattle();
    battle.onUpdate = [](GameAppLayer& layer) {
        if (layer.updates == 3) lockstep().queueAction(7, 0, 1.0f);
    };
    frames(3);
    ASSERT_EQ(controller.calls, (std::vector<std::string>{"action 7 player 1 turn 2"}));
    EXPECT_EQ(battle.updates, 3);
}

TEST_F(GameTurnLoopTest, InAMatchTheLocalTurnLeadsByTheDelayThenHoldsEveryThirdFrame) {
    // The peer completes a turn every second frame, so the local turn runs
    // ahead of the executed one; extraTurnDelay is kept at 0.
    std::vector<std::pair<int, uint32_t>> slow;
    for (int t = 0; t < 40; ++t) slow.push_back({t, uint32_t(2 * t + 2)});
    startMatch(FakePeerScript::deliverTurnsAt(slow));
    std::vector<uint32_t> held;
    for (int f = 0; f < 40; ++f) {
        lockstep().setExtraTurnDelay(0.0f);
        const int before = lockstep().currentTurn();
        const int lead = before - lockstep().pendingTurn();
        app->runFrame();
        const bool advanced = lockstep().currentTurn() > before;
        if (!advanced) held.push_back(frameCounter());
        if (before >= 1 && lead <= 3) EXPECT_TRUE(advanced) << "frame " << frameCounter() << " lead " << lead;
    }
    ASSERT_FALSE(held.empty());
    for (uint32_t frame : held) EXPECT_EQ(frame % 3, 0u) << frame;
    EXPECT_GE(battle.updates, 15);
}

TEST_F(GameTurnLoopTest, APeerSilentFromTheStartTimesTheMatchOutAfterTenSeconds) {
    startMatch(FakePeerScript::silent());
    frames(300);
    EXPECT_EQ(battle.updates, 0);
    EXPECT_EQ(lockstep().currentTurn(), 1);
    EXPECT_TRUE(lockstepWaiting);
    EXPECT_TRUE(net->endMatchReasons().empty()) << "299 waiting frames drain 9.97 s";
    frames(2);
    EXPECT_EQ(net->endMatchReasons(), (std::vector<int>{GameApplication::CONNECTION_TIMED_OUT}));
    EXPECT_EQ(messages.calls, (std::vector<std::string>{"message The connection timed out. -1 2.0"}));
    EXPECT_EQ(app->connectionBuffer, 10.0f);
}

TEST_F(GameTurnLoopTest, APeerStallingStopsTheBattleRaisesTheDelayAndTimesOut) {
    startMatch(FakePeerScript::stallAfter(5));
    frames(12);
    const int updates = battle.updates;
    EXPECT_EQ(lockstep().pendingTurn(), 6);
    std::vector<float> delays;
    for (int f = 0; f < 20; ++f) {
        app->runFrame();
        delays.push_back(lockstep().extraTurnDelay());
    }
    EXPECT_EQ(battle.updates, updates);
    EXPECT_TRUE(lockstepWaiting);
    EXPECT_EQ(delays[0] + 0.5f, delays[1]);
    EXPECT_EQ(delays.back(), 7.0f);
    frames(300);
    EXPECT_EQ(net->endMatchReasons(), (std::vector<int>{GameApplication::CONNECTION_TIMED_OUT}));
    EXPECT_EQ(messages.calls, (std::vector<std::string>{"message The connection timed out. -1 2.0"}));
}

TEST_F(GameTurnLoopTest, APeerResumingRefillsTheBufferAndLowersTheDelay) {
    // Stalls after turn 5 until frame 100 (3 s of waiting).
    startMatch(FakePeerScript::stallAfter(5, 100));
    frames(99);
    const float drained = app->connectionBuffer;
    const float delay = lockstep().extraTurnDelay();
    EXPECT_LT(drained, 7.5f);
    EXPECT_EQ(delay, 7.0f);
    std::vector<float> buffers, delays;
    for (int f = 0; f < 80; ++f) {
        const int before = lockstep().pendingTurn();
        app->runFrame();
        if (lockstep().pendingTurn() > before) {
            buffers.push_back(app->connectionBuffer);
            delays.push_back(lockstep().extraTurnDelay());
        }
    }
    ASSERT_GE(buffers.size(), 40u);
    EXPECT_NEAR(buffers[0], drained + 3.0f / 30.0f, 1e-5f);
    EXPECT_NEAR(buffers[1], buffers[0] + 3.0f / 30.0f, 1e-5f);
    EXPECT_EQ(buffers.back(), 10.0f);
    EXPECT_NEAR(delays[0], 6.95f, 1e-5f);
    EXPECT_NEAR(delays[1], 6.90f, 1e-5f);
}

TEST_F(GameTurnLoopTest, ADeviceFarBehindRunsTwoTurnsAFrameNeverThree) {
    startMatch(FakePeerScript::ahead(8));
    // The peer's records arrive every turn, as a platform network's do.
    net->followFrameEvents(true);
    TurnLoopEventLog events;
    bool sawTwo = false;
    for (int f = 0; f < 40; ++f) {
        const int before = battle.updates;
        app->runFrame();
        const int turns = battle.updates - before;
        EXPECT_LE(turns, 2);
        sawTwo = sawTwo || turns == 2;
    }
    EXPECT_TRUE(sawTwo);
    const std::vector<std::string>& trace = lockstep().logLines();
    bool caughtUp = false;
    for (size_t i = 0; i + 1 < trace.size(); ++i) {
        if (trace[i] == ">> catching up, update 2") {
            caughtUp = true;
            EXPECT_EQ(trace[i + 1].rfind(">> start turn ", 0), 0u);
        }
    }
    EXPECT_TRUE(caughtUp);
    // The catch-up turn's draw events, then the frame's own.
    EXPECT_GT(events.count("26"), 40);
    EXPECT_EQ(events.count("26"), events.count("27"));
}

TEST_F(GameTurnLoopTest, AWindowOpeningMidTurnLeavesTheTurnOutsideAMatchOnly) {
    struct Row {
        bool match;
        std::vector<std::string> events;  // of the frame whose turn opened the window
        int nextUpdates;                  // layer updates in the next frame
    };
    const Row rows[] = {
        {false, {"19", "20", "21", "22", "23", "24", "25", "deleted", "26", "27"}, 0},
        {true, {"19", "20", "21", "22", "23", "24", "25", "deleted", "26", "27"}, 1},
    };
    for (const Row& row : rows) {
        TearDown();
        SetUp();
        GameAppLayer top{"top"};
        if (row.match) {
            startMatch(FakePeerScript::onTime());
            app->runFrame();  // turn 0 waits for the peer's first record
        } else {
            enterBattle();
        }
        app->setTopLayer(&top);
        TurnLoopEventLog events;
        static GameAppLayer* topOfRow = nullptr;
        static std::vector<std::string>* logOfRow = nullptr;
        topOfRow = &top;
        logOfRow = &events.lines;
        battle.onUpdate = [](GameAppLayer&) {
            topOfRow->blocking = true;
            (new TurnLoopDoomed(*logOfRow))->destroyLater();
        };
        const int pendingBefore = lockstep().pendingTurn();
        app->runFrame();
        EXPECT_EQ(events.lines, row.events) << row.match;
        EXPECT_EQ(lockstep().pendingTurn() - pendingBefore, row.match ? 1 : 0) << row.match;
        battle.onUpdate = nullptr;
        const int updates = battle.updates;
        app->runFrame();
        EXPECT_EQ(battle.updates - updates, row.nextUpdates) << row.match;
        EXPECT_EQ(app->isLockstepActive(), row.match);
        app->setTopLayer(nullptr);
    }
}

TEST_F(GameTurnLoopTest, LockstepFramesFireNoFrameEventAndCloseEachTurnBeforeItsDeletions) {
    startMatch(FakePeerScript::ahead(8));
    TurnLoopEventLog events;
    static std::vector<std::string>* logOfTest = nullptr;
    logOfTest = &events.lines;
    battle.onUpdate = [](GameAppLayer&) { (new TurnLoopDoomed(*logOfTest))->destroyLater(); };
    frames(30);
    const int turns = battle.updates;
    EXPECT_GT(turns, 30);
    EXPECT_EQ(events.count("18"), 0);
    EXPECT_EQ(events.count("24"), turns);
    EXPECT_EQ(events.count("25"), turns);
    for (size_t i = 0; i < events.lines.size(); ++i) {
        if (events.lines[i] == "deleted") {
            ASSERT_GE(i, 2u);
            EXPECT_EQ(events.lines[i - 2], "24");
            EXPECT_EQ(events.lines[i - 1], "25");
        }
    }
    // Waiting frames close nothing.
    net->setScript(2, FakePeerScript::silent());
    battle.onUpdate = nullptr;
    frames(20);
    events.lines.clear();
    frames(5);
    EXPECT_EQ(events.count("24"), 0);
    EXPECT_EQ(events.count("25"), 0);
    EXPECT_EQ(events.count("18"), 0);
}

TEST_F(GameTurnLoopTest, FocusLossOpensThePauseWindowOutsideAMatchOnly) {
    test::RecordingGameScreens screens;
    test::GameScreensScope scope(&screens);
    screens.pause = new test::GameAppWindow();
    enterBattle();
    app->onFocusLost();
    EXPECT_EQ(screens.pause->opens, (std::vector<std::string>{"open 1 -1"}));
    GameBehaviorRegistry::pauseAll();
    app->onFocusLost();
    GameBehaviorRegistry::resumeAll();
    EXPECT_EQ(screens.pause->opens.size(), 1u);

    screens.pause->opens.clear();
    net->addScriptedPeer(2, "Bo");
    net->queueMatchBegin(1234);
    net->update();
    ASSERT_TRUE(net->isInMatch());
    app->onFocusLost();
    EXPECT_TRUE(screens.pause->opens.empty());
    screens.pause->destroy();
}

TEST_F(GameTurnLoopTest, TheGlobalPauseDoesNothingInAMatch) {
    startMatch(FakePeerScript::onTime());
    frames(10);
    const int32_t count = GameBehaviorRegistry::updateCount();
    GameBehaviorRegistry::pauseAll();
    EXPECT_FALSE(GameBehaviorRegistry::isGlobalPaused());
    frames(10);
    EXPECT_EQ(GameBehaviorRegistry::updateCount(), count + 10);
}

// The trace of the first four frames of a two-player match whose peer is on
// time and queues an action in turn 1, the local player one in turn 2.
TEST_F(GameTurnLoopTest, TheTraceOfAMatchsFirstFramesIsTheGoldenOne) {
    startMatch(FakePeerScript::onTime().withAction(1, 9, 2.0f));
    battle.onUpdate = [](GameAppLayer& layer) {
        if (layer.updates == 2) lockstep().queueAction(5, 0, 1.0f);
    };
    frames(4);
    std::ifstream in(std::string(KELD_TEST_DATA_DIR) + "/framework/turn_trace.txt");
    ASSERT_TRUE(in) << "tests/data/framework/turn_trace.txt";
    std::vector<std::string> golden;
    for (std::string line; std::getline(in, line);) golden.push_back(line);
    EXPECT_EQ(lockstep().logLines(), golden);
}

}  // namespace
}  // namespace keld
