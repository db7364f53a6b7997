// Units in two processes: this binary runs one side and spawns itself for
// the other, each the unit harness over one end of a socket pair with a
// lockstep on it, in a versus battle of two armies of mixed kinds (the
// casters, the priest, the sapling and the repairman with their special
// weapons). Both keep the same checksum after every turn. A battle decided
// in turn T ends the turns there: each side then keeps only its own army.
// Run on past T, the two sides' turns split right after it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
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

// KELD_UNIT_MATCH="<units per team>,<turns>" sets another size.
constexpr int kUnitMatchPerTeam = 30;
constexpr int kUnitMatchTurns = 600;
constexpr int32_t kUnitMatchSeed = 2142;
const char* const kUnitMatchPeerEnv = "KELD_UNIT_MATCH_PEER";

// Player 1 plays team 1, player 2 team 3; each side sees its own hero at
// the level it has and the other's at the other's.
int32_t teamOfPlayer(int player) { return player == 1 ? 1 : 3; }
int32_t heroLevelOfPlayer(int player) { return player == 1 ? 8 : 12; }

// Kinds whose abilities need their special weapon, and its parameters.
struct SpecialOfKind {
    int32_t type;
    float params[5];
};
constexpr SpecialOfKind kSpecials[] = {
    {Unit::kMadDoctorType, {2.0f, 3.0f, 4.0f, 5.0f, 1.0f}}, {Unit::kLicheType, {2.0f, 3.0f, 4.0f, 5.0f, 1.0f}},
    {Unit::kNecromancerType, {3.0f, 4.0f, 0.0f, 0.0f, 0.0f}}, {Unit::kPriestType, {2.0f, 3.0f, 5.0f, 0.0f, 0.0f}},
    {Unit::kSaplingType, {2.0f, 0.01f, 1.0f, 0.0f, 0.0f}},   {Unit::kRepairmanType, {1.0f, 4.0f, 0.0f, 0.0f, 0.0f}},
};

// The kinds with a recipe, the special ones first, then every other in
// table order.
std::vector<int32_t> matchKinds() {
    std::vector<int32_t> kinds;
    for (const SpecialOfKind& s : kSpecials) kinds.push_back(s.type);
    for (int32_t type = kFirstKindType; type < kFirstKindType + kKindCount; ++type) {
        if (kindRecipe(type) && std::find(kinds.begin(), kinds.end(), type) == kinds.end()) kinds.push_back(type);
    }
    return kinds;
}

// Both armies, the list's kinds dealt out in turn (each team a different
// mix, both with casters), each unit with a blade and the special weapon its
// kind uses.
void spawnArmies(test::UnitHarness& h, int perTeam) {
    const std::vector<int32_t> kinds = matchKinds();
    for (int i = 0; i < perTeam * 2; ++i) {
        const int32_t team = i % 2 == 0 ? 1 : 3;
        const int32_t type = kinds[size_t(i) % kinds.size()];
        Unit* u = h.build(type, team, 3, true);
        auto* blade = new SVWeapon;
        blade->range = 40.0f;
        blade->setDamage(3.0f, 6.0f);
        blade->setConeStrike(90.0f, 1.0f);
        u->addWeapon(blade, true);
        for (const SpecialOfKind& s : kSpecials) {
            if (s.type != type) continue;
            auto* w = new SVWeapon;
            w->param1 = s.params[0];
            w->param2 = s.params[1];
            w->param3 = s.params[2];
            w->param4 = s.params[3];
            w->param5 = s.params[4];
            w->range = 300.0f;
            u->addSpecialWeapon(w, true);
        }
        const float px = team == 1 ? -120.0f : 120.0f;
        const float pz = float(i / 2 % 15) * 20.0f - 140.0f;
        h.place(u, team, px + float(i % 5) * 6.0f, pz);
        // Twenty times their life: both armies still stand after seconds
        // of fighting.
        u->setStat("hpStat", u->getStat("hpStat") * 20.0f);
        u->maxHp *= 20.0f;
        u->hp = u->maxHp;
    }
}

