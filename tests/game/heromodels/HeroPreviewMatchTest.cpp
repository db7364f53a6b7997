// Preview heroes in a two-process battle: one side makes three (a window's
// viewer, a dress model) at a quarter of the battle; both sides keep the
// same checksum after every turn, and a fighter that joins at half takes the
// same unit number on both.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/heromodels/Hero.h"
#include "support/FighterBattle.h"
#include "support/FighterHarness.h"
#include "support/SocketPairGameNetwork.h"
#include "support/TwoProcessMatch.h"
#include "support/TwoProcessMatchChecks.h"

namespace keld {
namespace {

using test::FighterBattle;
using test::FighterHarness;
using test::MatchResult;
using test::TwoProcessMatch;

constexpr int kPreviewPerTeam = 3;
constexpr int kPreviewTurns = 60;
const char* const kPreviewPeerEnv = "KELD_HERO_PREVIEW_PEER";

// The setting is "<per team>,<turns>".
MatchResult runPreviewSide(int localPlayer, int socket, const std::string& setting) {
    MatchResult result;
    int perTeam = 0, turns = 0;
    if (std::sscanf(setting.c_str(), "%d,%d", &perTeam, &turns) != 2) {
        close(socket);
        return result;
    }
    auto* net = new test::SocketPairGameNetwork(socket, localPlayer == 1 ? "a" : "b", localPlayer == 1 ? "b" : "a");
    test::KeptChecksumsLockstep turnsOfMatch;
    FighterHarness h(FighterBattle::kSeed, 30.0f, net, &turnsOfMatch);
    if (!TwoProcessMatch::startMatch(h.app(), *net, localPlayer)) return result;
    FighterHarness::resetFighterWorld(FighterBattle::kSeed);
    turnsOfMatch.checksums.clear();
    FighterBattle battle(h, {perTeam, turns, localPlayer, -1});
    std::vector<Hero*> previews;
    int64_t joined = -1;
    const auto battleTurn = h.world().afterBehaviours;
    h.world().afterBehaviours = [&, battleTurn] {
        battleTurn();
        if (battle.turn == turns / 4 && localPlayer == 2 && previews.empty()) {
            for (int32_t race : {0, 1, 2}) previews.push_back(createPreviewHero(race));
        }
        if (battle.turn == turns / 2 && joined < 0) joined = h.spawn(1, 0.0f, 0.0f, "")->unitNumber;
    };
    TwoProcessMatch::runFrames(h.app(), socket, turns, [&] {
        return battle.turn >= turns && int(turnsOfMatch.checksums.size()) >= turns;
    });
    turnsOfMatch.report(result, battle.turn, turns);
    result.numbers = {joined, int64_t(previews.size())};
    for (Hero* p : previews) p->destroy();
    return result;
}

TEST(HeroPreviewPeer, RunsTheOtherPlayer) {
    if (!TwoProcessMatch::serve(kPreviewPeerEnv, runPreviewSide)) {
        GTEST_SKIP() << "runs only as the other process of a preview battle";
    }
}

TEST(HeroPreviewMatch, PreviewsOnOneSideShiftNothing) {
    const TwoProcessMatch::Sides m =
        TwoProcessMatch::run("HeroPreviewPeer.RunsTheOtherPlayer", kPreviewPeerEnv,
                             std::to_string(kPreviewPerTeam) + "," + std::to_string(kPreviewTurns), runPreviewSide);
    test::expectSameTurns(m, kPreviewTurns);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_EQ(m.theirs.numbers.size(), 2u);
    EXPECT_EQ(m.theirs.numbers[1], 3);
    EXPECT_EQ(m.ours.numbers[1], 0);
    EXPECT_GT(m.ours.numbers[0], 0);
    EXPECT_EQ(m.theirs.numbers[0], m.ours.numbers[0]);
}

}  // namespace
}  // namespace keld
