// Every kind with a recipe in one battle over two processes: this binary
// runs one side and spawns itself for the other, the kinds dealt out in
// table order to two teams, each built from its team's record as the game
// does (its own weapons and specials, its hits, kills and deaths). Both sides
// keep the same checksum after every turn and end with a clean sync. The
// kinds' alerts and voices are this device's and never enter the checksum.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/app/LockstepTurns.h"
#include "engine/core/math/Random.h"
#include "game/units/kinds/KindRecipes.h"
#include "support/SocketPairGameNetwork.h"
#include "support/TwoProcessMatch.h"
#include "support/TwoProcessMatchChecks.h"
#include "support/UnitHarness.h"

namespace keld {
namespace {

using test::MatchResult;
using test::TwoProcessMatch;

// KELD_UNIT_KINDS_MATCH_TURNS sets another length (at least 10 turns).
constexpr int kKindsMatchTurns = 600;
constexpr int32_t kKindsMatchSeed = 7411;
const char* const kKindsMatchPeerEnv = "KELD_UNIT_KINDS_MATCH_PEER";

int32_t kindsMatchTeam(int player) { return player == 1 ? 1 : 3; }

std::vector<int32_t> recipeKinds() {
    std::vector<int32_t> kinds;
    for (int32_t type = kFirstKindType; type < kFirstKindType + kKindCount; ++type) {
        if (kindRecipe(type)) kinds.push_back(type);
    }
    return kinds;
}

// The kinds in turn to teams 1 and 3, in two facing blocks near enough to
// meet within the turns; a kind without a weapon of its own gets a blade,
// so that every kind fights.
void spawnAllKinds(test::UnitHarness& h) {
    const std::vector<int32_t> kinds = recipeKinds();
    for (size_t i = 0; i < kinds.size(); ++i) {
        const int32_t team = i % 2 == 0 ? 1 : 3;
        Unit* u = h.build(kinds[i], team, 3, true);
        if (u->weapons.empty()) {
            auto* blade = new SVWeapon;
            blade->range = 40.0f;
            blade->setDamage(3.0f, 6.0f);
            blade->setConeStrike(90.0f, 1.0f);
            u->addWeapon(blade, true);
        }
        const int slot = int(i / 2);
        const float px = (team == 1 ? -40.0f : 40.0f) + float(slot % 6) * (team == 1 ? -22.0f : 22.0f);
        const float pz = float(slot / 6) * 22.0f - 100.0f;
        h.place(u, team, px, pz);
        // Half their life: the battle is decided early, and the fewer
        // standing keep the long tail of turns cheap.
        u->maxHp *= 0.5f;
        u->hp = u->maxHp;
    }
}

// One side; the setting is "<turns>". Numbers: the synchronised draws, the
// kinds built, then the standing units of teams 1 and 3 at the end.
MatchResult runKindsMatchSide(int localPlayer, int socket, const std::string& setting) {
    MatchResult result;
    int turns = 0;
    if (std::sscanf(setting.c_str(), "%d", &turns) != 1) {
        close(socket);
        return result;
    }
    auto* net = new test::SocketPairGameNetwork(socket, localPlayer == 1 ? "a" : "b", localPlayer == 1 ? "b" : "a");
    test::KeptChecksumsLockstep turnsOfMatch;
    test::UnitHarness h(kKindsMatchSeed, net, &turnsOfMatch);
    h.asDevice(kindsMatchTeam(localPlayer), nullptr);
    h.state.networkBattle = true;
    h.state.onlineVersus = true;
    if (!TwoProcessMatch::startMatch(h.app(), *net, localPlayer)) return result;
    test::FighterHarness::resetFighterWorld(kKindsMatchSeed);
    turnsOfMatch.checksums.clear();
    spawnAllKinds(h);
    h.world().afterBehaviours = [&] {
        for (Game3DModel* f : test::UnitHarness::liveFighters()) addSyncChecksum(f->dead ? 1 : 0);
    };
    TwoProcessMatch::runFrames(h.app(), socket, turns, [&] { return int(turnsOfMatch.checksums.size()) >= turns; });
    result.finished = int(turnsOfMatch.checksums.size()) >= turns;
    result.checksums = turnsOfMatch.checksums;
    result.checksums.resize(std::min(result.checksums.size(), size_t(turns)));
    result.syncError = turnsOfMatch.hasSyncError() ? 1 : 0;
    h.world().afterBehaviours = nullptr;
    result.numbers = {syncRandomDrawCount(), int64_t(recipeKinds().size()), test::UnitHarness::standing(1),
                      test::UnitHarness::standing(3)};
    return result;
}

TEST(UnitKindsMatchPeer, RunsTheOtherPlayer) {
    if (!TwoProcessMatch::serve(kKindsMatchPeerEnv, runKindsMatchSide)) {
        GTEST_SKIP() << "runs only as the other process of a kinds match";
    }
}

int kindsMatchTurns() {
    const char* setting = std::getenv("KELD_UNIT_KINDS_MATCH_TURNS");
    const int turns = setting ? std::atoi(setting) : 0;
    return turns >= 10 ? turns : kKindsMatchTurns;
}

TEST(UnitKindsMatch, EveryKindInOneBattleKeepsBothProcessesInStep) {
    const int turns = kindsMatchTurns();
    const TwoProcessMatch::Sides m = TwoProcessMatch::run("UnitKindsMatchPeer.RunsTheOtherPlayer", kKindsMatchPeerEnv,
                                                          std::to_string(turns), runKindsMatchSide);
    test::expectSameTurns(m, turns);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_EQ(m.ours.numbers.size(), 4u);
    EXPECT_EQ(m.ours.numbers, m.theirs.numbers);
    // The battle drew and killed.
    EXPECT_GT(m.ours.numbers[0], 0);
    EXPECT_LT(m.ours.numbers[2] + m.ours.numbers[3], m.ours.numbers[1]);
}

}  // namespace
}  // namespace keld
