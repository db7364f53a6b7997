// A player who quits a match from the pause window: the leave goes into the
// turns and the turn loop runs on until the other device holds it, and only
// then does the match end and the menu state follow; a peer that never
// confirms it lets the player go after the connection buffer's time; without
// a match both happen at once. The match is the real lockstep on a probe
// network whose other player the test plays, a record a frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/network/Lockstep.h"
#include "framework/app/GameApplication.h"
#include "framework/screens/pause/GamePauseWindow.h"
#include "support/LockstepProbe.h"
#include "support/LogCapture.h"
#include "tests/framework/app/GameAppTestSupport.h"

namespace keld {
namespace {

class GameQuitMatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::resetGameAppState();
        setFrameRate(30.0f);
        net = new test::LockstepProbeNetwork(1, {2});
        IGameNetwork::setInstance(net);
        lock = std::make_unique<Lockstep>(net);
        setLockstep(lock.get());
        app = new test::HeadlessGameApplication();
        ASSERT_TRUE(app->setState(GameApplication::BATTLE_STATE));
    }
    void TearDown() override {
        test::resetGameAppState();
        lock.reset();
    }
    // One frame, after the other player's record: it holds this device's
    // actions through `confirmed` at most and its own through the open turn.
    void frame(int confirmed) {
        const int closed = lock->currentTurn() - 1;
        const std::vector<uint8_t> m =
            test::lockstepActionsRecord(2, -1, lock->currentTurn(), std::min(closed, confirmed), 0);
        lock->receiveRecords(m.data(), static_cast<int32_t>(m.size()), 2);
        app->runFrame();
        net->clearMessage();
    }
    // Its yes to "Are you sure you want to quit?" (no bundle here: the
    // window's look falls back to its defaults, and says so in the log).
    void quitFromThePauseWindow() {
        test::LogCapture quiet;
        GamePauseWindow pause;
        pause.onQuitConfirmed(nullptr);
    }

    test::LockstepProbeNetwork* net = nullptr;
    std::unique_ptr<Lockstep> lock;
    GameApplication* app = nullptr;
    test::RecordingGameScreens screens;
    test::GameScreensScope screensScope{&screens};
};

TEST_F(GameQuitMatchTest, TheMatchEndsOnceTheOtherDeviceHoldsTheLeave) {
    for (int f = 0; f < 8; ++f) frame(1000);
    quitFromThePauseWindow();
    const int leave = lock->leaveTurn();
    ASSERT_GE(leave, lock->pendingTurn()) << "the leave is a turn action";
    EXPECT_TRUE(app->isQuittingMatch());
    // A second yes while it waits changes nothing.
    quitFromThePauseWindow();
    EXPECT_EQ(lock->leaveTurn(), leave);
    const int ran = lock->pendingTurn();
    for (int f = 0; f < 20; ++f) frame(leave - 1);
    EXPECT_GT(lock->pendingTurn(), ran) << "the turns ran on";
    EXPECT_TRUE(net->ends.empty());
    EXPECT_EQ(app->getState(), GameApplication::BATTLE_STATE);
    EXPECT_EQ(lock->queueAction(5, ILockstep::QUEUE_FORCE), nullptr) << "nothing of this player after its leave";
    frame(leave);
    EXPECT_EQ(net->ends, (std::vector<int>{GamePauseWindow::kQuitMatchReason}));
    EXPECT_EQ(app->getState(), KeldApplication::DEFAULT_STATE);
    EXPECT_FALSE(app->isQuittingMatch());
}

TEST_F(GameQuitMatchTest, APeerThatNeverConfirmsTheLeaveLetsThePlayerGoAfterTheBuffersTime) {
    for (int f = 0; f < 8; ++f) frame(1000);
    const int stuck = lock->currentTurn() - 1;
    app->quitMatch(GamePauseWindow::kQuitMatchReason, KeldApplication::DEFAULT_STATE);
    ASSERT_GT(lock->leaveTurn(), stuck);
    // 299 frames at 30 a second: 9.97 s.
    for (int f = 0; f < 299; ++f) frame(stuck);
    EXPECT_TRUE(net->ends.empty());
    frame(stuck);
    EXPECT_EQ(net->ends, (std::vector<int>{GamePauseWindow::kQuitMatchReason}));
    EXPECT_EQ(app->getState(), KeldApplication::DEFAULT_STATE);
}

TEST_F(GameQuitMatchTest, WithoutAMatchTheQuitEndsAtOnce) {
    net->inMatch = false;
    quitFromThePauseWindow();
    EXPECT_EQ(net->ends, (std::vector<int>{GamePauseWindow::kQuitMatchReason}));
    EXPECT_EQ(app->getState(), KeldApplication::DEFAULT_STATE);
    EXPECT_EQ(lock->leaveTurn(), -1);
}

}  // namespace
}  // namespace keld
