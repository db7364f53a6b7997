// Every kind with a recipe in one battle between two processes (this one
// and a fork), 2 x 200 units: the kinds dealt out in table order to teams 1
// and 3, each built from its team's record, a blade for a kind without a
// weapon of its own. It fails on unequal checksum lists, a sync error or
// unequal end numbers. Counters: ms_per_turn, the standing units of each
// team at the end and the synchronised draws.
//
// BM_UnitKindsMatch runs 10,000 turns; KELD_UNIT_KINDS_MATCH_TURNS sets fewer.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/app/LockstepTurns.h"
#include "engine/core/math/Random.h"
#include "game/units/kinds/KindRecipes.h"
#include "tests/support/SocketPairGameNetwork.h"
#include "tests/support/TwoProcessMatch.h"
#include "tests/support/UnitHarness.h"

namespace {

using namespace keld;

constexpr int kKindsMatchPerTeam = 200;
constexpr int kKindsMatchTurns = 10000;
constexpr int32_t kKindsMatchSeed = 7412;

int32_t kindsBenchTeam(int player) { return player == 1 ? 1 : 3; }

// Two facing blocks of ten files, 22 apart.
void spawnKindsMatch(test::UnitHarness& h) {
    std::vector<int32_t> kinds;
    for (int32_t type = kFirstKindType; type < kFirstKindType + kKindCount; ++type) {
        if (kindRecipe(type)) kinds.push_back(type);
    }
    for (int i = 0; i < 2 * kKindsMatchPerTeam; ++i) {
        const int32_t team = i % 2 == 0 ? 1 : 3;
        Unit* u = h.build(kinds[size_t(i) % kinds.size()], team, 3, true);
        if (u->weapons.empty()) {
            auto* blade = new SVWeapon;
            blade->range = 40.0f;
            blade->setDamage(3.0f, 6.0f);
            blade->setConeStrike(90.0f, 1.0f);
            u->addWeapon(blade, true);
        }
        const int slot = i / 2;
        const float px = (team == 1 ? -40.0f : 40.0f) + float(slot % 10) * (team == 1 ? -22.0f : 22.0f);
        const float pz = float(slot / 10) * 22.0f - 220.0f;
        h.place(u, team, px, pz);
    }
}

int64_t kindsStanding(int32_t team) {
    int64_t n = 0;
    for (Game3DModel* f : test::UnitHarness::liveFighters()) {
        if (f->team == team && !f->dead) ++n;
    }
    return n;
}

// One side ("<turns>"). Numbers: the synchronised draws, then the standing
// units of teams 1 and 3.
test::MatchResult kindsMatchSide(int localPlayer, int socket, const std::string& setting) {
    test::MatchResult result;
    const int turns = std::atoi(setting.c_str());
    auto* net = new test::SocketPairGameNetwork(socket, localPlayer == 1 ? "a" : "b", localPlayer == 1 ? "b" : "a");
    test::KeptChecksumsLockstep turnsOfMatch;
    test::UnitHarness h(kKindsMatchSeed, net, &turnsOfMatch);
    h.turns().logging = false;
    h.asDevice(kindsBenchTeam(localPlayer), nullptr);
    h.state.networkBattle = true;
    h.state.onlineVersus = true;
    if (!test::TwoProcessMatch::startMatch(h.app(), *net, localPlayer)) return result;
    test::FighterHarness::resetFighterWorld(kKindsMatchSeed);
    turnsOfMatch.checksums.clear();
    spawnKindsMatch(h);
    h.world().afterBehaviours = [&] {
        for (Game3DModel* f : test::UnitHarness::liveFighters()) addSyncChecksum(f->dead ? 1 : 0);
    };
    test::TwoProcessMatch::runFrames(h.app(), socket, turns,
                                     [&] { return int(turnsOfMatch.checksums.size()) >= turns; });
    turnsOfMatch.report(result, int(turnsOfMatch.checksums.size()), turns);
    h.world().afterBehaviours = nullptr;
    result.numbers = {syncRandomDrawCount(), kindsStanding(1), kindsStanding(3)};
    return result;
}

void BM_UnitKindsMatch(benchmark::State& state) {
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    const char* setting = std::getenv("KELD_UNIT_KINDS_MATCH_TURNS");
    const int turns = setting && std::atoi(setting) > 0 ? std::atoi(setting) : kKindsMatchTurns;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto m = test::TwoProcessMatch::runForked(std::to_string(turns), kindsMatchSide);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!m.ok || !m.ours.finished || !m.theirs.finished || m.ours.checksums != m.theirs.checksums ||
            m.ours.syncError || m.theirs.syncError || m.ours.numbers != m.theirs.numbers) {
            state.SkipWithError("the two processes' lists differ");
            break;
        }
        state.counters["turns"] = turns;
        state.counters["ms_per_turn"] = seconds * 1000.0 / turns;
        if (m.ours.numbers.size() == 3) {
            state.counters["draws"] = double(m.ours.numbers[0]);
            state.counters["standing1"] = double(m.ours.numbers[1]);
            state.counters["standing3"] = double(m.ours.numbers[2]);
        }
    }
}
BENCHMARK(BM_UnitKindsMatch)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
