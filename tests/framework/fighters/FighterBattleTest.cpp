// The fighter battle in two processes: this binary runs one side and spawns
// itself for the other, each the harness over one end of a socket pair with
// a lockstep on it. Both must keep the same checksum after every turn and
// the same fighter records at a quarter, half and the end; one extra
// synchronised draw in one process at a quarter splits the checksums from
// there with a sync error. In one process the battle gives the same turns
// with the recording graphics back end as without graphics. The first 60
// turns of a four-fighter fight match the kept trace line for line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <set>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/FighterBattle.h"
#include "support/FighterHarness.h"
#include "support/FighterRecordingGraphics.h"
#include "support/SocketPairGameNetwork.h"
#include "support/TwoProcessMatch.h"
#include "support/TwoProcessMatchChecks.h"

namespace keld {
namespace {

using test::FighterBattle;
using test::FighterHarness;
using test::MatchResult;
using test::TwoProcessMatch;

// The sanitized test size (about 4 s a side under the sanitizers);
// KELD_FIGHTER_BATTLE="<fighters per team>,<turns>" sets another, such as
// "30,2000".
constexpr int kBattlePerTeam = 8;
constexpr int kBattleTurns = 300;
const char* const kBattlePeerEnv = "KELD_FIGHTER_BATTLE_PEER";

using BattleSize = test::MatchSize;

BattleSize battleSize() {
    return test::matchSizeFromEnv("KELD_FIGHTER_BATTLE", {kBattlePerTeam, kBattleTurns}, 28);
}

// One side of the battle over the socket; the setting is
// "<per team>,<turns>,<extra draw turn>" (the draw is the spawned side's).
MatchResult runBattleSide(int localPlayer, int socket, const std::string& setting) {
    MatchResult result;
    int perTeam = 0, turns = 0, extraDraw = -1;
    if (std::sscanf(setting.c_str(), "%d,%d,%d", &perTeam, &turns, &extraDraw) != 3) {
        close(socket);
        return result;
    }
    auto* net = new test::SocketPairGameNetwork(socket, localPlayer == 1 ? "a" : "b", localPlayer == 1 ? "b" : "a");
    test::KeptChecksumsLockstep turnsOfMatch;
    FighterHarness h(FighterBattle::kSeed, 30.0f, net, &turnsOfMatch);
    if (!TwoProcessMatch::startMatch(h.app(), *net, localPlayer)) return result;
    // The start took as many frames as it took on each side: both begin the
    // battle from the same world and stream.
    FighterHarness::resetFighterWorld(FighterBattle::kSeed);
    turnsOfMatch.checksums.clear();
    FighterBattle battle(h, {perTeam, turns, localPlayer, localPlayer == 2 ? extraDraw : -1});
    TwoProcessMatch::runFrames(h.app(), socket, turns, [&] {
        return battle.turn >= turns && int(turnsOfMatch.checksums.size()) >= turns;
    });
    turnsOfMatch.report(result, battle.turn, turns);
    result.snapshots = battle.snapshots;
    result.actions = int32_t(h.actions().executed.size());
    // Aimed shots replayed, and the kinds of action run.
    std::set<int> kinds;
    int64_t replays[3] = {0, 0, 0};
    for (const LockstepAction& a : h.actions().executed) {
        kinds.insert(a.actionId);
        if (a.actionId == test::FighterActions::kReplayAimedAttack && a.playerNumber <= 2) ++replays[a.playerNumber];
    }
    result.numbers = {battle.queued, replays[0] + replays[1] + replays[2], int64_t(kinds.size()), replays[1],
                      replays[2]};
    return result;
}

TEST(FighterBattlePeer, RunsTheOtherPlayer) {
    if (!TwoProcessMatch::serve(kBattlePeerEnv, runBattleSide)) {
        GTEST_SKIP() << "runs only as the other process of a fighter battle";
    }
}

TwoProcessMatch::Sides runBattleMatch(const BattleSize& size, int extraDrawTurn) {
    return TwoProcessMatch::run("FighterBattlePeer.RunsTheOtherPlayer", kBattlePeerEnv,
                                std::to_string(size.perTeam) + "," + std::to_string(size.turns) + "," +
                                    std::to_string(extraDrawTurn),
                                runBattleSide);
}

TEST(FighterBattle, TwoProcessesKeepTheSameTurnsAndRecords) {
    const BattleSize size = battleSize();
    const TwoProcessMatch::Sides m = runBattleMatch(size, -1);
    ASSERT_TRUE(m.ok) << "the other process ran and reported";
    ASSERT_TRUE(m.ours.finished);
    ASSERT_TRUE(m.theirs.finished);
    ASSERT_EQ(m.ours.checksums.size(), size_t(size.turns));
    ASSERT_EQ(m.theirs.checksums.size(), size_t(size.turns));
    for (size_t t = 0; t < size_t(size.turns); ++t) {
        ASSERT_EQ(m.ours.checksums[t], m.theirs.checksums[t]) << "turn " << t;
    }
    ASSERT_EQ(m.ours.snapshots.size(), 3u);
    ASSERT_EQ(m.theirs.snapshots.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(m.ours.snapshots[i].empty());
        EXPECT_TRUE(m.ours.snapshots[i] == m.theirs.snapshots[i]) << "records at the " << i << "th check";
    }
    EXPECT_EQ(m.ours.syncError, 0);
    EXPECT_EQ(m.theirs.syncError, 0);
    // Both sides queued their own team's actions (one every 7 turns, less
    // those of dead fighters and those refused while leading) and ran the
    // same ones, from both.
    EXPECT_GT(m.ours.numbers[0], 0);
    EXPECT_GT(m.theirs.numbers[0], 0);
    EXPECT_EQ(m.ours.actions, m.theirs.actions);
    EXPECT_GT(m.ours.actions, std::max(m.ours.numbers[0], m.theirs.numbers[0]));
    EXPECT_LE(m.ours.actions - m.ours.numbers[1], m.ours.numbers[0] + m.theirs.numbers[0]);
    // Every kind of scripted action ran, and aimed shots of both players
    // were replayed.
    EXPECT_EQ(m.ours.numbers[2], 8);
    EXPECT_GT(m.ours.numbers[3], 0);
    EXPECT_GT(m.ours.numbers[4], 0);
    EXPECT_EQ(m.ours.numbers[1], m.theirs.numbers[1]);
    // The battle changed the world: the records moved on.
    EXPECT_NE(m.ours.snapshots[0], m.ours.snapshots[2]);
}

TEST(FighterBattle, OneExtraDrawInOneProcessSplitsTheTurnsWithASyncError) {
    BattleSize size = battleSize();
    // Far enough past the draw for the peers' checksums to be compared.
    size.turns = std::min(size.turns, 200);
    const int drawTurn = size.turns / 4;
    const TwoProcessMatch::Sides m = runBattleMatch(size, drawTurn);
    ASSERT_TRUE(m.ok);
    test::expectChecksumsSplitAt(m, drawTurn);
}

// The battle in this process: every turn's checksum.
std::vector<int32_t> runBattleAlone(const BattleSize& size) {
    FighterHarness h(FighterBattle::kSeed);
    FighterBattle battle(h, {size.perTeam, size.turns, 0, -1});
    h.step(size.turns);
    return h.checksums();
}

TEST(FighterBattle, TheSameTurnsWithTheRecordingBackEndAsWithNoGraphics) {
    // Drawing costs most here: a smaller fight.
    BattleSize size = battleSize();
    size.perTeam = std::min(size.perTeam, 4);
    size.turns = std::min(size.turns, 100);
    const std::vector<int32_t> headless = runBattleAlone(size);
    std::vector<int32_t> drawn;
    {
        test::FighterRecordingGraphics graphics;
        drawn = runBattleAlone(size);
    }
    ASSERT_EQ(headless.size(), size_t(size.turns));
    EXPECT_EQ(headless, drawn);
}

// The first 60 turns of a four-fighter fight, line for line, against the
// kept trace; KELD_WRITE_FIGHTER_TRACE=<file> writes this run's lines there
// instead (to be checked by hand before it replaces the kept one).
TEST(FighterBattle, TheFirstSixtyTurnsOfAFourFighterFightAreTheGoldenTrace) {
    FighterHarness h(FighterBattle::kSeed);
    FighterBattle battle(h, {2, 60, 0, -1});
    h.step(60);
    if (const char* out = std::getenv("KELD_WRITE_FIGHTER_TRACE")) {
        std::ofstream file(out);
        for (const std::string& line : h.lines()) file << line << "\n";
        GTEST_SKIP() << "wrote " << out;
    }
    std::ifstream in(std::string(KELD_TEST_DATA_DIR) + "/framework/fighter_trace.txt");
    ASSERT_TRUE(in) << "tests/data/framework/fighter_trace.txt";
    std::vector<std::string> golden;
    for (std::string line; std::getline(in, line);) golden.push_back(line);
    ASSERT_EQ(h.lines().size(), golden.size());
    for (size_t i = 0; i < golden.size(); ++i) ASSERT_EQ(h.lines()[i], golden[i]) << "line " << i + 1;
}

}  // namespace
}  // namespace keld
