// Two processes in lockstep: this test binary runs one side of a scripted
// battle and spawns itself for the other, each a game network over one end of
// a socket pair with the lockstep on it, the match begun by the host-info
// exchange; both must compute the same checksum after every turn. A
// control adds one synchronised draw on one side at turn 500 and must split
// the checksums from there with a sync error. Within one process, the same
// battle twice gives the same checksums.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/network/Lockstep.h"
#include "framework/app/GameApplication.h"
#include "support/FakeGameNetwork.h"
#include "support/SocketPairGameNetwork.h"
#include "support/TwoProcessMatch.h"
#include "tests/framework/app/GameAppTestSupport.h"
#include "tests/framework/app/LockstepBattle.h"

namespace keld {
namespace {

using test::FakeGameNetwork;
using test::LockstepBattle;
using test::MatchResult;
using test::TwoProcessMatch;

// KELD_LOCKSTEP_MATCH_TURNS sets another length.
constexpr int kMatchTurns = 2000;
constexpr int kMatchSeed = 1234;
constexpr int kControlDrawTurn = 500;
// The control runs past the sync error's confirmation and stops here.
constexpr int kControlTurns = 600;
const char* const kPeerEnv = "KELD_LOCKSTEP_PEER";

// Keeps no trace lines: the default log drops its oldest line from the front
// of a vector, which thousands of turns under the sanitizers make slow; the
// trace is checked by the turn loop's own tests.
struct LockstepMatchNetwork : FakeGameNetwork {
    using FakeGameNetwork::FakeGameNetwork;
    bool isLogging() override { return false; }
};

// Executes the battle's actions.
struct LockstepMatchController : ILockstepController {
    LockstepBattle* battle = nullptr;
    void executeAction(const LockstepAction& a) override { battle->execute(a.actionId, a.playerNumber, a.params); }
};

int lockstepMatchTurns() {
    const char* setting = std::getenv("KELD_LOCKSTEP_MATCH_TURNS");
    const int turns = setting ? std::atoi(setting) : 0;
    return turns >= 700 ? turns : kMatchTurns;
}

void takeLockstepResult(MatchResult& result, LockstepBattle& battle, int turns) {
    result.finished = static_cast<int>(battle.checksums.size()) >= turns;
    result.checksums = battle.checksums;
    result.floats = battle.unitHp();
    result.numbers = battle.teamGold();
    result.syncError = lockstep().hasSyncError() ? 1 : 0;
    result.actions = battle.actionsExecuted;
}

// The battle's frames, bounded.
void runLockstepFrames(KeldApplication* app, LockstepBattle& battle, int socket, int turns, MatchResult& result) {
    result.stop = TwoProcessMatch::runFrames(
        *app, socket, turns, [&] { return static_cast<int>(battle.checksums.size()) >= turns; }, &result.frames);
}

// Both sides' turns and why each stopped, for a failure's message.
std::string howTheSidesEnded(const TwoProcessMatch::Sides& m) {
    return std::to_string(m.ours.checksums.size()) + " turns in " + std::to_string(m.ours.frames) + " frames here (stop " +
           std::to_string(m.ours.stop) + "), " + std::to_string(m.theirs.checksums.size()) + " in " +
           std::to_string(m.theirs.frames) + " there (stop " + std::to_string(m.theirs.stop) + ")";
}

// One side of a match over the socket: the lockstep on a socket-pair network.
MatchResult runLockstepSide(int localPlayer, int socket, int extraDrawTurn, int turns) {
    MatchResult result;
    test::resetGameAppState();
    setFrameRate(30.0f);
    auto* net = new test::SocketPairGameNetwork(socket, localPlayer == 1 ? "a" : "b", localPlayer == 1 ? "b" : "a",
                                                localPlayer == 1 ? "Ann" : "Bo");
    IGameNetwork::setInstance(net);
    {
        Lockstep turnsOfMatch;
        setLockstep(&turnsOfMatch);
        auto* app = new test::HeadlessGameApplication();
        if (TwoProcessMatch::startMatch(*app, *net, localPlayer)) {
            result.seed = getRandomSeed();
            LockstepBattle battle(result.seed);
            battle.localPlayer = localPlayer;
            battle.extraDrawTurn = extraDrawTurn;
            LockstepMatchController controller;
            controller.battle = &battle;
            lockstep().setLockstepApplication(&controller);
            app->set3DLayer(&battle);
            runLockstepFrames(app, battle, socket, turns, result);
            takeLockstepResult(result, battle, turns);
            app->set3DLayer(nullptr);
            lockstep().setLockstepApplication(nullptr);
        }
        test::resetGameAppState();
    }
    return result;
}

// The battle without a match.
MatchResult runLockstepAlone(int turns) {
    MatchResult result;
    test::resetGameAppState();
    setFrameRate(30.0f);
    FakeGameNetwork::install(new LockstepMatchNetwork(1));
    auto* app = new test::HeadlessGameApplication();
    app->setState(GameApplication::BATTLE_STATE);
    {
        LockstepBattle battle(kMatchSeed);
        LockstepMatchController controller;
        controller.battle = &battle;
        lockstep().setLockstepApplication(&controller);
        app->set3DLayer(&battle);
        runLockstepFrames(app, battle, -1, turns, result);
        takeLockstepResult(result, battle, turns);
        app->set3DLayer(nullptr);
        lockstep().setLockstepApplication(nullptr);
    }
    test::resetGameAppState();
    return result;
}

// A side of the match; the setting is "<extra draw turn>,<turns>".
MatchResult runLockstepMatchSide(int localPlayer, int socket, const std::string& setting) {
    int extraDraw = -1, turns = 0;
    if (std::sscanf(setting.c_str(), "%d,%d", &extraDraw, &turns) != 2) {
        close(socket);
        return {};
    }
    // Only the spawned side takes the extra draw.
    return runLockstepSide(localPlayer, socket, localPlayer == 2 ? extraDraw : -1, turns);
}

// The spawned side: player 2 on the inherited socket. Skipped unless spawned.
TEST(LockstepPeerSide, RunsTheOtherPlayer) {
    if (!TwoProcessMatch::serve(kPeerEnv, runLockstepMatchSide)) {
        GTEST_SKIP() << "runs only as the other process of a lockstep match";
    }
}

TwoProcessMatch::Sides runLockstepMatch(int extraDrawTurn, int turns) {
    return TwoProcessMatch::run("LockstepPeerSide.RunsTheOtherPlayer", kPeerEnv,
                                std::to_string(extraDrawTurn) + "," + std::to_string(turns), runLockstepMatchSide);
}

TEST(LockstepMatch, TwoProcessesComputeTheSameTurnsFor2000Turns) {
    const int kMatchTurns = lockstepMatchTurns();
    const TwoProcessMatch::Sides m = runLockstepMatch(-1, kMatchTurns);
    ASSERT_TRUE(m.ok) << "the other process ran and reported";
    ASSERT_TRUE(m.ours.finished && m.theirs.finished) << howTheSidesEnded(m);
    ASSERT_GE(m.ours.checksums.size(), size_t(kMatchTurns));
    ASSERT_GE(m.theirs.checksums.size(), size_t(kMatchTurns));
    for (size_t t = 0; t < size_t(kMatchTurns); ++t) {
        ASSERT_EQ(m.ours.checksums[t], m.theirs.checksums[t]) << "turn " << t;
    }
    EXPECT_EQ(m.ours.syncError, 0);
    EXPECT_EQ(m.theirs.syncError, 0);
    EXPECT_EQ(m.ours.seed, m.theirs.seed) << "one seed from the host-info exchange";
    // Actions of both players ran on both sides: one every 7 turns each, less
    // those refused while the local turn led by the most it may.
    EXPECT_GT(m.ours.actions, kMatchTurns / 7);
    EXPECT_EQ(m.ours.actions, m.theirs.actions);
    // The same battle: as many units, with the same health, and the same gold.
    EXPECT_EQ(m.ours.floats, m.theirs.floats);
    EXPECT_EQ(m.ours.numbers, m.theirs.numbers);
}

// Pauses between frames from a seed, in this process and its copies, for
// the scope.
struct PausedFrames {
    explicit PausedFrames(uint64_t seed) { test::FramePauses::setSeed(seed); }
    ~PausedFrames() { test::FramePauses::setSeed(0); }
};

// Each side slowed at random between frames (its own pauses, now and then a
// stall of 0.15 s): the turns are the same, and nothing times out.
TEST(LockstepMatch, TwoProcessesSlowedAtRandomComputeTheSameTurns) {
    constexpr int kTurns = 400;
    const PausedFrames paused(29);
    const TwoProcessMatch::Sides m = runLockstepMatch(-1, kTurns);
    ASSERT_TRUE(m.ok);
    ASSERT_TRUE(m.ours.finished && m.theirs.finished) << howTheSidesEnded(m);
    for (size_t t = 0; t < size_t(kTurns); ++t) ASSERT_EQ(m.ours.checksums[t], m.theirs.checksums[t]) << "turn " << t;
    EXPECT_EQ(m.ours.syncError + m.theirs.syncError, 0);
    EXPECT_EQ(m.ours.floats, m.theirs.floats);
}

TEST(LockstepMatch, OneExtraSynchronisedDrawSplitsTheTurnsWithASyncError) {
    const TwoProcessMatch::Sides m = runLockstepMatch(kControlDrawTurn, kControlTurns);
    ASSERT_TRUE(m.ok);
    ASSERT_GT(m.ours.checksums.size(), size_t(kControlDrawTurn)) << howTheSidesEnded(m);
    ASSERT_GT(m.theirs.checksums.size(), size_t(kControlDrawTurn)) << howTheSidesEnded(m);
    for (size_t t = 0; t + 1 < size_t(kControlDrawTurn); ++t) {
        ASSERT_EQ(m.ours.checksums[t], m.theirs.checksums[t]) << "turn " << t;
    }
    const size_t common = std::min(m.ours.checksums.size(), m.theirs.checksums.size());
    for (size_t t = size_t(kControlDrawTurn) - 1; t < common; ++t) {
        EXPECT_NE(m.ours.checksums[t], m.theirs.checksums[t]) << "turn " << t;
    }
    EXPECT_TRUE(m.ours.syncError && m.theirs.syncError);
}

TEST(LockstepMatch, TheSameBattleTwiceInOneProcessGivesTheSameTurns) {
    const MatchResult first = runLockstepAlone(600);
    const MatchResult second = runLockstepAlone(600);
    ASSERT_TRUE(first.finished);
    EXPECT_EQ(first.checksums, second.checksums);
    EXPECT_EQ(first.floats, second.floats);
    EXPECT_EQ(first.numbers, second.numbers);
    EXPECT_GT(first.actions, 80);
    // Slowed at random between frames, the battle is the same.
    const PausedFrames paused(11);
    const MatchResult slowed = runLockstepAlone(600);
    EXPECT_EQ(slowed.checksums, first.checksums);
    EXPECT_EQ(slowed.floats, first.floats);
}

}  // namespace
}  // namespace keld
