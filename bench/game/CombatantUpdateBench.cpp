// The combatant's per-frame update without movement: N stand-in combatants
// of two teams (regenerating, repairing walls, tracked behind the walls,
// through the hooks, block, mana and run) and the fighter's own update, one
// step of all of them per iteration, reported in ms per step.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "engine/core/object/Object.h"
#include "framework/movement/Game3DMovement.h"
#include "framework/teams/GameTeam.h"
#include "tests/support/CombatHarness.h"

namespace {

using namespace keld;

void BM_CombatantUpdate_Keld(benchmark::State& state) {
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    const int count = int(state.range(0));
    test::CombatHarness harness{13, 30.0f};
    GameTeam a(1, false), b(2, false);
    harness.state.teams[1] = &a;
    harness.state.teams[2] = &b;
    harness.battle.castles[1] = {-500.0f, 0.0f, 1.0f, 0.0f};
    harness.battle.castles[2] = {500.0f, 0.0f, -1.0f, 0.0f};
    std::vector<test::StandInCombatant*> crowd;
    crowd.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const int team = 1 + i % 2;
        auto* c = harness.spawn(test::StandIn::Melee, team, -700.0f + 1400.0f * float(i % 5) / 4.0f,
                                float(i / 5) * 10.0f);
        c->endStun();
        // Without movement: the fighter's own update stands still.
        c->movement->navMesh = nullptr;
        c->hpRegen = 0.5f;
        c->wallHealTime = 1.0f;
        c->manaRecoveryStat = 1.0f;
        crowd.push_back(c);
    }
    harness.battle.calls.reserve(size_t(count) * 4);
    for (auto _ : state) {
        harness.battle.calls.clear();
        for (test::StandInCombatant* c : crowd) c->update();
    }
    benchmark::DoNotOptimize(crowd.front()->behindWallTeam);
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    for (test::StandInCombatant* c : crowd) c->destroy();
    deleteDeferredObjects();
}
BENCHMARK(BM_CombatantUpdate_Keld)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
