// Building combatants: 200 stand-ins (a race body, a sword, the character
// stat block and the combatant's own stats) built and destroyed, against 200
// generic fighters of the same body with the same sword, in the same run.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/core/object/Object.h"
#include "game/weapons/SVWeapon.h"
#include "tests/support/CombatHarness.h"

namespace {

using namespace keld;

constexpr int kCount = 200;

template <class Make>
void buildAndDestroy(benchmark::State& state, Make make) {
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    test::CombatHarness harness{5};
    std::vector<Game3DModel*> built(kCount);
    for (auto _ : state) {
        for (Game3DModel*& m : built) m = make();
        for (Game3DModel* m : built) m->destroy();
        deleteDeferredObjects();
    }
    state.counters["models"] = double(kCount);
}

void BM_CombatantBuild_Keld(benchmark::State& state) {
    buildAndDestroy(state, [] { return new test::StandInCombatant(test::StandIn::Melee, "human.rkm2"); });
}
BENCHMARK(BM_CombatantBuild_Keld);

void BM_CombatantBuild_Fighter(benchmark::State& state) {
    buildAndDestroy(state, [] {
        auto* fighter = new Game3DModel("human.rkm2", 0);
        auto* sword = new SVWeapon;
        sword->setDamage(2.0f, 4.0f);
        sword->range = 40.0f;
        fighter->addWeapon(sword, true);
        return fighter;
    });
}
BENCHMARK(BM_CombatantBuild_Fighter);

}  // namespace
