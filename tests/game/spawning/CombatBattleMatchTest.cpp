// The scripted battle in two processes: this binary runs player 1 and
// spawns itself for player 2, each the battle over one end of a socket pair
// with a lockstep on it, one seed and one script, each side queuing only its
// own player's lines and chat, each its own device (its local team and
// controlled hero). Both keep the same checksum after every turn and the
// same records at T/4, T/2 and T, with no sync error, while one side makes
// three preview heroes at T/3; every chat line shows once on the other side.
// One extra synchronised draw on one side at T/4 splits the turns there.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "framework/app/GameActionController.h"
#include "support/CombatBattle.h"
#include "support/SocketPairGameNetwork.h"
#include "support/TwoProcessMatch.h"
#include "support/TwoProcessMatchChecks.h"

namespace keld {
namespace {

using test::CombatBattle;
using test::MatchResult;
using test::TwoProcessMatch;

// The sanitized size; KELD_COMBAT_BATTLE="<units per side>,<turns>" sets
// another, such as "30,3000".
constexpr int kCombatMatchPerTeam = 10;
constexpr int kCombatMatchTurns = 600;
const char* const kCombatMatchPeerEnv = "KELD_COMBAT_BATTLE_PEER";

test::MatchSize combatMatchSize() {
    return test::matchSizeFromEnv("KELD_COMBAT_BATTLE", {kCombatMatchPerTeam, kCombatMatchTurns}, 100);
}

// One side; the setting is "<per team>,<turns>,<extra draw turn>" (the
// draw and the previews are the spawned side's). Snapshots: the records at
// T/4, T/2 and T, the chat shown and sent, the head of the other player's
// lines here. Numbers: lines queued, the previews made, the synchronised
// draws, the standing of both sides and the winner.
MatchResult runCombatMatchSide(int localPlayer, int socket, const std::string& setting) {
    MatchResult result;
    int perTeam = 0, turns = 0, extraDraw = -1;
    if (std::sscanf(setting.c_str(), "%d,%d,%d", &perTeam, &turns, &extraDraw) != 3) {
        close(socket);
        return result;
    }
    auto* net = new test::SocketPairGameNetwork(socket, localPlayer == 1 ? "a" : "b", localPlayer == 1 ? "b" : "a");
    test::KeptChecksumsLockstep turnsOfMatch;
    CombatBattle b(CombatBattle::kSeed, 30.0f, net, &turnsOfMatch);
    if (!TwoProcessMatch::startMatch(b.app(), *net, localPlayer)) return result;
    turnsOfMatch.checksums.clear();
    CombatBattle::Setup setup;
    setup.perTeam = perTeam;
    setup.turns = turns;
    setup.localPlayer = localPlayer;
    setup.extraDrawTurn = localPlayer == 2 ? extraDraw : -1;
    setup.previewTurn = localPlayer == 2 ? turns / 3 : -1;
    b.begin(setup);
    TwoProcessMatch::runFrames(b.app(), socket, turns,
                               [&] { return b.turn >= turns && int(turnsOfMatch.checksums.size()) >= turns; });
    turnsOfMatch.report(result, b.turn, turns);
    result.snapshots = b.snapshots;
    result.snapshots.push_back(test::joinLines(b.chatShown()));
    result.snapshots.push_back(test::joinLines(b.chatSent));
    result.snapshots.push_back(GameActionController::chatLineFrom(3 - localPlayer, ""));
    result.numbers = {b.queued,
                      b.previews,
                      syncRandomDrawCount(),
                      test::FighterHarness::standing(1),
                      test::FighterHarness::standing(2),
                      b.winner(),
                      b.world().controlledCharacter() == b.playerHero(localPlayer) ? 1 : 0};
    return result;
}

TEST(CombatBattlePeer, RunsTheOtherPlayer) {
    if (!TwoProcessMatch::serve(kCombatMatchPeerEnv, runCombatMatchSide)) {
        GTEST_SKIP() << "runs only as the other process of a combat battle";
    }
}

TwoProcessMatch::Sides runCombatMatch(const test::MatchSize& size, int extraDrawTurn) {
    return TwoProcessMatch::run("CombatBattlePeer.RunsTheOtherPlayer", kCombatMatchPeerEnv,
                                std::to_string(size.perTeam) + "," + std::to_string(size.turns) + "," +
                                    std::to_string(extraDrawTurn),
                                runCombatMatchSide);
}

// The other side's sent lines, each shown here once under its name, in
// order, among this side's own ("You: ...").
void expectCombatChatShown(const MatchResult& here, const MatchResult& there) {
    const std::string& head = here.snapshots[5];
    std::vector<std::string> fromThem, fromMe;
    for (const std::string& line : test::splitLines(here.snapshots[3])) {
        if (line.rfind("You: ", 0) == 0) {
            fromMe.push_back(line.substr(5));
        } else if (line.rfind(head, 0) == 0) {
            fromThem.push_back(line.substr(head.size()));
        } else {
            ADD_FAILURE() << "a line of nobody: " << line;
        }
    }
    const std::vector<std::string> theirs = test::splitLines(there.snapshots[4]);
    EXPECT_FALSE(theirs.empty());
    EXPECT_EQ(fromThem, theirs);
    EXPECT_EQ(fromMe, test::splitLines(here.snapshots[4]));
}

TEST(CombatBattleMatch, TwoDevicesKeepTheSameTurnsRecordsAndChat) {
    const test::MatchSize size = combatMatchSize();
    const TwoProcessMatch::Sides m = runCombatMatch(size, -1);
    test::expectSameTurns(m, size.turns);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_EQ(m.ours.snapshots.size(), 6u);
    ASSERT_EQ(m.theirs.snapshots.size(), 6u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(m.ours.snapshots[i].empty());
        EXPECT_TRUE(m.ours.snapshots[i] == m.theirs.snapshots[i]) << "records at the " << i << "th check";
    }
    EXPECT_NE(m.ours.snapshots[0], m.ours.snapshots[2]);
    ASSERT_EQ(m.ours.numbers.size(), 7u);
    ASSERT_EQ(m.theirs.numbers.size(), 7u);
    // Each side queued lines of its own; only the spawned side made previews.
    EXPECT_GT(m.ours.numbers[0], 0);
    EXPECT_GT(m.theirs.numbers[0], 0);
    EXPECT_EQ(m.ours.numbers[1], 0);
    EXPECT_EQ(m.theirs.numbers[1], 3);
    // The same draws, the same armies standing, the same outcome.
    for (size_t i = 2; i < 6; ++i) EXPECT_EQ(m.ours.numbers[i], m.theirs.numbers[i]) << "number " << i;
    // Each device followed its own player's hero.
    EXPECT_EQ(m.ours.numbers[6], 1);
    EXPECT_EQ(m.theirs.numbers[6], 1);
    expectCombatChatShown(m.ours, m.theirs);
    expectCombatChatShown(m.theirs, m.ours);
}

TEST(CombatBattleMatch, OneExtraDrawOnOneDeviceSplitsTheTurnsWithASyncError) {
    test::MatchSize size = combatMatchSize();
    size.perTeam = std::min(size.perTeam, 4);
    size.turns = std::min(size.turns, 160);
    const int drawTurn = size.turns / 4;
    const TwoProcessMatch::Sides m = runCombatMatch(size, drawTurn);
    ASSERT_TRUE(m.ok);
    test::expectChecksumsSplitAt(m, drawTurn);
}

}  // namespace
}  // namespace keld
