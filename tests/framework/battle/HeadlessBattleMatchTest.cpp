// The headless battle in two processes: this binary runs player 1 and
// spawns itself for player 2, each a battle world over one end of a socket
// pair with a lockstep on it, one seed and one action script, each side
// queueing its own player's lines and chat. Both keep the same checksum
// after every turn and the same fighter records; every chat line of one
// side is shown once on the other, in order. One extra synchronised draw in
// one process at a quarter splits the checksums from there with a sync
// error.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "framework/app/GameActionController.h"
#include "support/HeadlessBattle.h"
#include "support/SocketPairGameNetwork.h"
#include "support/TwoProcessMatch.h"
#include "support/TwoProcessMatchChecks.h"

namespace keld {
namespace {

using test::HeadlessBattle;
using test::MatchResult;
using test::TwoProcessMatch;

// The sanitized size; KELD_HEADLESS_BATTLE="<fighters per team>,<turns>"
// sets another, such as "10,2000".
constexpr int kHeadlessMatchPerTeam = 10;
constexpr int kHeadlessMatchTurns = 600;
const char* const kHeadlessMatchPeerEnv = "KELD_HEADLESS_BATTLE_PEER";

using HeadlessMatchSize = test::MatchSize;

HeadlessMatchSize headlessMatchSize() {
    return test::matchSizeFromEnv("KELD_HEADLESS_BATTLE", {kHeadlessMatchPerTeam, kHeadlessMatchTurns}, 100);
}

// One side over the socket; the setting is "<per team>,<turns>,<extra draw
// turn>" (the draw is the spawned side's). Snapshots: the records at T/4,
// T/2 and T, then the chat lines shown and those sent, a line each, and
// the head of the other player's lines here.
MatchResult runHeadlessMatchSide(int localPlayer, int socket, const std::string& setting) {
    MatchResult result;
    int perTeam = 0, turns = 0, extraDraw = -1;
    if (std::sscanf(setting.c_str(), "%d,%d,%d", &perTeam, &turns, &extraDraw) != 3) {
        close(socket);
        return result;
    }
    auto* net = new test::SocketPairGameNetwork(socket, localPlayer == 1 ? "a" : "b", localPlayer == 1 ? "b" : "a");
    test::KeptChecksumsLockstep turnsOfMatch;
    HeadlessBattle b(HeadlessBattle::kSeed, 30.0f, net, &turnsOfMatch);
    if (!TwoProcessMatch::startMatch(b.app(), *net, localPlayer)) return result;
    // The start took as many frames on each side: both begin here.
    turnsOfMatch.checksums.clear();
    b.begin({perTeam, turns, localPlayer, localPlayer == 2 ? extraDraw : -1, HeadlessBattle::kSeed});
    TwoProcessMatch::runFrames(b.app(), socket, turns,
                               [&] { return b.turn >= turns && int(turnsOfMatch.checksums.size()) >= turns; });
    turnsOfMatch.report(result, b.turn, turns);
    result.snapshots = b.snapshots;
    result.snapshots.push_back(test::joinLines(b.chatShown()));
    result.snapshots.push_back(test::joinLines(b.chatSent));
    // How the other player's lines begin here.
    result.snapshots.push_back(GameActionController::chatLineFrom(3 - localPlayer, ""));
    // The lines both players queue in the whole script.
    const int32_t players[2] = {b.playerUnit(1), b.playerUnit(2)};
    const std::string script = HeadlessBattle::makeScript(HeadlessBattle::kSeed, turns, players);
    int64_t own = 0;
    for (const std::string& line : test::splitLines(script)) {
        int turn = 0, player = 0;
        if (std::sscanf(line.c_str(), "%d %d", &turn, &player) == 2 && player == localPlayer) ++own;
    }
    result.numbers = {b.queued, int64_t(std::count(script.begin(), script.end(), '\n')), own};
    return result;
}

TEST(HeadlessBattlePeer, RunsTheOtherPlayer) {
    if (!TwoProcessMatch::serve(kHeadlessMatchPeerEnv, runHeadlessMatchSide)) {
        GTEST_SKIP() << "runs only as the other process of a headless battle";
    }
}

TwoProcessMatch::Sides runHeadlessMatch(const HeadlessMatchSize& size, int extraDrawTurn) {
    return TwoProcessMatch::run("HeadlessBattlePeer.RunsTheOtherPlayer", kHeadlessMatchPeerEnv,
                                std::to_string(size.perTeam) + "," + std::to_string(size.turns) + "," +
                                    std::to_string(extraDrawTurn),
                                runHeadlessMatchSide);
}

// The other side's sent lines, each shown here once under its name, in
// order, among this side's own ("You: ...").
void expectHeadlessChatShown(const MatchResult& here, const MatchResult& there) {
    const std::string& head = here.snapshots[5];
    const std::vector<std::string> shown = test::splitLines(here.snapshots[3]);
    const std::vector<std::string> mine = test::splitLines(here.snapshots[4]);
    const std::vector<std::string> theirs = test::splitLines(there.snapshots[4]);
    std::vector<std::string> fromThem, fromMe;
    for (const std::string& line : shown) {
        if (line.rfind("You: ", 0) == 0) {
            fromMe.push_back(line.substr(5));
        } else if (line.rfind(head, 0) == 0) {
            fromThem.push_back(line.substr(head.size()));
        } else {
            ADD_FAILURE() << "a line of nobody: " << line;
        }
    }
    EXPECT_FALSE(theirs.empty());
    EXPECT_EQ(fromThem, theirs);
    EXPECT_EQ(fromMe, mine);
}

TEST(HeadlessBattleMatch, TwoProcessesKeepTheSameTurnsRecordsAndChat) {
    const HeadlessMatchSize size = headlessMatchSize();
    const TwoProcessMatch::Sides m = runHeadlessMatch(size, -1);
    ASSERT_TRUE(m.ok) << "the other process ran and reported";
    ASSERT_TRUE(m.ours.finished);
    ASSERT_TRUE(m.theirs.finished);
    ASSERT_EQ(m.ours.checksums.size(), size_t(size.turns));
    ASSERT_EQ(m.theirs.checksums.size(), size_t(size.turns));
    for (size_t t = 0; t < size_t(size.turns); ++t) {
        ASSERT_EQ(m.ours.checksums[t], m.theirs.checksums[t]) << "turn " << t;
    }
    EXPECT_EQ(m.ours.syncError, 0);
    EXPECT_EQ(m.theirs.syncError, 0);
    ASSERT_EQ(m.ours.snapshots.size(), 6u);
    ASSERT_EQ(m.theirs.snapshots.size(), 6u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(m.ours.snapshots[i].empty());
        EXPECT_TRUE(m.ours.snapshots[i] == m.theirs.snapshots[i]) << "records at the " << i << "th check";
    }
    // The battle moved on between the checks.
    EXPECT_NE(m.ours.snapshots[0], m.ours.snapshots[2]);
    // Each side queued its own player's lines, together the whole script.
    EXPECT_GT(m.ours.numbers[0], 0);
    EXPECT_GT(m.theirs.numbers[0], 0);
    EXPECT_EQ(m.ours.numbers[0], m.ours.numbers[2]);
    EXPECT_EQ(m.theirs.numbers[0], m.theirs.numbers[2]);
    EXPECT_EQ(m.ours.numbers[0] + m.theirs.numbers[0], m.ours.numbers[1]);
    expectHeadlessChatShown(m.ours, m.theirs);
    expectHeadlessChatShown(m.theirs, m.ours);
}

TEST(HeadlessBattleMatch, OneExtraDrawInOneProcessSplitsTheTurnsWithASyncError) {
    HeadlessMatchSize size = headlessMatchSize();
    size.turns = std::min(size.turns, 200);
    const int drawTurn = size.turns / 4;
    const TwoProcessMatch::Sides m = runHeadlessMatch(size, drawTurn);
    ASSERT_TRUE(m.ok);
    // The world's update runs before the turn's actions: the draw is in
    // the checksum of the turn it ran in, the drawTurn-th one.
    test::expectChecksumsSplitAt(m, drawTurn);
}

}  // namespace
}  // namespace keld