// One side; the setting is "<per team>,<turns>,<decided turn>,<ends there>"
// (decided turn -1: never). Numbers: the synchronised draws, then the
// standing units of teams 1 and 3 at the end. Snapshot: the fighter records
// at the decided turn.
MatchResult runUnitMatchSide(int localPlayer, int socket, const std::string& setting) {
    MatchResult result;
    int perTeam = 0, turns = 0, decided = -1, endsThere = 0;
    if (std::sscanf(setting.c_str(), "%d,%d,%d,%d", &perTeam, &turns, &decided, &endsThere) != 4) {
        close(socket);
        return result;
    }
    auto* net = new test::SocketPairGameNetwork(socket, localPlayer == 1 ? "a" : "b", localPlayer == 1 ? "b" : "a");
    test::KeptChecksumsLockstep turnsOfMatch;
    test::UnitHarness h(kUnitMatchSeed, net, &turnsOfMatch);
    h.asDevice(teamOfPlayer(localPlayer), nullptr);
    h.state.networkBattle = true;
    h.state.onlineVersus = true;
    h.state.ownHeroLevel = heroLevelOfPlayer(localPlayer);
    h.state.opponentHeroLevel = heroLevelOfPlayer(3 - localPlayer);
    if (!TwoProcessMatch::startMatch(h.app(), *net, localPlayer)) return result;
    // Both begin from the same world and stream, whatever the start took.
    test::FighterHarness::resetFighterWorld(kUnitMatchSeed);
    turnsOfMatch.checksums.clear();
    spawnArmies(h, perTeam);
    int turn = 0;
    h.world().afterBehaviours = [&] {
        ++turn;
        // Deaths are the units' state too.
        for (Game3DModel* f : test::UnitHarness::liveFighters()) addSyncChecksum(f->dead ? 1 : 0);
        if (turn == decided) {
            h.state.inBattle = false;
            result.snapshots.push_back(test::UnitHarness::snapshotBytes());
        }
    };
    const int last = decided > 0 && endsThere ? decided : turns;
    TwoProcessMatch::runFrames(h.app(), socket, last, [&] { return int(turnsOfMatch.checksums.size()) >= last; });
    result.finished = int(turnsOfMatch.checksums.size()) >= last;
    result.checksums = turnsOfMatch.checksums;
    result.checksums.resize(std::min(result.checksums.size(), size_t(last)));
    result.syncError = turnsOfMatch.hasSyncError() ? 1 : 0;
    if (decided > 0 && endsThere && result.finished) {
        // The lockstep ends at the deciding turn; the frames after it are
        // this device's own.
        net->leaveRoom(false);
        h.step(3);
    }
    h.world().afterBehaviours = nullptr;
    result.numbers = {syncRandomDrawCount(), test::UnitHarness::standing(1), test::UnitHarness::standing(3)};
    return result;
}

TEST(UnitMatchPeer, RunsTheOtherPlayer) {
    if (!TwoProcessMatch::serve(kUnitMatchPeerEnv, runUnitMatchSide)) {
        GTEST_SKIP() << "runs only as the other process of a unit match";
    }
}

TwoProcessMatch::Sides runUnitMatch(const test::MatchSize& size, int decided, bool endsThere) {
    return TwoProcessMatch::run("UnitMatchPeer.RunsTheOtherPlayer", kUnitMatchPeerEnv,
                                std::to_string(size.perTeam) + "," + std::to_string(size.turns) + "," +
                                    std::to_string(decided) + "," + (endsThere ? "1" : "0"),
                                runUnitMatchSide);
}

test::MatchSize unitMatchSize() {
    return test::matchSizeFromEnv("KELD_UNIT_MATCH", {kUnitMatchPerTeam, kUnitMatchTurns}, 100);
}

TEST(UnitMatch, TwoProcessesKeepTheSameTurns) {
    const test::MatchSize size = unitMatchSize();
    const TwoProcessMatch::Sides m = runUnitMatch(size, -1, false);
    test::expectSameTurns(m, size.turns);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_EQ(m.ours.numbers.size(), 3u);
    EXPECT_EQ(m.ours.numbers, m.theirs.numbers);
    // The battle drew and killed.
    EXPECT_GT(m.ours.numbers[0], 0);
    EXPECT_LT(m.ours.numbers[1] + m.ours.numbers[2], 2 * size.perTeam);
}

TEST(UnitMatch, ADecidedVersusBattleLeavesEachSideItsOwnArmy) {
    test::MatchSize size = unitMatchSize();
    size.perTeam = std::min(size.perTeam, 10);
    const int decided = 60;
    size.turns = decided + 40;

    // The turns end at the decision: the same turns through it, then each
    // side has only its own army standing.
    const TwoProcessMatch::Sides ended = runUnitMatch(size, decided, true);
    ASSERT_TRUE(ended.ok);
    ASSERT_TRUE(ended.ours.finished);
    ASSERT_TRUE(ended.theirs.finished);
    ASSERT_EQ(ended.ours.checksums.size(), size_t(decided));
    EXPECT_EQ(ended.ours.checksums, ended.theirs.checksums);
    ASSERT_EQ(ended.ours.snapshots.size(), 1u);
    EXPECT_TRUE(ended.ours.snapshots == ended.theirs.snapshots);
    EXPECT_EQ(ended.ours.syncError, 0);
    EXPECT_EQ(ended.theirs.syncError, 0);
    ASSERT_EQ(ended.ours.numbers.size(), 3u);
    ASSERT_EQ(ended.theirs.numbers.size(), 3u);
    EXPECT_GT(ended.ours.numbers[1], 0);
    EXPECT_EQ(ended.ours.numbers[2], 0);
    EXPECT_EQ(ended.theirs.numbers[1], 0);
    EXPECT_GT(ended.theirs.numbers[2], 0);

    // Run on, the sides remove different units in the next turn.
    const TwoProcessMatch::Sides on = runUnitMatch(size, decided, false);
    ASSERT_TRUE(on.ok);
    test::expectChecksumsSplitAt(on, decided + 1);
}

}  // namespace
}  // namespace keld
